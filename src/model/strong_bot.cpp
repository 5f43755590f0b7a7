/*
 * Picks a move by playing every open choice to the end in randomly dealt worlds and comparing the
 * summed results. ChooseMove drives it: Fill completes the seat's knowledge into a world, Choices
 * lists the moves, Apply makes one, the bots finish the game and Result scores the end. One
 * CoreController serves all playouts, so its gameState is overwritten with the world before each
 * of them.
 */
#include "model/strong_bot.h"

#include <algorithm>
#include <vector>

#include "model/bot_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"

namespace durak::strong {

namespace {

// What the game's end is worth to `seat`: not being the fool above all, then going out early.
double Result(const GameState& end, int32_t seat) {
  // The fool gets 0 and a game without a fool 0.5. Otherwise the place in the out order costs a
  // little: with three seats out, the first gets 1.0, the second 0.9875, and a seat not in the
  // list 0.9625. The result stays above 0.95, so going out late still beats a draw.
  const GameTurn& turn = end.gameTurn;
  if (turn.playerinfoolindex == seat) return 0;
  if (turn.playerinfoolindex < 0) return 0.5;
  const auto& order = turn.gameHistory.outindexorder;
  const auto place = std::find(order.begin(), order.end(), seat) - order.begin();
  return 1.0 - 0.05 * static_cast<double>(place) / static_cast<double>(order.size() + 1);
}

void Apply(CoreController& core, const Decision& decision) {
  Player* player = core.playersController.GetCurrentlyTurnPlayer();
  switch (decision.kind) {
  case Decision::Kind::Card:
    turn::PlayCardMove(core, *player, decision.move);
    break;
  case Decision::Kind::Pass:
    turn::Pass(core);
    break;
  case Decision::Kind::Take:
    turn::Take(core);
    break;
  }
  turn::SetTurn(core);
  core.serverController.ServerSendTurn();
}

// The choices open to the seat on move; they depend only on what the seat sees.
std::vector<Decision> Choices(const CoreController& core, const Player& player) {
  std::vector<Decision> choices;
  for (const turn::CardMove& move : turn::CardMoves(core, player)) {
    choices.push_back({Decision::Kind::Card, move});
  }
  // An empty throw line offers no Pass, because turn::Pass would then play a card instead of
  // passing.
  if (player.datagamescore.turntype == PlayerTurnType::Throw &&
      !core.cardsController.GetThrowline().Empty()) {
    choices.push_back({Decision::Kind::Pass, {}});
  }
  if (player.datagamescore.turntype == PlayerTurnType::Cover) {
    choices.push_back({Decision::Kind::Take, {}});
  }
  return choices;
}

// Fills the blanks of `world`, a copy of the knowledge's state, from `pool`.
void Fill(const SeatKnowledge& knowledge, std::mt19937_64& random, std::vector<Card>& pool,
          GameState& world) {
  pool = knowledge.unknown;
  std::shuffle(pool.begin(), pool.end(), random);
  world = knowledge.state;
  size_t next = 0;
  // `next` runs on across all the lists, so each pool card is dealt at most once; blanks left when
  // the pool runs out stay blank.
  auto fill = [&](std::vector<Card>& cards) {
    for (Card& card : cards) {
      if (card.IsBlank() && next < pool.size()) card = pool[next++];
    }
  };
  CardsOnField& field = world.cardsonfield;
  for (Cards& hand : field.cardshandlist)
    hand.cardslist.Rewrite(fill);
  field.deck.cardslist.Rewrite(fill);
  field.beatoff.cardslist.Rewrite(fill);
  // The hidden second trump is the deck's last card, so this must follow the filling of the deck.
  if (knowledge.secondtrumphidden && !field.deck.Empty())
    field.secondtrump = field.deck.cardslist.back();
  // The world plays on with a bot at every seat and keeps nothing.
  world.gameSettings.indexgametype = GameType::Single;
  for (Player& player : world.players.playerslist)
    player.dataplayer.playertype = PlayerType::CPU;
}

} // namespace

GameState DealWorld(const SeatKnowledge& knowledge, std::mt19937_64& random) {
  std::vector<Card> pool;
  GameState world;
  Fill(knowledge, random, pool, world);
  return world;
}

Decision ChooseMove(const SeatKnowledge& knowledge, std::mt19937_64& random, const Budget& budget) {
  const auto started = std::chrono::steady_clock::now();
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(random()));
  core.saveController.enabled = false;
  core.flagslocal.guiready = true;
  core.logic.ActiveLogic();
  RepeatedPositions positions;
  std::vector<Card> pool;
  GameState world;

  // The first world is dealt before the loop because Choices needs a state to work on; simulation
  // 0 then reuses it.
  Fill(knowledge, random, pool, world);
  core.gameState = world;
  const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
  if (!onMove) return {};
  const std::vector<Decision> choices = Choices(core, *onMove);
  if (choices.empty()) return {};
  if (choices.size() == 1) return choices.front();

  std::vector<double> total(choices.size(), 0.0);
  for (int32_t sim = 0; sim < budget.simulations; ++sim) {
    if (sim > 0) {
      // The cap is tested only between worlds, so every choice has the same number of results and
      // the sums rank like means.
      if (std::chrono::steady_clock::now() - started > budget.cap) break;
      Fill(knowledge, random, pool, world);
    }
    for (size_t c = 0; c < choices.size(); ++c) {
      core.gameState = world;
      positions.Clear();
      Apply(core, choices[c]);
      // An unfinished world (a person left in it, or endless) counts as a draw.
      const bool ended = turn::PlayBotGame(
          core, positions, knowledge.seat, [] {}, 10000);
      total[c] += ended ? Result(core.gameState, knowledge.seat) : 0.5;
    }
  }
  // On equal totals the earliest choice wins.
  return choices[static_cast<size_t>(std::max_element(total.begin(), total.end()) - total.begin())];
}

} // namespace durak::strong
