/*
 * Splits URL-encoded text into decoded name and value pairs, kept in the order sent, and looks
 * them up by a scan from the front. Parse cuts the raw text at '&' and '=' and only then has
 * FormDecode decode each piece. The views that lookups return point into the Form's own strings,
 * while SplitTarget's point into the caller's text.
 */
#include "server/http/form.h"

namespace durak::server {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter 'A'.
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<Form> Form::Parse(std::string_view text) {
  Form form;
  std::size_t start = 0;
  // The last pair sets end to the text's size, so start moves one past it and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    // Empty pairs, as in "a=1&&b=2", are skipped and do not count towards the limit.
    if (!pair.empty()) {
      if (form.pairs_.size() == kMaxFields) return std::nullopt;
      const std::size_t eq = pair.find('=');
      std::string_view name = pair.substr(0, eq);
      std::string_view value =
          eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
      // Decoding after the split keeps an escaped "%26" or "%3D" as data inside a name or value.
      form.pairs_.emplace_back(FormDecode(name), FormDecode(value));
    }
    start = end + 1;
  }
  return form;
}

std::optional<std::string_view> Form::Get(std::string_view name) const {
  for (const auto& [key, value] : pairs_) {
    // The view is good only while this Form lives and its pairs stay unchanged.
    if (key == name) return std::string_view{value};
  }
  return std::nullopt;
}

std::string Form::Text(std::string_view name) const {
  auto value = Get(name);
  return value ? std::string{*value} : std::string{};
}

std::optional<std::string_view> Form::LastName() const {
  if (pairs_.empty()) return std::nullopt;
  return std::string_view{pairs_.back().first};
}

Target SplitTarget(std::string_view target) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

} // namespace durak::server
