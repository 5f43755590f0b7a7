// The app's screen in the app's frame loop: the menu and a table waiting for the person draw
// nothing while nothing moves, and a card the person plays still flies at the display's rate.

#include "app_table.h"
#include "platform/scripted_host.h"

namespace durak::e2e {
namespace {

using platform_testing::ScriptedHost;

TEST(IdleFrames, TheMenuAndAWaitingTableDrawNothingUntilSomethingMoves) {
  AppTable table(3);
  table.Run(2);
  ScriptedHost menu(30);
  RunFrames(menu, table.loop, table.canvas);
  EXPECT_LE(menu.PresentsBetween(1, 30), 2u) << "the idle menu keeps drawing";

  table.StartSingle({});
  ASSERT_TRUE(table.WaitForPerson());
  ASSERT_TRUE(table.InputOpen());
  const Player& me = *table.state().players.At(0);
  const Vec2 place = table.CardPlace(table.model().logic.GetThrowCardsByTurnType(me).front());
  const int32_t held = table.Hand(0).Count();
  ScriptedHost waiting(30 + kCardTravel + 0.1,
                       {{30, [place](Canvas& canvas) { InputSystem::Of(canvas).Tap(place); }}});
  RunFrames(waiting, table.loop, table.canvas);
  // While he thinks, only what moves is drawn: each bot's blink (a step every tenth of a second)
  // and the turn timer's second.
  const size_t bots = static_cast<size_t>(table.state().players.Count() - 1);
  EXPECT_LE(waiting.PresentsBetween(1, 30), 29 * (bots * 10 + 1)) << "the table keeps drawing";
  // The card's flight is drawn frame by frame, as before.
  EXPECT_LT(table.Hand(0).Count(), held);
  EXPECT_GE(waiting.PresentsBetween(30, 30 + kCardTravel), static_cast<size_t>(kCardTravel * 55));
}

} // namespace
} // namespace durak::e2e
