// The strong bot decides from its seat's view alone: rearranging the cards that seat cannot see
// (the other hands and the face-down deck) leaves its move unchanged.

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bot_deal.h"
#include "model/bot_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/seat_view.h"

namespace durak {
namespace {

struct SearchCase {
  const char* name;
  int32_t players;
  bool reverce;
  uint64_t seed;
  int32_t moveOfSeat0; // which of seat 0's moves is searched
};

// Plays normal bots from a seeded deal until seat 0 is on move for the `n`th time while the
// deck still holds face-down cards. False when the game never gets there.
bool PlayToMoveOfSeat0(CoreController& core, const SearchCase& c) {
  test::DealBotGame(core, c.players, c.reverce, c.seed);
  core.serverController.ServerSendBegin();
  RepeatedPositions positions;
  const GameState& state = core.gameState;
  for (int32_t seen = 0, step = 0; step < 10000; ++step) {
    const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
    if (state.gameTurn.gameFinishStatus.finishgame > 0) return false;
    if (state.gameTurn.gameturnindex > 0 &&
        state.gameTurn.gameturnevent == GameTurnEvent::turnplayers && onMove &&
        onMove->dataplayer.playerindex == 0 && state.cardsonfield.deck.Count() > 1 &&
        ++seen == c.moveOfSeat0) {
      return true;
    }
    turn::PlayBotGame(
        core, positions, 0, [] {}, 1);
  }
  return false;
}

// The cards seat 0 cannot see, dealt anew into the same places.
GameState Rearranged(const GameState& state, uint64_t seed) {
  GameState other = state;
  CardsOnField& field = other.cardsonfield;
  // The hidden cards in order of place, shuffled, and put back in the same order.
  auto eachPlace = [&field](auto&& visit) {
    for (size_t hand = 1; hand < field.cardshandlist.size(); ++hand) {
      field.cardshandlist[hand].cardslist.Rewrite([&](std::vector<Card>& cards) {
        for (Card& card : cards)
          visit(card);
      });
    }
    field.deck.cardslist.Rewrite([&](std::vector<Card>& cards) {
      for (Card& card : cards) {
        if (!(field.trump && card == *field.trump)) visit(card);
      }
    });
  };
  std::vector<Card> cards;
  eachPlace([&cards](Card& card) { cards.push_back(card); });
  std::shuffle(cards.begin(), cards.end(), std::mt19937_64(seed));
  size_t next = 0;
  eachPlace([&](Card& card) { card = cards[next++]; });
  return other;
}

// Seat 0 plays its strong move in `state`; what it did: the table and its declaration.
GameState StrongMove(const GameState& state) {
  CoreController core;
  core.gameState = state;
  core.SetRandom(std::make_unique<SeededRandom>(7));
  core.logic.botlevels = {BotLevel::Strong};
  // No time cap, so only the view and the seed decide.
  core.logic.strongbudget = {24, std::chrono::hours(1)};
  core.logic.ActiveLogic();
  core.logic.PlayBotMove(*core.gameState.players.At(0));
  return core.gameState;
}

TEST(StrongBotTest, MoveDoesNotChangeWhenUnseenCardsAreRearranged) {
  const SearchCase cases[] = {
      {"2 players, throw-in, early", 2, false, 101, 2},
      {"2 players, throw-in, later", 2, false, 202, 6},
      {"4 players, transfer, early", 4, true, 303, 2},
      {"4 players, transfer, later", 4, true, 404, 3},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CoreController core;
    ASSERT_TRUE(PlayToMoveOfSeat0(core, c));
    const GameState& state = core.gameState;
    const GameState other = Rearranged(state, c.seed + 1);
    ASSERT_NE(state, other); // otherwise nothing was tested
    EXPECT_EQ(KnowledgeOf(state, 0, core.logic.cardsseen).state,
              KnowledgeOf(other, 0, core.logic.cardsseen).state);

    const GameState played = StrongMove(state);
    const GameState playedOther = StrongMove(other);
    EXPECT_EQ(played.cardsonfield.fieldlist, playedOther.cardsonfield.fieldlist);
    EXPECT_EQ(played.cardsonfield.cardshandlist[0], playedOther.cardsonfield.cardshandlist[0]);
    EXPECT_EQ(played.players.playerslist[0].datagamescore,
              playedOther.players.playerslist[0].datagamescore);
  }
}

} // namespace
} // namespace durak
