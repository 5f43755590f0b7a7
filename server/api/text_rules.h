#pragma once
// Checks on text that players send: names, e-mail addresses, ids and app versions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/name_rules.h"

namespace durak::server {

// The name rule the app applies to its own names (model/name_rules.h).
using durak::CleanPlayerName;

// Trimmed and lower-cased (ASCII), or nullopt when it cannot be an address: no single '@' with
// text on both sides, a dot-less domain, a space or control character, any character outside
// ASCII (the app's address check takes none, and so no look-alike or invisible one), or over 254
// bytes.
std::optional<std::string> NormalizeEmail(std::string_view text);

// Passwords of new accounts and resets: at least this many characters (code points).
inline constexpr std::size_t kMinPasswordChars = 8;
bool PasswordLongEnough(std::string_view password);

// A player or game id: 1 to 18 decimal digits, no sign, no spaces.
std::optional<int64_t> ParseId(std::string_view text);

// Compares dotted version numbers ("0.10.2" > "0.9"); missing parts count as 0 and a text that
// is not a version counts as 0.
bool VersionAtLeast(std::string_view version, std::string_view minimum);

} // namespace durak::server
