// Local dates in the pattern "yyyy/MM/dd HH:mm:ss": formatting, parsing back, bad texts.

#include <ctime>
#include <regex>

#include <gtest/gtest.h>

#include "platform/date_time.h"

namespace durak {
namespace {

// Fills std::tm the way mktime wants it: years count from 1900 and months from 0, so March 2024 is
// 124 and 2. An isdst of -1 leaves it to the library to find out whether summer time applies.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The expected moments come from mktime in the machine's own time zone, so the test does not
// depend on a particular one. Each text is also parsed back to the same moment.
TEST(DateTimeTest, FormatsLocalTimeInThePattern) {
  struct Case {
    std::time_t moment;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {LocalMoment(2024, 3, 5, 7, 8, 9), "2024/03/05 07:08:09"},
           {LocalMoment(1999, 12, 31, 23, 59, 59), "1999/12/31 23:59:59"},
           {LocalMoment(2024, 2, 29, 0, 0, 0), "2024/02/29 00:00:00"},
           {LocalMoment(2030, 7, 1, 13, 30, 0), "2030/07/01 13:30:00"},
       }) {
    EXPECT_EQ(datetime::Format(c.moment), c.text);
    EXPECT_EQ(datetime::Parse(c.text), c.moment) << c.text;
  }
}

TEST(DateTimeTest, NowMatchesThePatternAndParsesBack) {
  // The clock may tick between the calls, so the parsed time is checked against a range instead of
  // one value.
  const std::time_t before = std::time(nullptr);
  const std::string now = datetime::NowText();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"))) << now;
  const auto parsed = datetime::Parse(now);
  ASSERT_TRUE(parsed.has_value()) << now;
  EXPECT_GE(*parsed, before);
  EXPECT_LE(*parsed, after);
}

TEST(DateTimeTest, ParsedDatesCompareAsMoments) {
  EXPECT_LT(*datetime::Parse("2023/12/31 23:59:59"), *datetime::Parse("2024/01/01 00:00:00"));
  EXPECT_LT(*datetime::Parse("2024/01/01 09:00:00"), *datetime::Parse("2024/01/01 10:00:00"));
}

// Covers wrong separators, missing digits, extra characters at either end and values out of range.
// mktime would quietly turn 2023/02/29 into March 1, so days have to be checked against the month
// and the year.
TEST(DateTimeTest, RejectsTextsOutsideThePattern) {
  for (const char* text : {
           "",
           "2024-03-05 07:08:09",
           "2024/03/05T07:08:09",
           "2024/3/05 07:08:09",
           "24/03/05 07:08:09",
           "2024/03/05 7:08:09",
           "2024/03/05 07:08",
           "2024/03/05 07:08:09 ",
           " 2024/03/05 07:08:09",
           "2024/03/05 07:08:09Z",
           "2024/03/05 07:08:0x",
           "2024/00/05 07:08:09",
           "2024/13/05 07:08:09",
           "2024/03/00 07:08:09",
           "2024/03/32 07:08:09",
           "2023/02/29 07:08:09",
           "2024/04/31 07:08:09",
           "2024/03/05 24:00:00",
           "2024/03/05 07:60:09",
           "2024/03/05 07:08:61",
           "2024/03/05 12:00:00 PM",
       }) {
    EXPECT_FALSE(datetime::Parse(text).has_value()) << '"' << text << '"';
  }
}

} // namespace
} // namespace durak
