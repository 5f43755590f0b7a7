// Plays many seeded all-bot games over every rule combination through the real turn loop and
// checks the invariants of the rules at every turn.

#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "flow/headless_table.h"
#include "model/bot_game.h"
#include "model/cards_conserved.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"

namespace durak {
namespace {

struct Rules {
  int32_t deckIndex, seats, trump, throwall;
  bool reverce;
};

std::vector<Rules> AllRuleCombinations() {
  std::vector<Rules> all;
  for (int32_t deck = 0; deck < static_cast<int32_t>(tables::arraycountcards.size()); ++deck) {
    for (int32_t seats = 2; seats <= 6; ++seats) {
      if (tables::arraycountcards[deck] < 6 * seats) continue; // the setup never offers these
      for (int32_t trump = 0; trump < 3; ++trump) {
        for (int32_t throwall = 0; throwall < 3; ++throwall) {
          for (bool reverce : {false, true})
            all.push_back({deck, seats, trump, throwall, reverce});
        }
      }
    }
  }
  return all;
}

std::string Describe(const Rules& r, uint64_t seed) {
  return "deck " + std::to_string(tables::arraycountcards[r.deckIndex]) + ", seats " +
         std::to_string(r.seats) + ", trump " + std::to_string(r.trump) + ", throw " +
         std::to_string(r.throwall) + ", reverce " + std::to_string(r.reverce) + ", seed " +
         std::to_string(seed);
}

struct Totals {
  int64_t games = 0, draws = 0, noFool = 0, turns = 0;
};

// One game through the real turn loop; the invariants are checked at every sent turn.
void SetUpRoot(CoreController& core, const Rules& rules, uint64_t seed) {
  core.SetRandom(std::make_unique<SeededRandom>(seed));
  core.saveController.enabled = false;
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexmaxcardsindeck = rules.deckIndex;
  settings.indexmaxplayers = rules.seats - 2;
  settings.trumpcount = rules.trump;
  settings.throwall = rules.throwall;
  settings.reverce = rules.reverce;
  settings.indexgametype = GameType::Single;
}

void PlayOneGame(const Rules& rules, uint64_t seed, Totals& totals) {
  CoreController core;
  SetUpRoot(core, rules, seed);
  const GameSettings& settings = core.gameState.gameSettings;

  const std::string about = Describe(rules, seed);
  GameState& state = core.gameState;
  HeadlessTable table(core);
  std::vector<int32_t> handsBefore;
  int32_t eventBefore = -1;
  bool failed = false;
  core.serverController.ServerDataOnceTurn.Add([&] {
    if (failed) return;
    const std::string where = about + ", turn " + std::to_string(state.gameTurn.gameturnindex);
    [&] {
      ASSERT_TRUE(test::CardsConserved(state)) << where;
      const CardsController& cards = core.cardsController;
      ASSERT_LE(cards.GetThrowline().Count(), settings.maxcardsinhand) << where;
      ASSERT_LE(cards.GetCoverline().Count(), cards.GetThrowline().Count()) << where;
      if (const Player* defender = core.playersController.GetCoverPlayer()) {
        ASSERT_LE(cards.DifferenceLines(),
                  state.cardsonfield.HandCount(defender->dataplayer.playerindex))
            << where;
      }
      // Hands fill from the deck up to the hand size and no further (taking the table may
      // make a hand larger, but that happens at the end of a round, not in a deal).
      const bool dealt = eventBefore == -1 || eventBefore == GameTurnEvent::dealcards;
      for (size_t seat = 0; seat < state.cardsonfield.cardshandlist.size(); ++seat) {
        const int32_t now = state.cardsonfield.cardshandlist[seat].Count();
        if (dealt && (seat >= handsBefore.size() || now > handsBefore[seat])) {
          ASSERT_LE(now, settings.maxcardsinhand) << where << ", seat " << seat;
        }
      }
    }();
    failed = ::testing::Test::HasFatalFailure();
    handsBefore.clear();
    for (const Cards& hand : state.cardsonfield.cardshandlist)
      handsBefore.push_back(hand.Count());
    eventBefore = state.gameTurn.gameturnevent;
  });

  table.StartGame(/*allBots=*/true);
  const bool ended = table.RunToEnd(200000);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(ended) << "game did not end; " << about;

  int fools = 0, draws = 0;
  for (const Player& seat : state.players.playerslist) {
    fools += seat.datagamescore.resultat == ScoreResultat::lose ? 1 : 0;
    draws += seat.datagamescore.resultat == ScoreResultat::draw ? 1 : 0;
  }
  ASSERT_LE(fools, 1) << about;
  if (fools == 1) {
    ASSERT_EQ(state.players.playerslist[state.gameTurn.playerinfoolindex].datagamescore.resultat,
              ScoreResultat::lose)
        << about;
  }
  if (draws > 0) {
    ASSERT_EQ(fools, 0) << about;
    ASSERT_EQ(state.gameTurn.playerinfoolindex, -1) << about;
  }
  totals.games++;
  totals.draws += draws > 0 ? 1 : 0;
  totals.noFool += fools == 0 ? 1 : 0;
  totals.turns += state.gameTurn.gameturnindex;
}

TEST(BotGames, InvariantsHoldOverEveryRuleCombination) {
  const std::vector<Rules> combos = AllRuleCombinations();
  constexpr int kGames = 10368; // 18 games of each of the 576 combinations
  Totals totals;
  for (int i = 0; i < kGames; ++i) {
    PlayOneGame(combos[i % combos.size()], 1000 + i, totals);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::cout << "games " << totals.games << ", drawn by repetition " << totals.draws
            << ", without a fool " << totals.noFool << ", average turns "
            << totals.turns / std::max<int64_t>(1, totals.games) << "\n";
  EXPECT_EQ(totals.games, kGames);
}

// The record dates are the moments the seats were made, which two runs cannot share.
GameState WithoutDates(GameState state) {
  for (Player& player : state.players.playerslist) {
    player.datagamescore.date.clear();
    for (DataTopScore::Data& row : player.datatopscore.datalist)
      row.date.clear();
  }
  return state;
}

// The simulator plays its games with the turn loop's steps and no loop; the real frame loop must
// come to the very same end, game after game on one root (the fool of one game defends first in
// the next), over every rule combination.
TEST(BotGames, WithoutTheFrameLoopEveryGameEndsAsInIt) {
  for (const Rules& rules : AllRuleCombinations()) {
    for (uint64_t seed : {11u, 12u}) {
      CoreController looped, direct;
      SetUpRoot(looped, rules, seed);
      SetUpRoot(direct, rules, seed);
      HeadlessTable table(looped);
      int64_t loopDispatches = 0, directDispatches = 0;
      looped.serverController.ServerDataOnceTurn.Add([&] { ++loopDispatches; });
      RepeatedPositions positions;
      for (int game = 0; game < 4; ++game) {
        const std::string about = Describe(rules, seed) + ", game " + std::to_string(game);
        table.StartGame(/*allBots=*/true);
        ASSERT_TRUE(table.RunToEnd(200000)) << about;
        setup::PrepareGame(direct);
        setup::AllBots(direct);
        direct.serverController.ServerSendBegin();
        ASSERT_TRUE(turn::PlayBotGame(direct, positions, 0, [&] { ++directDispatches; })) << about;
        ASSERT_EQ(WithoutDates(direct.gameState), WithoutDates(looped.gameState)) << about;
        ASSERT_EQ(directDispatches, loopDispatches) << about;
      }
    }
  }
}

} // namespace
} // namespace durak
