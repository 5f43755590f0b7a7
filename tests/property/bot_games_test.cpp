// Plays many seeded all-bot games over every rule combination and checks the invariants of the
// rules after every step of the turn loop.

#include <bitset>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"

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
          for (bool reverce : {false, true}) all.push_back({deck, seats, trump, throwall, reverce});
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

// Every card of the deck lies in exactly one place.
void ExpectCardsConserved(const GameState& state, const std::string& where) {
  const CardsOnField& field = state.cardsonfield;
  std::bitset<52> seen;
  int32_t count = 0;
  auto visit = [&](const Cards& cards) {
    for (const Card& card : cards.cardslist) {
      ASSERT_GE(card.cardindex, 0) << where;
      ASSERT_LT(card.cardindex, 52) << where;
      ASSERT_FALSE(seen.test(card.cardindex)) << "card " << card.cardindex << " twice; " << where;
      seen.set(card.cardindex);
      ++count;
    }
  };
  visit(field.deck);
  visit(field.beatoff);
  for (const Cards& hand : field.cardshandlist) visit(hand);
  for (const Cards& line : field.fieldlist) visit(line);
  const int32_t size = state.gameSettings.MaxCardsDeck();
  ASSERT_EQ(count, size) << where;
  const int32_t lowest = 2 + (52 - size) / 4;
  for (int32_t i = 0; i < 52; ++i) {
    ASSERT_EQ(seen.test(i), i % 13 + 2 >= lowest) << "card " << i << "; " << where;
  }
}

struct Totals {
  int64_t games = 0, draws = 0, noFool = 0, steps = 0;
};

void PlayOneGame(const Rules& rules, uint64_t seed, Totals& totals) {
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(seed));
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexmaxcardsindeck = rules.deckIndex;
  settings.indexmaxplayers = rules.seats - 2;
  settings.trumpcount = rules.trump;
  settings.throwall = rules.throwall;
  settings.reverce = rules.reverce;
  settings.indexgametype = GameType::Single;
  setup::PrepareGame(core);
  for (Player& seat : core.gameState.players.playerslist) seat.dataplayer.playertype = PlayerType::CPU;

  const std::string about = Describe(rules, seed);
  GameState& state = core.gameState;
  RepeatedPositions positions;
  ExpectCardsConserved(state, about);
  for (const Cards& hand : state.cardsonfield.cardshandlist) {
    ASSERT_LE(hand.Count(), settings.maxcardsinhand) << about;
  }

  constexpr int kStepLimit = 20000;
  int step = 0;
  for (; step < kStepLimit && state.gameTurn.gameFinishStatus.finishgame == 0; ++step) {
    const std::string where = about + ", step " + std::to_string(step);
    switch (state.gameTurn.gameturnevent) {
    case GameTurnEvent::endcircle:
      turn::EndCircle(core);
      break;
    case GameTurnEvent::dealcards: {
      std::vector<int32_t> before;
      for (const Cards& hand : state.cardsonfield.cardshandlist) before.push_back(hand.Count());
      turn::DealCards(core, &positions);
      for (size_t seat = 0; seat < before.size(); ++seat) {
        const int32_t now = state.cardsonfield.cardshandlist[seat].Count();
        if (now > before[seat]) {
          ASSERT_LE(now, settings.maxcardsinhand) << where;
        }
      }
      break;
    }
    case GameTurnEvent::preparecards:
      turn::PrepareCards(core);
      break;
    default: {
      Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
      ASSERT_NE(onMove, nullptr) << where;
      bool answered = false;
      core.logic.RunLogicTurn(*onMove, Logic::ActionType::TurnAI,
                              [&](const std::vector<Card>&) { answered = true; });
      ASSERT_TRUE(answered) << where;
      turn::SetTurn(core);
      break;
    }
    }
    ExpectCardsConserved(state, where);
    if (::testing::Test::HasFatalFailure()) return;
    const CardsController& cards = core.cardsController;
    ASSERT_LE(cards.GetThrowline().Count(), settings.maxcardsinhand) << where;
    ASSERT_LE(cards.GetCoverline().Count(), cards.GetThrowline().Count()) << where;
    if (const Player* defender = core.playersController.GetCoverPlayer()) {
      ASSERT_LE(cards.DifferenceLines(),
                state.cardsonfield.HandCount(defender->dataplayer.playerindex))
          << where;
    }
  }
  ASSERT_LT(step, kStepLimit) << "game did not end; " << about;

  core.scoreController.CheckDurak();
  int fools = 0, draws = 0;
  for (const Player& seat : state.players.playerslist) {
    fools += seat.datagamescore.resultat == ScoreResultat::lose ? 1 : 0;
    draws += seat.datagamescore.resultat == ScoreResultat::draw ? 1 : 0;
  }
  ASSERT_LE(fools, 1) << about;
  if (draws > 0) {
    ASSERT_EQ(fools, 0) << about;
    ASSERT_EQ(state.gameTurn.playerinfoolindex, -1) << about;
  }
  totals.games++;
  totals.draws += draws > 0 ? 1 : 0;
  totals.noFool += fools == 0 ? 1 : 0;
  totals.steps += step;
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
            << ", without a fool " << totals.noFool << ", average steps "
            << totals.steps / std::max<int64_t>(1, totals.games) << "\n";
  EXPECT_EQ(totals.games, kGames);
}

} // namespace
} // namespace durak
