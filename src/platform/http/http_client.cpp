/*
 * Encodes forms and carries a transfer's result to the routine awaiting it. A transfer is settled
 * once, by Finish, which schedules the waiter, or by Close, which does not; whichever comes first
 * keeps its result.
 */
#include "platform/http/http_client.h"

namespace durak {

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char would index outside kHex. A space (0x20) becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string HttpForm::Value(std::string_view name) const {
  for (const Field& field : fields_) {
    if (field.first == name) return field.second;
  }
  return {};
}

std::string HttpForm::Encoded() const {
  std::string body;
  for (const Field& field : fields_) {
    // Even a field with an empty name leaves '=' behind, so this is true for the first field only.
    if (!body.empty()) body += '&';
    body += UrlEncode(field.first);
    body += '=';
    body += UrlEncode(field.second);
  }
  return body;
}

void HttpTransfer::Finish(HttpResult result) {
  if (Done()) return;
  // A result still marked InProgress would leave Done() false and the routine waiting again.
  if (result.outcome == HttpOutcome::InProgress) result.outcome = HttpOutcome::ConnectionError;
  result_ = std::move(result);
  if (waiter_ && loop_) loop_->ScheduleAt(*waiter_, loop_->Time());
}

void HttpTransfer::Close(std::string error) {
  waiter_ = nullptr;
  if (!Done()) result_ = {HttpOutcome::ConnectionError, 0, {}, std::move(error)};
}

const HttpResult& HttpRequest::Result() const {
  static const HttpResult kAbandoned{HttpOutcome::ConnectionError, 0, {}, "request abandoned"};
  return transfer_ ? transfer_->Result() : kAbandoned;
}

void HttpRequest::Abandon() {
  if (!transfer_ || transfer_->Done()) return;
  // The local reference keeps the transfer alive while Cancel makes the client drop its own.
  std::shared_ptr<HttpTransfer> transfer = std::move(transfer_);
  transfer->waiter_ = nullptr;
  transfer->Cancel();
}

} // namespace durak
