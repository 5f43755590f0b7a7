/*
 * Runs HTTP transfers on one libcurl multi handle, pumped from the loop's frame update. Start
 * registers a transfer under its easy handle, or parks it among the failed starts; Pump later
 * takes it out of either list and finishes it, which wakes the waiting routine. The lists and the
 * request handle share ownership, so a transfer can outlive this client. Its client pointer is
 * therefore cleared whenever it leaves the lists, which turns a later Cancel into a no-op.
 */
#include "platform/http/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "base/app_version.h"

namespace durak {

// Also holds the buffers libcurl uses by plain pointer while the easy handle lives: the error
// text, the form body and the write target. It must not be freed or moved before that handle is
// cleaned up.
class CurlHttpClient::Transfer final : public HttpTransfer {
public:
  CurlHttpClient* client = nullptr;
  CURL* easy = nullptr;
  std::string body;
  std::string postData;
  std::size_t maxBody = 0;
  bool overflow = false;
  char error[CURL_ERROR_SIZE] = {};

  using HttpTransfer::Close;
  using HttpTransfer::Finish;

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never exceeds maxBody: with a limit of 100 and 90
    // bytes held, a chunk of 10 fits and one of 11 ends the transfer.
    if (self.body.size() + bytes > self.maxBody) {
      self.overflow = true;
      return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    self.body.append(data, bytes);
    return bytes;
  }

protected:
  void Cancel() override {
    if (client) client->Remove(*this);
  }
};

namespace {

// Runs once per process however many clients are made, and before any other libcurl call here.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlHttpClient::CurlHttpClient(Loop& loop, Options options)
    : loop_(loop), options_(options), userAgent_("durak/" + AppVersion()) {
  GlobalInit();
  multi_ = curl_multi_init();
  // At most eight connections to one host; libcurl queues transfers that would need another.
  if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
  loop_.AddFrameClient(*this);
}

// Leaves the loop first, so no frame update reaches a half-destroyed client. Each easy handle is
// detached before its cleanup, and the multi handle goes last. Close rather than Finish keeps
// routines from waking into the destroyed client.
CurlHttpClient::~CurlHttpClient() {
  loop_.RemoveFrameClient(*this);
  for (auto& [easy, transfer] : transfers_) {
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    transfer->easy = nullptr;
    transfer->client = nullptr;
    transfer->Close("the HTTP client was closed");
  }
  transfers_.clear();
  for (auto& transfer : failedAtStart_) {
    transfer->client = nullptr;
    transfer->Close("the HTTP client was closed");
  }
  failedAtStart_.clear();
  if (multi_) curl_multi_cleanup(multi_);
}

HttpRequest CurlHttpClient::Post(const std::string& url, const HttpForm& form) {
  return Start(url, &form);
}

HttpRequest CurlHttpClient::Get(const std::string& url) {
  return Start(url, nullptr);
}

// Never reports failure directly: the caller gets a pending request either way, and a refused one
// completes in the next Pump.
HttpRequest CurlHttpClient::Start(const std::string& url, const HttpForm* form) {
  // The transfers are polled in frames, which must come while one is open.
  loop_.RequestFrame();
  auto transfer = std::make_shared<Transfer>();
  transfer->client = this;
  transfer->maxBody = options_.maxBodyBytes;
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    std::snprintf(transfer->error, sizeof transfer->error, "could not start the request");
    failedAtStart_.push_back(transfer);
    return HttpRequest(transfer);
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a form carries the client secret and goes to the configured
  // server only.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent_.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  if (form) {
    // CURLOPT_POSTFIELDS does not copy, so the encoded form has to live in the transfer rather
    // than in a local.
    transfer->postData = form->Encoded();
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postData.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer->postData.size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    std::snprintf(transfer->error, sizeof transfer->error, "could not start the request");
    failedAtStart_.push_back(transfer);
    return HttpRequest(transfer);
  }
  // Set only once the multi handle has accepted it: Remove reads a null easy as a transfer parked
  // in failedAtStart_.
  transfer->easy = easy;
  transfers_.emplace(easy, transfer);
  return HttpRequest(transfer);
}

void CurlHttpClient::Remove(Transfer& transfer) {
  transfer.client = nullptr;
  if (transfer.easy) {
    CURL* easy = transfer.easy;
    transfer.easy = nullptr;
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    transfers_.erase(easy); // may free the transfer: nothing after this
    return;
  }
  std::erase_if(failedAtStart_, [&](const auto& t) { return t.get() == &transfer; });
}

void CurlHttpClient::Pump() {
  // Finishing wakes routines for later in this frame; none runs inside this function, so the
  // lists cannot change under it.
  std::vector<std::shared_ptr<Transfer>> failed = std::move(failedAtStart_);
  failedAtStart_.clear();
  for (auto& transfer : failed) {
    transfer->client = nullptr;
    transfer->Finish({HttpOutcome::ConnectionError, 0, {}, transfer->error});
  }
  if (transfers_.empty()) return;

  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;
    // Takes over the map's reference before the erase; for a detached request it is the only one
    // left.
    std::shared_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);

    // The message belongs to libcurl and is invalid once the handle is removed, hence the copies
    // of easy and code above.
    HttpResult result;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int32_t>(status);
    result.body = std::move(transfer->body);
    if (code != CURLE_OK) {
      result.outcome = HttpOutcome::ConnectionError;
      // Overflow comes first, since libcurl would only report a write error for it. Its detailed
      // message is next, and the generic text for the code is the fallback.
      result.error = transfer->overflow   ? "the reply is too large"
                     : transfer->error[0] ? transfer->error
                                          : curl_easy_strerror(code);
    } else if (status >= 400) {
      // An unfollowed redirect such as 302 stays below this limit and counts as Success; 404 gives
      // ProtocolError with its body kept.
      result.outcome = HttpOutcome::ProtocolError;
      result.error = "HTTP/1.1 " + std::to_string(status);
    } else {
      result.outcome = HttpOutcome::Success;
    }
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    transfer->easy = nullptr;
    transfer->client = nullptr;
    transfer->Finish(std::move(result));
  }
}

void CurlHttpClient::WaitForActivity(int timeoutMs) {
  // A failed start needs no network, so waiting would only delay the Pump that reports it.
  if (!failedAtStart_.empty() || transfers_.empty() || timeoutMs <= 0) return;
  curl_multi_poll(multi_, nullptr, 0, timeoutMs, nullptr);
}

// Pumps before looking at the clock, so even a timeout of 0 moves transfers on once. Waits are cut
// into slices of at most 50 ms: 120 ms allows 50, 50 and 20 if nothing happens.
bool CurlHttpClient::Drain(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump();
    if (PendingCount() == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    WaitForActivity(static_cast<int>(std::min<long long>(left, 50)));
  }
}

} // namespace durak
