#pragma once
// Local date and time in the pattern "yyyy/MM/dd HH:mm:ss" (24-hour clock).

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace durak::datetime {

// The current moment as text. Formatting is cached per second and per thread, because every
// new player record is stamped with it; the text is this thread's cache, valid until its next
// call.
const std::string& NowText();

std::string Format(std::time_t moment);

// Seconds since the epoch for a text in the pattern; nullopt when it does not match.
std::optional<std::time_t> Parse(std::string_view text);

} // namespace durak::datetime
