#include "server/api/text_rules.h"

#include <charconv>
#include <vector>

namespace durak::server {

namespace {

std::vector<int64_t> VersionParts(std::string_view text) {
  std::vector<int64_t> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    int64_t value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || ptr != last || value < 0) return {};
    parts.push_back(value);
    start = end + 1;
  }
  return parts;
}

} // namespace

std::optional<std::string> NormalizeEmail(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (text.size() < 3 || text.size() > 254) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return std::nullopt;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::size_t at = out.find('@');
  if (at == std::string::npos || at == 0 || out.find('@', at + 1) != std::string::npos) {
    return std::nullopt;
  }
  const std::string_view domain = std::string_view(out).substr(at + 1);
  const std::size_t dot = domain.find('.');
  if (domain.empty() || dot == std::string_view::npos || dot == 0 || domain.back() == '.') {
    return std::nullopt;
  }
  return out;
}

bool PasswordLongEnough(std::string_view password) {
  std::size_t chars = 0;
  for (const char c : password)
    chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return chars >= kMinPasswordChars;
}

std::optional<int64_t> ParseId(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size() || value < 0 || text[0] == '-') {
    return std::nullopt;
  }
  return value;
}

bool VersionAtLeast(std::string_view version, std::string_view minimum) {
  std::vector<int64_t> have = VersionParts(version);
  std::vector<int64_t> need = VersionParts(minimum);
  const std::size_t n = std::max(have.size(), need.size());
  have.resize(n, 0);
  need.resize(n, 0);
  return have >= need;
}

} // namespace durak::server
