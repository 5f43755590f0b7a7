#include <gtest/gtest.h>

#include "base/json.h"
#include "server/games/poll_text.h"

namespace durak::server {
namespace {

// A poll's text is the two cached pieces around the seconds; it must be what the view writes
// with those seconds, whatever else the view holds.
TEST(PollText, PiecesAroundTheSecondsAreTheWholeView) {
  struct Case {
    const char* what;
    std::string playername;
    int32_t storedSeconds;
  };
  const Case cases[] = {
      {"a plain view", "Ann", 0},
      {"a name that spells the field and a number", R"("timestreamsecond":-2147483647)", 7},
      {"a name with escapes and non-ASCII", "Фёдор \"\\\n\t", -2147483647},
      {"seconds already in the view are not kept", "Bob", 12345},
  };
  for (const Case& c : cases) {
    GameState view;
    view.players.playerslist.resize(2);
    view.players.playerslist[1].dataplayer.playername = c.playername;
    view.gameTurn.timestreamsecond = c.storedSeconds;
    const PollText text = CutAtTurnSeconds(view);
    for (const int32_t seconds : {0, 3, 2147483647}) {
      view.gameTurn.timestreamsecond = seconds;
      EXPECT_EQ(*text.head + std::to_string(seconds) + *text.tail, json::ToText(view))
          << c.what << ", " << seconds << " s";
    }
  }
}

} // namespace
} // namespace durak::server
