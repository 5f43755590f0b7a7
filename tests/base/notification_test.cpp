// Multicast notifications, above all handlers that change the handler list while being raised.

#include "base/notification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;

// Count includes a built-in empty handler, so a new notification reports 1 and can be raised with
// nobody listening. Adding a null function stores nothing and returns 0, which makes 0 usable as
// "no handler". Removing an id twice, or one that was never given out, changes nothing.
TEST(NotificationTest, RaisesHandlersInOrderAndCountsTheEmptyOne) {
  Notification<int, const std::string&> changed;
  EXPECT_EQ(changed.Count(), 1u);
  changed.Raise(1, "nobody listens");

  std::vector<std::string> log;
  const auto first = changed.Add(
      [&](int n, const std::string& s) { log.push_back("first " + std::to_string(n) + " " + s); });
  changed.Add([&](int n, const std::string&) { log.push_back("second " + std::to_string(n)); });
  EXPECT_EQ(changed.Add(nullptr), 0u);
  EXPECT_EQ(changed.Count(), 3u);
  changed.Raise(7, "x");
  changed.Remove(first);
  changed.Remove(first);
  changed.Remove(0);
  changed.Remove(12345);
  changed.Raise(8, "y");
  EXPECT_THAT(log, ElementsAre("first 7 x", "second 7", "second 8"));
  EXPECT_EQ(changed.Count(), 2u);
  changed.Clear();
  EXPECT_EQ(changed.Count(), 1u);
}

TEST(NotificationTest, HandlersMayChangeTheListWhileRaised) {
  Notification<> raised;
  std::vector<std::string> log;
  // Declared before the lambdas, which capture them by reference. Both hold their real ids only
  // once the Add calls have returned, which is before the first Raise.
  Notification<>::Id self = 0, later = 0;
  self = raised.Add([&] {
    log.push_back("self, removing itself and 'later'");
    raised.Remove(self);
    raised.Remove(later);
  });
  raised.Add([&] {
    log.push_back("adder");
    raised.Add([&] { log.push_back("added"); });
  });
  later = raised.Add([&] { log.push_back("later"); });

  // A handler removed during a raise is skipped if its turn has not come, and one added waits for
  // the next raise.
  raised.Raise();
  EXPECT_THAT(log, ElementsAre("self, removing itself and 'later'", "adder"));
  EXPECT_EQ(raised.Count(), 3u); // empty, adder, added

  log.clear();
  raised.Raise();
  EXPECT_THAT(log, ElementsAre("adder", "added"));
}

TEST(NotificationTest, RaisingAgainFromAHandler) {
  Notification<int> countdown;
  std::vector<int> seen;
  // Raise(2) logs 2, then 1, then 0, and the innermost raise reaches the second handler with 100.
  // Clear then runs at n == 1, so 101 and 102 are never logged.
  countdown.Add([&](int n) {
    seen.push_back(n);
    if (n > 0) countdown.Raise(n - 1);
    if (n == 1) countdown.Clear(); // the outer raises are still iterating
  });
  countdown.Add([&](int n) { seen.push_back(100 + n); });
  countdown.Raise(2);
  // The second handler was cleared while raises of 1 and 2 were still on the stack.
  EXPECT_THAT(seen, ElementsAre(2, 1, 0, 100));
  EXPECT_EQ(countdown.Count(), 1u);
}

} // namespace
} // namespace durak
