// Whole local games through the real turn loop on the driven clock: bots alone, and seat 0 played
// as a person plays it. Saved states go to a real SQLite file wherever what is stored matters.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/app_version.h"
#include "base/random.h"
#include "flow/headless_table.h"
#include "killed_child.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/state_check.h"
#include "model/store_keys.h"
#include "table_fixture.h"
#include "test_seed.h"

namespace durak {
namespace {

using test::CardsConserved;
using test::MakeRoot;
using test::Person;
using test::PlayToEnd;
using test::Rules;
using test::TableWatch;
using test::TempDir;

constexpr int32_t kDeck24 = 0, kDeck32 = 1, kDeck36 = 2, kDeck52 = 6;

// The end of a game as the results show it: everybody but the fool is out with a score, the fool
// (at most one, none in a drawn game) has lost and is the one recorded.
void ExpectSettled(const GameState& state, const std::string& about) {
  EXPECT_GT(state.gameTurn.gameFinishStatus.finishgame, 0) << about;
  int32_t fools = 0, draws = 0;
  for (const Player& seat : state.players.playerslist) {
    const DataGameScore& score = seat.datagamescore;
    if (score.resultat == ScoreResultat::lose) {
      ++fools;
      EXPECT_EQ(state.gameTurn.playerinfoolindex, seat.dataplayer.playerindex) << about;
      EXPECT_EQ(score.score, 0) << about;
    } else if (score.resultat == ScoreResultat::draw) {
      ++draws;
    } else {
      EXPECT_EQ(score.resultat, ScoreResultat::outgame) << about;
      EXPECT_GE(score.score, 1) << about;
    }
  }
  EXPECT_LE(fools, 1) << about;
  if (draws > 0) {
    EXPECT_EQ(fools, 0) << about;
  }
  if (fools == 0) {
    EXPECT_EQ(state.gameTurn.playerinfoolindex, -1) << about;
  }
}

// ---- Whole games ----------------------------------------------------------------------------

const std::vector<Rules> kRuleSamples = {
    {kDeck36, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false},
    {kDeck36, 4, PlayerTrumpCount::One, PlayerTurnCount::Near, true},
    {kDeck24, 3, PlayerTrumpCount::Hide, PlayerTurnCount::One, true},
    {kDeck32, 5, PlayerTrumpCount::One, PlayerTurnCount::All, false},
    {kDeck52, 6, PlayerTrumpCount::None, PlayerTurnCount::All, true},
    {kDeck52, 2, PlayerTrumpCount::Hide, PlayerTurnCount::Near, false},
};

TEST(WholeGames, BotsPlaySingleGamesToTheEnd) {
  for (const Rules& rules : kRuleSamples) {
    for (uint64_t seed : {11u, 12u, 13u}) {
      const std::string about = rules.Describe() + ", seed " + std::to_string(seed);
      SCOPED_TRACE(about);
      auto core = MakeRoot(seed);
      rules.Apply(core->gameState.gameSettings);
      HeadlessTable table(*core);
      table.StartGame(/*allBots=*/true);
      ASSERT_TRUE(table.RunToEnd(100000));
      ExpectSettled(core->gameState, about);
      EXPECT_TRUE(CardsConserved(core->gameState));
      // Nothing more happens on the table.
      EXPECT_FALSE(table.loop().StepToNextEvent());
    }
  }
}

// Seat 0 plays through the move input; every send is checked for lost or doubled cards.
TEST(WholeGames, PersonInSeatZeroPlaysToTheEnd) {
  const std::vector<Rules> rulesList = {
      {kDeck36, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false},
      {kDeck36, 2, PlayerTrumpCount::One, PlayerTurnCount::All, true},
      {kDeck36, 4, PlayerTrumpCount::One, PlayerTurnCount::All, true},
      {kDeck24, 3, PlayerTrumpCount::Hide, PlayerTurnCount::Near, true},
      {kDeck52, 5, PlayerTrumpCount::None, PlayerTurnCount::One, false},
  };
  int32_t transfers = 0, asked = 0, passes = 0, takes = 0;
  for (const Rules& rules : rulesList) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      const std::string about = rules.Describe() + ", seed " + std::to_string(seed);
      SCOPED_TRACE(about);
      auto core = MakeRoot(seed);
      rules.Apply(core->gameState.gameSettings);
      HeadlessTable table(*core);
      TableWatch watch(table.loop());
      table.game().AttachView(watch);
      bool conserved = true;
      core->serverController.ServerDataOnceTurn.Add([&] {
        if (conserved && !CardsConserved(core->gameState)) {
          conserved = false;
          ADD_FAILURE() << CardsConserved(core->gameState).message() << " at turn "
                        << core->gameState.gameTurn.gameturnindex;
        }
        // Input opens for the person only.
        if (watch.inputOpen) {
          EXPECT_EQ(core->gameState.gameTurn.playerturnindex, 0);
        }
      });
      Person person(*core, table.game(), seed * 7919);
      table.StartGame(/*allBots=*/false);
      ASSERT_TRUE(PlayToEnd(table, watch, &person));
      ExpectSettled(core->gameState, about);
      EXPECT_GT(watch.opened, 0);
      if (!rules.reverce) {
        EXPECT_EQ(person.transfers, 0);
      }
      transfers += person.transfers;
      asked += person.asked;
      passes += person.passes;
      takes += person.takes;
    }
  }
  // The games went through every kind of action the person has.
  EXPECT_GT(transfers, 0);
  EXPECT_GT(asked, 0);
  EXPECT_GT(passes, 0);
  EXPECT_GT(takes, 0);
}

// ---- Pass ----------------------------------------------------------------------------------

// Plays until the person's input opens in a position `wanted` accepts; false if the game ended.
bool PlayUntilPersonOnMove(HeadlessTable& table, TableWatch& watch, Person& person,
                           const std::function<bool()>& wanted) {
  for (int64_t i = 0; i < 100000 && !table.game().GameOver(); ++i) {
    if (watch.inputOpen) {
      if (wanted()) return true;
      person.Move();
    } else if (!table.loop().StepToNextEvent()) {
      return false;
    }
  }
  return false;
}

TEST(PersonActions, PassOnAnEmptyTablePlaysACardAndOtherwiseDeclaresPass) {
  struct Case {
    const char* what;
    bool emptyTable;
  };
  for (const Case& c :
       {Case{"leading attacker, empty table", true}, Case{"attacker throwing in", false}}) {
    SCOPED_TRACE(c.what);
    bool found = false;
    for (uint64_t seed = 1; seed <= 40 && !found; ++seed) {
      auto core = MakeRoot(seed);
      Rules{kDeck36, 3}.Apply(core->gameState.gameSettings);
      HeadlessTable table(*core);
      TableWatch watch(table.loop());
      table.game().AttachView(watch);
      Person person(*core, table.game(), seed, /*buttonPercent=*/0);
      table.StartGame(/*allBots=*/false);
      const CardsController& cards = core->cardsController;
      found = PlayUntilPersonOnMove(table, watch, person, [&] {
        return core->gameState.players.playerslist[0].datagamescore.turntype ==
                   PlayerTurnType::Throw &&
               cards.GetThrowline().Empty() == c.emptyTable;
      });
      if (!found) continue;
      const std::vector<Card> handBefore = core->gameState.cardsonfield.cardshandlist[0].cardslist;
      const int32_t turnBefore = core->gameState.gameTurn.gameturnindex;
      table.game().ActionPass();
      const Player& seat0 = core->gameState.players.playerslist[0];
      const std::vector<Card>& hand = core->gameState.cardsonfield.cardshandlist[0].cardslist;
      // The move is sent at once.
      EXPECT_EQ(core->gameState.gameTurn.gameturnindex, turnBefore + 1);
      if (c.emptyTable) {
        ASSERT_EQ(hand.size() + 1, handBefore.size());
        const Card& played = handBefore.front(); // the first card the person may play
        EXPECT_TRUE(cards.GetThrowline().Contains(played.cardindex));
        EXPECT_NE(seat0.datagamescore.turnevent, PlayerTurnEvent::Pass);
      } else {
        EXPECT_EQ(hand, handBefore);
        EXPECT_EQ(seat0.datagamescore.turnevent, PlayerTurnEvent::Pass);
      }
    }
    EXPECT_TRUE(found) << "no game brought the person into this position";
  }
}

// ---- Speeds ---------------------------------------------------------------------------------

TEST(Speeds, BotsMoveATenthOfASecondApartOnceSeatZeroIsOut) {
  bool found = false;
  for (uint64_t seed = 1; seed <= 40 && !found; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto core = MakeRoot(seed);
    Rules{kDeck36, 4}.Apply(core->gameState.gameSettings);
    HeadlessTable table(*core);
    TableWatch watch(table.loop());
    table.game().AttachView(watch);
    // The clock at every send, and whether seat 0 was out by then.
    std::vector<std::pair<double, bool>> sends;
    core->serverController.ServerDataOnceTurn.Add([&] {
      sends.emplace_back(table.loop().Time(),
                         core->gameState.players.playerslist[0].datagamescore.score >= 1);
    });
    Person person(*core, table.game(), seed);
    table.StartGame(/*allBots=*/false);
    EXPECT_DOUBLE_EQ(table.game().speedrobotturn, table.game().normalspeed);
    EXPECT_DOUBLE_EQ(table.game().speednext, table.game().normalspeed);
    ASSERT_TRUE(PlayToEnd(table, watch, &person));

    std::vector<double> before, after;
    for (size_t i = 1; i < sends.size(); ++i) {
      (sends[i - 1].second ? after : before).push_back(sends[i].first - sends[i - 1].first);
    }
    if (after.size() < 3) continue; // seat 0 was the fool, or went out in the last round
    found = true;
    EXPECT_DOUBLE_EQ(table.game().speedrobotturn, table.game().fastspeed);
    EXPECT_DOUBLE_EQ(table.game().speednext, table.game().fastspeed);
    for (double gap : after)
      EXPECT_NEAR(gap, 0.1, 1e-9);
    // Before, a move waits half a second (none when the person presses Pass or Take).
    bool halfSecond = false;
    for (double gap : before) {
      EXPECT_TRUE(std::abs(gap) < 1e-9 || std::abs(gap - 0.5) < 1e-9) << gap;
      halfSecond = halfSecond || std::abs(gap - 0.5) < 1e-9;
    }
    EXPECT_TRUE(halfSecond);
    // The next game on this table starts at the normal speed again.
    table.StartGame(/*allBots=*/false);
    EXPECT_DOUBLE_EQ(table.game().speedrobotturn, table.game().normalspeed);
    EXPECT_DOUBLE_EQ(table.game().speednext, table.game().normalspeed);
  }
  EXPECT_TRUE(found) << "seat 0 never went out early enough";
}

// ---- The saved-state stack over whole games ---------------------------------------------------

// Every send of a local game pushes the state, keeping at most `limitsaves` entries in the file;
// the send that finishes the game erases instead.
TEST(SavedStates, EverySendPushesAndTheLastOneErases) {
  for (int32_t limitsaves : {1, 2, 3}) {
    SCOPED_TRACE("limitsaves " + std::to_string(limitsaves));
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    auto core = MakeRoot(5, path);
    core->configSystem.limitsaves = limitsaves;
    Rules{kDeck36, 3, PlayerTrumpCount::One, PlayerTurnCount::All, true}.Apply(
        core->gameState.gameSettings);
    int32_t sends = 0;
    bool finalSendSeen = false;
    // Added before the table wires its dispatcher, so it sees the store as the send left it.
    core->serverController.ServerDataOnceTurn.Add([&] {
      ++sends;
      const GameState& state = core->gameState;
      const std::optional<GameStateSaves> stored = test::StoredStack(path, GameType::Single);
      if (state.gameTurn.gameFinishStatus.finishgame > 0) {
        finalSendSeen = true;
        EXPECT_FALSE(stored.has_value()) << "the finishing send left a stack";
        return;
      }
      ASSERT_TRUE(stored.has_value()) << "send " << sends;
      EXPECT_EQ(stored->ver, AppVersion());
      EXPECT_EQ(stored->gameStatesSaveList.size(), static_cast<size_t>(std::min(sends, limitsaves)))
          << "send " << sends;
      for (const GameState& entry : stored->gameStatesSaveList)
        EXPECT_EQ(entry, state);
    });
    HeadlessTable table(*core);
    table.StartGame(/*allBots=*/true);
    ASSERT_TRUE(table.RunToEnd(100000));
    EXPECT_TRUE(finalSendSeen);
    EXPECT_GT(sends, 10);
    EXPECT_FALSE(test::StoredText(path, storekeys::SaveStatesKey(GameType::Single)).has_value());
    EXPECT_FALSE(MakeRoot(5, path)->saveController.GameStateCheck(GameType::Single));
  }
}

// ---- Interrupted games ---------------------------------------------------------------------

// A person's game is interrupted after some turns and continued from the newest stored state:
// on a new root and table over the same file (the app closed, or left and restarted), or on the
// same table after leaving to the menu.
TEST(SavedStates, InterruptedGameResumesAndPlaysToTheEnd) {
  enum class Interrupt { Leave, LeaveAndContinueHere, DestroyTable };
  struct Case {
    const char* what;
    Interrupt how;
    int32_t turns;
    uint64_t seed;
  };
  const std::vector<Case> cases = {
      {"left, app restarted", Interrupt::Leave, 20, 3},
      {"left at the first move, app restarted", Interrupt::Leave, 2, 4},
      {"left, continued from the menu", Interrupt::LeaveAndContinueHere, 30, 5},
      {"app closed mid-game", Interrupt::DestroyTable, 25, 8},
      {"app closed late", Interrupt::DestroyTable, 60, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    GameState lastPushed;
    auto core = MakeRoot(c.seed, path);
    Rules{kDeck36, 3, PlayerTrumpCount::One, PlayerTurnCount::All, true}.Apply(
        core->gameState.gameSettings);
    core->serverController.ServerDataOnceTurn.Add([&] { lastPushed = core->gameState; });
    auto table = std::make_unique<HeadlessTable>(*core);
    auto watch = std::make_unique<TableWatch>(table->loop());
    table->game().AttachView(*watch);
    {
      Person person(*core, table->game(), c.seed);
      table->StartGame(/*allBots=*/false);
      for (int64_t i = 0; i < 100000 && core->gameState.gameTurn.gameturnindex < c.turns; ++i) {
        if (watch->inputOpen) {
          person.Move();
        } else {
          ASSERT_TRUE(table->loop().StepToNextEvent());
        }
      }
    }
    ASSERT_EQ(core->gameState.gameTurn.gameFinishStatus.finishgame, 0) << "ended before";
    if (c.how != Interrupt::DestroyTable) {
      table->game().LeaveGame();
      const GameState leftAt = core->gameState;
      // The loop has stopped: no bot moves, no pending send.
      EXPECT_FALSE(table->loop().StepToNextEvent());
      table->loop().RunFor(5);
      EXPECT_EQ(core->gameState, leftAt);
    }
    if (c.how == Interrupt::LeaveAndContinueHere) {
      setup::ResetCounters(*core);
    } else {
      watch.reset();
      table.reset();
      core = test::ResumeRoot(c.seed + 100, path);
      table = std::make_unique<HeadlessTable>(*core);
      watch = std::make_unique<TableWatch>(table->loop());
      table->game().AttachView(*watch);
    }

    ASSERT_TRUE(core->saveController.GameStateCheck(GameType::Single));
    ASSERT_TRUE(core->saveController.GameStateLoad(GameType::Single));
    EXPECT_EQ(core->gameState, lastPushed);
    EXPECT_EQ(FindStateFault(core->gameState), std::nullopt);
    // Resuming starts the stack afresh with the loaded state, renumbered from 1.
    GameState renumbered = core->gameState;
    renumbered.gameTurn.gameturnindex = 1;
    core->serverController.ServerSendBegin();
    const std::optional<GameStateSaves> stack = test::StoredStack(path, GameType::Single);
    ASSERT_TRUE(stack.has_value());
    EXPECT_EQ(stack->gameStatesSaveList, std::vector<GameState>{renumbered});
    Person person(*core, table->game(), c.seed + 1);
    ASSERT_TRUE(PlayToEnd(*table, *watch, &person));
    ExpectSettled(core->gameState, c.what);
    EXPECT_TRUE(CardsConserved(core->gameState));
    EXPECT_FALSE(core->saveController.GameStateCheck(GameType::Single));
  }
}

// A child plays bot games one after another, saving every move, and is killed at a random
// moment; whatever it left in the file resumes and plays to the end.
TEST(SavedStates, GameKilledAtARandomMomentResumes) {
  const test::TestSeed seed;
  SeededRandom moments(seed.value);
  int32_t resumed = 0;
  for (int round = 0; round < 6; ++round) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    const int32_t delayMs = moments.Range(5, 205);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) +
                 " ms");
    const test::KilledChild child =
        test::KillAfterReady(delayMs, [&](const std::function<void()>& ready) {
          auto core = MakeRoot(1000 + round, path);
          core->serverController.ServerDataOnceTurn.Add(ready);
          HeadlessTable table(*core);
          for (size_t game = 0;; ++game) {
            kRuleSamples[game % kRuleSamples.size()].Apply(core->gameState.gameSettings);
            table.StartGame(/*allBots=*/true);
            if (!table.RunToEnd(100000)) ::_exit(3);
          }
        });
    ASSERT_TRUE(child.ready) << "the child never sent a move";
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "the child stopped by itself: " << child.status;

    auto core = test::ResumeRoot(7, path);
    // Between two games of the child there may be nothing to resume.
    if (!core->saveController.GameStateCheck(GameType::Single)) continue;
    ASSERT_TRUE(core->saveController.GameStateLoad(GameType::Single));
    ASSERT_EQ(FindStateFault(core->gameState), std::nullopt);
    ASSERT_TRUE(CardsConserved(core->gameState));
    HeadlessTable table(*core);
    core->serverController.ServerSendBegin();
    ASSERT_TRUE(table.RunToEnd(100000));
    ExpectSettled(core->gameState, "resumed");
    ++resumed;
  }
  EXPECT_GT(resumed, 0);
}

} // namespace
} // namespace durak
