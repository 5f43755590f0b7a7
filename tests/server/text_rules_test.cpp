/*
 * Checks the server's rules for untrusted text and for request rates. Player names, e-mail
 * addresses, ids and version strings go through tables of inputs, each paired with the cleaned
 * value or a refusal. The rate tests hand the current time to the limiter themselves, so hours
 * pass without a sleep and the results do not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include "server/api/text_rules.h"
#include "server/http/rate_limit.h"

namespace durak::server {
namespace {

TEST(CleanPlayerName, KeepsLettersAndDigitsOfTheFirstTwentyCharacters) {
  struct Case {
    std::string in, out;
  };
  // The twenty characters are counted in the input, dropped ones included: the script case is cut
  // after its second "<", "/", "s", "c", which leaves "scriptalert1sc". Stray bytes that are not
  // UTF-8 vanish without taking their neighbours along.
  for (const Case& c : {
           Case{"ABC Phone-7 (Rev 2) 128", "ABCPhone7Rev2"},
           Case{"Ёжик-2", "жик2"},
           Case{"Привет Мир", "ПриветМир"},
           Case{"!!!", ""},
           Case{"<script>alert(1)</script>", "scriptalert1sc"},
           Case{"a\xFF\xFE"
                "b",
                "ab"},
           Case{"\xD0", ""},
       }) {
    EXPECT_EQ(CleanPlayerName(c.in), c.out) << c.in;
  }
}

TEST(NormalizeEmail, AcceptsAddressesAndRefusesTheRest) {
  EXPECT_EQ(NormalizeEmail("  Ivan.Petrov@Mail.RU "), "ivan.petrov@mail.ru");
  EXPECT_EQ(NormalizeEmail("a+b@c.de"), "a+b@c.de");
  for (const char* bad :
       {"", "a@b", "@b.ru", "a@.ru", "a@b.", "a@@b.ru", "a b@c.ru", "a@b@c.ru", "a\n@b.ru"}) {
    EXPECT_FALSE(NormalizeEmail(bad)) << bad;
  }
  // 250 letters and five more characters make 255; the form is fine, so the length alone refuses
  // it.
  EXPECT_FALSE(NormalizeEmail(std::string(250, 'a') + "@b.ru"));
}

TEST(ParseId, OnlyPlainDecimalDigits) {
  EXPECT_EQ(ParseId("42"), 42);
  EXPECT_EQ(ParseId("0"), 0);
  // The 19-digit number would still fit a signed 64-bit integer, so the refusal comes from a
  // tighter limit than overflow.
  for (const char* bad :
       {"", "-1", "+1", " 1", "1 ", "1e3", "none", "0x10", "1234567890123456789", "1' OR '1'='1"}) {
    EXPECT_FALSE(ParseId(bad)) << bad;
  }
}

TEST(VersionAtLeast, ComparesDottedNumbers) {
  struct Case {
    const char* version;
    const char* minimum;
    bool ok;
  };
  // Parts compare as numbers, so 0.10.0 beats 0.9.9, and a missing part counts as zero. Text
  // without numbers passes a minimum of "0" and no higher one here.
  for (const Case& c : {
           Case{"0.1.0", "0", true},
           Case{"0.1.0", "0.1.0", true},
           Case{"0.1", "0.1.0", true},
           Case{"0.10.0", "0.9.9", true},
           Case{"0.1.0", "0.2.0", false},
           Case{"1", "0.99", true},
           Case{"", "0.1.0", false},
           Case{"garbage", "0.1.0", false},
           Case{"garbage", "0", true},
       }) {
    EXPECT_EQ(VersionAtLeast(c.version, c.minimum), c.ok) << c.version << " vs " << c.minimum;
  }
}

TEST(TokenBucket, BurstThenSteadyRate) {
  const RateLimit limit{2, 4};
  TokenBucket bucket;
  const auto t0 = TokenBucket::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(bucket.Take(limit, t0)) << i;
  EXPECT_FALSE(bucket.Take(limit, t0));
  // At two tokens a second, 500 ms gives back exactly one, so the next call at the same instant
  // fails.
  EXPECT_TRUE(bucket.Take(limit, t0 + std::chrono::milliseconds(500)));
  EXPECT_FALSE(bucket.Take(limit, t0 + std::chrono::milliseconds(500)));
  // A long pause refills to the burst, not beyond.
  const auto later = t0 + std::chrono::hours(1);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(bucket.Take(limit, later));
  EXPECT_FALSE(bucket.Take(limit, later));
}

TEST(RateLimiter, KeysAreIndependentAndIdleOnesAreForgotten) {
  RateLimiter limiter(RateLimit{1, 1});
  const auto t0 = TokenBucket::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_FALSE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("b", t0));
  EXPECT_EQ(limiter.Size(), 2u);
  // After a minute "a" and "b" have long refilled, so this call drops them and "c" alone stays.
  EXPECT_TRUE(limiter.Allow("c", t0 + std::chrono::minutes(1)));
  EXPECT_EQ(limiter.Size(), 1u);
}

} // namespace
} // namespace durak::server
