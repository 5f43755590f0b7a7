#pragma once
// URL-encoded name=value lists: POST bodies and query strings.
//
// Decoding follows what the PHP scripts of the original service accepted, because clients were
// written against them: '+' is a space, a '%' not followed by two hex digits stays as it is, a
// pair without '=' is a name with an empty value, and a name given twice keeps its first value.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace durak::server {

class Form {
public:
  // Most fields any real request carries is about ten; a body with thousands of tiny pairs is
  // somebody probing, and refusing it keeps the lookup linear scan cheap.
  static constexpr std::size_t kMaxFields = 256;

  // Parses `text`; nullopt when it holds more than kMaxFields pairs.
  static std::optional<Form> Parse(std::string_view text);

  // The first value given for `name`, or nullopt.
  std::optional<std::string_view> Get(std::string_view name) const;
  // The first value, or an empty text when the field is absent.
  std::string Text(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }
  // The name of the last pair, as sent (duplicates included).
  std::optional<std::string_view> LastName() const;

  const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// Percent-decoding with '+' as a space; malformed escapes are kept literally.
std::string FormDecode(std::string_view text);

// A request target split at its first '?': the path and the rest. Avatar addresses carry a
// second '?' ("av7.png?0.016?timestamp=..."), which stays inside the query.
struct Target {
  std::string_view path;
  std::string_view query;
};
Target SplitTarget(std::string_view target);

} // namespace durak::server
