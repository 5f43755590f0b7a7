// The turn timer on its own (an element of a canvas on a driven loop), and the table's handling of
// its counts: input closes at 0 and the automatic Take or Pass comes at -2.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "flow/headless_table.h"
#include "flow/timer_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/store_keys.h"
#include "model/tables.h"
#include "platform/canvas.h"
#include "platform/loop.h"
#include "table_fixture.h"

namespace durak {
namespace {

// ---- The timer alone ------------------------------------------------------------------------

class TimerTest : public testing::Test {
protected:
  TimerTest() : canvas(loop), timer(canvas.AddChild("table").AddComponent<TimerController>()) {
    timer.TimerControllerLocalData.Add(
        [this](int32_t count) { counts.emplace_back(loop.Time(), count); });
    loop.Step(0);
  }

  // The counts expected from a start at `start` with `length` seconds: length .. -2, one second
  // apart.
  static std::vector<std::pair<double, int32_t>> Counts(double start, int32_t length) {
    std::vector<std::pair<double, int32_t>> expected;
    for (int32_t count = length; count >= -2; --count) {
      expected.emplace_back(start + (length - count), count);
    }
    return expected;
  }

  Loop loop;
  Canvas canvas;
  TimerController& timer;
  std::vector<std::pair<double, int32_t>> counts;
};

TEST_F(TimerTest, CountsFromTheLengthDownToMinusTwoOneSecondApartThenStops) {
  timer.SetSecondsTimer(3);
  timer.StarTimer();
  EXPECT_TRUE(timer.dataTimer.isTimer);
  loop.RunFor(20, 0.25);
  EXPECT_EQ(counts, Counts(0, 3));
  // Finished, but live until stopped.
  EXPECT_TRUE(timer.dataTimer.isTimer);
  EXPECT_TRUE(timer.dataTimer.flagEndDelayTimer);
  EXPECT_FALSE(loop.StepToNextEvent());
}

TEST_F(TimerTest, LengthZeroMakesTheTimerLiveWithoutACountdown) {
  timer.SetSecondsTimer(0);
  timer.StarTimer();
  EXPECT_TRUE(timer.dataTimer.isTimer);
  EXPECT_FALSE(loop.StepToNextEvent());
  loop.RunFor(5);
  EXPECT_TRUE(counts.empty());
}

TEST_F(TimerTest, StartingAgainWhileCountingRestartsFromTheFullLength) {
  timer.SetSecondsTimer(5);
  timer.StarTimer();
  loop.RunFor(2.5, 0.1);
  timer.StarTimer();
  loop.RunFor(20, 0.1);
  std::vector<std::pair<double, int32_t>> expected = {{0, 5}, {1, 4}, {2, 3}};
  for (const auto& count : Counts(2.5, 5))
    expected.push_back(count);
  ASSERT_EQ(counts.size(), expected.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_NEAR(counts[i].first, expected[i].first, 1e-6) << i;
    EXPECT_EQ(counts[i].second, expected[i].second) << i;
  }
}

TEST_F(TimerTest, StopTimerEndsTheCountdown) {
  timer.SetSecondsTimer(10);
  timer.StarTimer();
  loop.RunFor(1.5, 0.5);
  timer.StopTimer();
  EXPECT_FALSE(timer.dataTimer.isTimer);
  loop.RunFor(20);
  EXPECT_EQ(counts, (std::vector<std::pair<double, int32_t>>{{0, 10}, {1, 9}}));
}

TEST_F(TimerTest, SettingTheLengthClearsTheEndFlagsAndLeavesTheTimerLive) {
  timer.SetSecondsTimer(1);
  timer.StarTimer();
  loop.RunFor(1);
  ASSERT_TRUE(timer.dataTimer.flagEndTimer);
  timer.SetSecondsTimer(30);
  EXPECT_TRUE(timer.dataTimer.isTimer);
  EXPECT_FALSE(timer.dataTimer.flagEndTimer || timer.dataTimer.flagEndTenSecond ||
               timer.dataTimer.flagEndDelayTimer);
  EXPECT_EQ(timer.dataTimer.setingtimer, 30);
  EXPECT_EQ(timer.dataTimer.timestream, 0);
}

TEST_F(TimerTest, FlagsForEachKindOfCount) {
  struct Case {
    int32_t count;
    bool end, ten, delay;
    int32_t timestream; // 7 is the value before the count
  };
  const std::vector<Case> cases = {
      {30, false, false, false, 30}, {10, false, false, false, 10}, {9, false, true, false, 9},
      {1, false, true, false, 1},    {0, true, false, false, 0},    {-1, false, false, false, 7},
      {-2, false, false, true, 7},   {-3, false, false, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    timer.SetFlagsAtTimer(7);
    timer.dataTimer.flagEndTimer = timer.dataTimer.flagEndTenSecond =
        timer.dataTimer.flagEndDelayTimer = true;
    const TimerController::DataTimer& flags = timer.SetFlagsAtTimer(c.count);
    EXPECT_EQ(&flags, &timer.dataTimer);
    EXPECT_EQ(flags.flagEndTimer, c.end);
    EXPECT_EQ(flags.flagEndTenSecond, c.ten);
    EXPECT_EQ(flags.flagEndDelayTimer, c.delay);
    EXPECT_EQ(flags.timestream, c.timestream);
  }
}

TEST(TimerFormat, MinutesAndSecondsTwoDigitsEach) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "00:00"},  {9, "00:09"},  {15, "00:15"},  {59, "00:59"},
      {60, "01:00"}, {90, "01:30"}, {300, "05:00"}, {600, "10:00"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(TimerController::GetTimeFormat(seconds), text) << seconds;
  }
}

// ---- The timer at the table -----------------------------------------------------------------

// The view's record of every turn that opened input.
class TurnLog : public test::TableWatch {
public:
  TurnLog(const Loop& loop, const CoreController& core) : TableWatch(loop), core_(core) {}

  struct Turn {
    double openedAt = 0;
    double closedAt = -1;
    int32_t seat = -1;
    int32_t turntype = -1;
    int32_t throwline = 0;
    int32_t hand = 0;
  };

  void OpenInput() override {
    TableWatch::OpenInput();
    const GameState& state = core_.gameState;
    Turn turn;
    turn.openedAt = openedAt;
    turn.seat = state.gameTurn.playerturnindex;
    turn.turntype = state.players.playerslist[turn.seat].datagamescore.turntype;
    turn.throwline = core_.cardsController.GetThrowline().Count();
    turn.hand = state.cardsonfield.HandCount(turn.seat);
    turns.push_back(turn);
  }
  void CloseInput() override {
    const bool wasOpen = inputOpen;
    TableWatch::CloseInput();
    if (wasOpen && !turns.empty()) turns.back().closedAt = closedAt;
  }

  std::vector<Turn> turns;

private:
  const CoreController& core_;
};

// Nobody touches the table: the timer acts for every person on move. A Friend game keeps every
// seat a person; a Single game gets a turn time after the setup has chosen none, so that its
// bots run the timer too.
TEST(TimerAtTable, InputClosesAtZeroAndTheTimerTakesOrPassesAtMinusTwo) {
  for (int32_t gametype : {GameType::Friend, GameType::Single}) {
    SCOPED_TRACE("game type " + std::to_string(gametype));
    auto core = test::MakeRoot(21, "", gametype);
    test::Rules{2, 3}.Apply(core->gameState.gameSettings);

    // What each automatic action did, seen at the send it made, before the next turn opens.
    std::unique_ptr<TurnLog> log;
    std::unique_ptr<HeadlessTable> table;
    const int32_t length = tables::timerlist[1];
    size_t evaluated = 0;
    int32_t cardsPlayed = 0, takes = 0, passes = 0;
    core->serverController.ServerDataOnceTurn.Add([&] {
      if (!log || log->turns.size() == evaluated || log->inputOpen) return;
      const TurnLog::Turn& turn = log->turns[evaluated++];
      SCOPED_TRACE("turn " + std::to_string(evaluated));
      EXPECT_NEAR(table->loop().Time(), turn.openedAt + length + 2, 1e-9);
      const GameState& state = core->gameState;
      const Player& player = state.players.playerslist[turn.seat];
      if (turn.turntype == PlayerTurnType::Cover) {
        EXPECT_EQ(player.datagamescore.turnevent, PlayerTurnEvent::Trick);
        ++takes;
      } else if (turn.throwline == 0) {
        // The leading attacker has a card played for him.
        EXPECT_EQ(core->cardsController.GetThrowline().Count(), 1);
        EXPECT_EQ(state.cardsonfield.HandCount(turn.seat), turn.hand - 1);
        ++cardsPlayed;
      } else {
        EXPECT_EQ(player.datagamescore.turnevent, PlayerTurnEvent::Pass);
        EXPECT_EQ(state.cardsonfield.HandCount(turn.seat), turn.hand);
        ++passes;
      }
    });
    table = std::make_unique<HeadlessTable>(*core);
    log = std::make_unique<TurnLog>(table->loop(), *core);
    table->game().AttachView(*log);
    std::vector<std::pair<double, int32_t>> counts;
    table->game().timerController->TimerControllerLocalData.Add(
        [&](int32_t count) { counts.emplace_back(table->loop().Time(), count); });

    // StartGame, with the turn time set between the setup and the first send.
    setup::PrepareGame(*core);
    core->gameState.gameSettings.indextimerstarted = 1;
    ASSERT_EQ(core->gameState.gameSettings.CountTimer(), length);
    core->serverController.ServerSendBegin();
    while (log->turns.size() < 30 && !table->game().GameOver()) {
      ASSERT_TRUE(table->loop().StepToNextEvent());
    }

    // Every finished turn: input open for `length` seconds, and its timer's counts at
    // one-second steps from the opening, each exactly once.
    ASSERT_EQ(evaluated, log->turns.size() - (table->game().GameOver() ? 0 : 1));
    std::vector<bool> matched(counts.size(), false);
    for (size_t i = 0; i < evaluated; ++i) {
      const TurnLog::Turn& turn = log->turns[i];
      SCOPED_TRACE("turn " + std::to_string(i + 1));
      EXPECT_NEAR(turn.closedAt, turn.openedAt + length, 1e-9);
      for (int32_t count = length; count >= -2; --count) {
        const double at = turn.openedAt + (length - count);
        int32_t seen = 0;
        for (size_t k = 0; k < counts.size(); ++k) {
          if (std::abs(counts[k].first - at) < 1e-9 && counts[k].second == count) {
            matched[k] = true;
            ++seen;
          }
        }
        EXPECT_EQ(seen, 1) << "count " << count;
      }
    }
    // Any other timer (a bot's turn, the turn open now) stopped after its first count.
    for (size_t k = 0; k < counts.size(); ++k) {
      if (!matched[k]) {
        EXPECT_EQ(counts[k].second, length) << "at " << counts[k].first;
      }
    }
    EXPECT_GT(cardsPlayed, 0);
    EXPECT_GT(takes, 0);
    EXPECT_GT(passes, 0);
  }
}

// Leaving in the middle of a person's countdown: the timer stops with the loop, so no automatic
// action changes the game that was left, nor its stored state.
TEST(TimerAtTable, LeavingDuringACountdownStopsTheTimer) {
  test::TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto core = test::MakeRoot(3, path, GameType::Friend);
  test::Rules{2, 2}.Apply(core->gameState.gameSettings);
  core->gameState.gameSettings.indextimerstarted = 1;
  HeadlessTable table(*core);
  test::TableWatch watch(table.loop());
  table.game().AttachView(watch);
  int32_t countsAfterLeaving = 0;
  bool left = false;
  table.game().timerController->TimerControllerLocalData.Add(
      [&](int32_t) { countsAfterLeaving += left ? 1 : 0; });
  table.StartGame(/*allBots=*/false);
  // Into the second turn, one second before its time is up.
  while (watch.opened < 2)
    ASSERT_TRUE(table.loop().StepToNextEvent());
  table.loop().RunFor(14, 0.5);
  ASSERT_TRUE(watch.inputOpen);
  const std::string key = storekeys::SaveStatesKey(GameType::Friend);
  const std::optional<std::string> stored = test::StoredText(path, key);
  ASSERT_TRUE(stored.has_value());

  table.game().LeaveGame();
  left = true;
  const GameState leftAt = core->gameState;
  EXPECT_FALSE(table.game().timerController->dataTimer.isTimer);
  EXPECT_FALSE(table.loop().StepToNextEvent());
  table.loop().RunFor(30, 0.5);
  EXPECT_EQ(countsAfterLeaving, 0);
  EXPECT_EQ(core->gameState, leftAt);
  EXPECT_EQ(test::StoredText(path, key), stored);
}

TEST(TimerAtTable, SingleGameWaitsForThePersonWithoutATimeLimit) {
  auto core = test::MakeRoot(4);
  test::Rules{2, 3}.Apply(core->gameState.gameSettings);
  core->gameState.gameSettings.indextimerstarted = 3; // the setup overrides it for Single
  HeadlessTable table(*core);
  test::TableWatch watch(table.loop());
  table.game().AttachView(watch);
  table.StartGame(/*allBots=*/false);
  while (!watch.inputOpen)
    ASSERT_TRUE(table.loop().StepToNextEvent());
  EXPECT_EQ(core->gameState.gameSettings.indextimerstarted, 0);
  const GameState waiting = core->gameState;
  EXPECT_TRUE(table.game().timerController->dataTimer.isTimer);
  EXPECT_FALSE(table.loop().StepToNextEvent());
  table.loop().RunFor(600, 1);
  EXPECT_TRUE(watch.inputOpen);
  EXPECT_EQ(core->gameState, waiting);
}

} // namespace
} // namespace durak
