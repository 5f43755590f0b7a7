// What a seat knows beyond what it sees: the cards it saw others take stay known in the taker's
// hand until played, the discard pile stays known, and the worlds the strong bot deals keep
// them. Nothing it knows is ever wrong.

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bot_deal.h"
#include "model/bot_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/seat_view.h"
#include "model/strong_bot.h"

namespace durak {
namespace {

std::vector<int32_t> Indices(const std::vector<Card>& cards, bool knownOnly) {
  std::vector<int32_t> indices;
  for (const Card& card : cards) {
    if (!knownOnly || !card.IsBlank()) indices.push_back(card.cardindex);
  }
  std::sort(indices.begin(), indices.end());
  return indices;
}

bool Includes(const std::vector<int32_t>& all, const std::vector<int32_t>& some) {
  return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

// Every place of `world` holds as many cards as the game's, the cards it knows where they are,
// and all the cards of the game, each once.
void ExpectConsistent(const GameState& world, const GameState& game, const SeatKnowledge& k) {
  std::vector<int32_t> worldCards, gameCards;
  auto place = [&](const Cards& w, const Cards& g, const Cards& known) {
    EXPECT_EQ(w.Count(), g.Count());
    EXPECT_TRUE(Includes(Indices(w.cardslist, false), Indices(known.cardslist, true)));
    for (const Card& card : w.cardslist)
      worldCards.push_back(card.cardindex);
    for (const Card& card : g.cardslist)
      gameCards.push_back(card.cardindex);
  };
  const CardsOnField& wf = world.cardsonfield;
  const CardsOnField& gf = game.cardsonfield;
  const CardsOnField& kf = k.state.cardsonfield;
  place(wf.deck, gf.deck, kf.deck);
  place(wf.beatoff, gf.beatoff, kf.beatoff);
  for (size_t hand = 0; hand < gf.cardshandlist.size(); ++hand)
    place(wf.cardshandlist[hand], gf.cardshandlist[hand], kf.cardshandlist[hand]);
  for (size_t line = 0; line < gf.fieldlist.size(); ++line)
    place(wf.fieldlist[line], gf.fieldlist[line], kf.fieldlist[line]);
  std::sort(worldCards.begin(), worldCards.end());
  std::sort(gameCards.begin(), gameCards.end());
  EXPECT_EQ(worldCards, gameCards);
}

struct Case {
  const char* name;
  int32_t players;
  bool reverce;
  uint64_t seed;
};

TEST(SeatKnowledgeTest, TakenAndDiscardedCardsStayKnownAndDealtWorldsKeepThem) {
  const Case cases[] = {
      {"2 players, throw-in", 2, false, 11},
      {"4 players, transfer", 4, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreController core;
    test::DealBotGame(core, c.players, c.reverce, c.seed);
    // The last seat thinks, so the game keeps what the seats have seen; seat 0 is the one asked.
    core.logic.botlevels.assign(static_cast<size_t>(c.players), BotLevel::Normal);
    core.logic.botlevels.back() = BotLevel::Strong;
    core.logic.strongbudget = {4, std::chrono::hours(1)};
    core.serverController.ServerSendBegin();
    RepeatedPositions positions;
    std::mt19937_64 random(c.seed);
    const GameState& state = core.gameState;
    int32_t takesSeen = 0, discardsSeen = 0;
    std::vector<int32_t> tableAtEnd;
    int32_t taker = -1;
    for (int32_t step = 0; step < 10000 && state.gameTurn.gameFinishStatus.finishgame == 0;
         ++step) {
      const SeatKnowledge knowledge = KnowledgeOf(state, 0, core.logic.cardsseen);
      // Just after a round's end: the table lies where the seat knows it does.
      if (!tableAtEnd.empty()) {
        const Cards& place = taker >= 0 ? knowledge.state.cardsonfield.cardshandlist[taker]
                                        : knowledge.state.cardsonfield.beatoff;
        EXPECT_TRUE(Includes(Indices(place.cardslist, true), tableAtEnd));
        (taker >= 0 ? takesSeen : discardsSeen)++;
        tableAtEnd.clear();
      }
      ExpectConsistent(strong::DealWorld(knowledge, random), state, knowledge);
      if (state.gameTurn.gameturnevent == GameTurnEvent::endcircle) {
        taker = -1;
        for (const Player& player : state.players.playerslist) {
          if (player.datagamescore.turntype == PlayerTurnType::Cover &&
              player.datagamescore.turnevent == PlayerTurnEvent::Trick &&
              player.dataplayer.playerindex != 0) {
            taker = player.dataplayer.playerindex;
          }
        }
        for (const Cards& line : state.cardsonfield.fieldlist) {
          for (const Card& card : line.cardslist)
            tableAtEnd.push_back(card.cardindex);
        }
        std::sort(tableAtEnd.begin(), tableAtEnd.end());
        if (taker < 0 &&
            state.players.playerslist[0].datagamescore.turntype == PlayerTurnType::Cover &&
            state.players.playerslist[0].datagamescore.turnevent == PlayerTurnEvent::Trick) {
          tableAtEnd.clear(); // seat 0 took: its own hand, seen anyway
        }
      }
      turn::PlayBotGame(
          core, positions, 0, [] {}, 1);
    }
    EXPECT_GT(takesSeen, 0);
    EXPECT_GT(discardsSeen, 0);
  }
}

} // namespace
} // namespace durak
