/*
 * Pins down which address counts as the client behind a proxy, and which peers count as proxies.
 * ForwardedClient is driven by a table: the text after the last comma, trimmed of blanks, must be
 * one bare address and comes back in a single spelling. TrustedProxies reads a comma-separated
 * list and matches peers across different spellings of an address.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "server/http/client_address.h"

namespace durak::server {
namespace {

TEST(ForwardedClient, IsTheLastEntryWhenItIsOneAddress) {
  struct Case {
    const char* header;
    std::optional<std::string> client; // nullopt: the peer counts
  };
  // A bad last entry is never replaced by an earlier good one: a valid address followed by garbage
  // gives nullopt.
  const Case cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      // What a client wrote before the proxy's entry proves nothing.
      {"10.0.0.1, 203.0.113.7", "203.0.113.7"},
      {"10.0.0.1,203.0.113.7", "203.0.113.7"},
      {" \t203.0.113.7 ", "203.0.113.7"},
      {"2001:db8::1", "2001:db8::1"},
      // One client is one key however it is written.
      {"2001:DB8:0:0::1", "2001:db8::1"},
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"203.0.113.7,", std::nullopt},
      {"unknown", std::nullopt},
      {"203.0.113.7, garbage", std::nullopt},
      {"203.0.113.7:4711", std::nullopt},
      {"[2001:db8::1]", std::nullopt},
      {"203.0.113.7 10.0.0.1", std::nullopt},
      {"203.0.113", std::nullopt},
      {"203.0.113.256", std::nullopt},
      {"203.0.113.7/32", std::nullopt},
      {"1111:2222:3333:4444:5555:6666:7777:8888:9999:aaaa:bbbb:cccc:dddd:eeee:ffff:0000:1111",
       std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ForwardedClient(c.header), c.client) << '"' << c.header << '"';
}

TEST(TrustedProxies, ListsAddressesAndMatchesPeersAsWritten) {
  const std::optional<TrustedProxies> proxies = TrustedProxies::Parse("127.0.0.1, 2001:db8::5");
  ASSERT_TRUE(proxies);
  EXPECT_FALSE(proxies->Empty());
  EXPECT_TRUE(proxies->Contains("127.0.0.1"));
  EXPECT_TRUE(proxies->Contains("::ffff:127.0.0.1")); // a dual-stack listener's view of it
  EXPECT_TRUE(proxies->Contains("2001:db8:0::5"));
  EXPECT_FALSE(proxies->Contains("127.0.0.2"));
  EXPECT_FALSE(proxies->Contains(""));

  const std::optional<TrustedProxies> none = TrustedProxies::Parse("");
  // An empty text is a valid list that matches nobody, unlike a malformed one, which gives no list
  // at all.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Empty());
  EXPECT_FALSE(none->Contains("127.0.0.1"));

  // One bad entry, even an empty one between commas, fails the whole list and is not skipped.
  for (const char* bad : {"127.0.0.1,", "proxy.example", "127.0.0.1,,10.0.0.1", "10.0.0.0/8"})
    EXPECT_FALSE(TrustedProxies::Parse(bad)) << bad;
}

} // namespace
} // namespace durak::server
