// Local dates in the pattern "yyyy/MM/dd HH:mm:ss": formatting, parsing back, bad texts.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/date_time.h"

namespace durak {
namespace {

// The moments are written out for one zone with summer time, so the expectations do not come
// from the same library calls as the code under test.
class DateTimeTest : public testing::Test {
protected:
  // The zone is one hour ahead of UTC in winter and two from the last Sunday of March to the last
  // Sunday of October. tzset makes the C library take up the new value.
  void SetUp() override {
    // Copied into a string, because setenv may invalidate the pointer from getenv.
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    // A variable that was unset must be removed again, since an empty TZ is not the same as none.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> saved_;
};

TEST_F(DateTimeTest, FormatsLocalTimeInThePattern) {
  struct Case {
    std::time_t moment;
    const char* text;
  };
  // The first moment is 06:08:09 UTC, shown one hour later. The last is 11:30:00 UTC, shown two
  // hours later.
  for (const Case& c : std::vector<Case>{
           {1709618889, "2024/03/05 07:08:09"},
           {946681199, "1999/12/31 23:59:59"},
           {1709161200, "2024/02/29 00:00:00"},
           {1909135800, "2030/07/01 13:30:00"}, // summer time
       }) {
    EXPECT_EQ(datetime::Format(c.moment), c.text);
    EXPECT_EQ(datetime::Parse(c.text), c.moment) << c.text;
  }
}

TEST_F(DateTimeTest, NowMatchesThePatternAndParsesBack) {
  const std::time_t before = std::time(nullptr);
  const std::string now = datetime::NowText();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"))) << now;
  const auto parsed = datetime::Parse(now);
  ASSERT_TRUE(parsed.has_value()) << now;
  // The two clock readings bracket the call, so the test holds even when a second passes in
  // between.
  EXPECT_GE(*parsed, before);
  EXPECT_LE(*parsed, after);
}

TEST_F(DateTimeTest, ParsedDatesCompareAsMoments) {
  EXPECT_LT(*datetime::Parse("2023/12/31 23:59:59"), *datetime::Parse("2024/01/01 00:00:00"));
  EXPECT_LT(*datetime::Parse("2024/01/01 09:00:00"), *datetime::Parse("2024/01/01 10:00:00"));
}

// Later entries have the right shape but name no real moment. mktime alone would turn 31 April
// into 1 May, so a parser has to check the ranges itself.
TEST_F(DateTimeTest, RejectsTextsOutsideThePattern) {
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
    // The quotes make leading and trailing spaces visible in a failure.
    EXPECT_FALSE(datetime::Parse(text).has_value()) << '"' << text << '"';
  }
}

} // namespace
} // namespace durak
