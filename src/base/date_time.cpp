#include "base/date_time.h"

#include <cstdio>

namespace durak::datetime {

namespace {

// Writes the text of `moment` over `text`, in its storage.
void FormatInto(std::time_t moment, std::string& text) {
  std::tm local{};
  localtime_r(&moment, &local);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  text.assign(buffer);
}

} // namespace

std::string Format(std::time_t moment) {
  std::string text;
  FormatInto(moment, text);
  return text;
}

const std::string& NowText() {
  thread_local std::time_t cachedSecond = -1;
  thread_local std::string cachedText;
  std::time_t now = std::time(nullptr);
  if (now != cachedSecond) {
    cachedSecond = now;
    // Each new second is written into the same storage: a game played on it allocates nothing.
    FormatInto(now, cachedText);
  }
  return cachedText;
}

std::optional<std::time_t> Parse(std::string_view text) {
  // Exactly "dddd/dd/dd dd:dd:dd".
  static constexpr std::string_view shape = "0000/00/00 00:00:00";
  if (text.size() != shape.size()) return std::nullopt;
  int fields[6] = {};
  int field = 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = text[i];
    if (shape[i] == '0') {
      if (c < '0' || c > '9') return std::nullopt;
      fields[field] = fields[field] * 10 + (c - '0');
    } else {
      if (c != shape[i]) return std::nullopt;
      ++field;
    }
  }
  auto [year, month, day, hour, minute, second] = fields;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1) && !(year == 1969 || year == 1970))
    return std::nullopt;
  // mktime rolls a day past the end of its month (2023/02/29) into the next one; no such date.
  if (local.tm_mday != day || local.tm_mon != month - 1) return std::nullopt;
  return moment;
}

} // namespace durak::datetime
