// Validating one posted turn: the server's cost per move of an online game.

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

#include "games/referee.h"
#include "games/server_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"

namespace durak::games {
namespace {

// The post of the device on move, from its view: its last card move, or Take/Pass, then the
// turn moves on. Nothing at a round step, which is the server's.
std::optional<GameState> HonestPost(const GameState& view) {
  CoreController core;
  core.gameState = view;
  core.logic.ActiveLogic();
  Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
  if (!onMove || view.gameTurn.gameturnevent != GameTurnEvent::turnplayers) return std::nullopt;
  const std::vector<turn::CardMove> moves = turn::CardMoves(core, *onMove);
  if (!moves.empty()) {
    turn::PlayCardMove(core, *onMove, moves.back());
  } else if (onMove->datagamescore.turntype == PlayerTurnType::Cover) {
    turn::Take(core);
  } else {
    turn::Pass(core);
  }
  turn::SetTurn(core);
  return core.gameState;
}

// A 4-seat transfer game ten turns in. An honest post is found among the steps open to the
// poster; a dishonest one (a changed deck) is compared against every one of them.
void JudgeOnePostedTurn(benchmark::State& bench, bool honest) {
  GameState made;
  made.gameSettings.indexgametype = GameType::Net;
  made.gameSettings.indexmaxplayers = 2;
  made.gameSettings.indextimerstarted = 2;
  made.gameSettings.reverce = true;
  made.players.AddNew();
  auto game = ServerGame::Make("b", made, "1", 0.0);
  for (int32_t seat = 1; seat < 4; ++seat)
    game->Join(Player{}, std::to_string(seat + 1), 0.0);
  double now = 0;
  auto poster = [&game] {
    const GameState& stored = game->State();
    return stored.players.playerslist[stored.gameTurn.playerturnindex].netdatalogin.netindex;
  };
  for (int32_t step = 0; step < 9; ++step) {
    if (std::optional<GameState> post = HonestPost(game->ViewFor(poster()))) {
      game->PostTurn(poster(), *post, now);
    } else {
      game->Tick(now += 1); // the server's round step
    }
  }
  while (game->State().gameTurn.gameturnevent != GameTurnEvent::turnplayers)
    game->Tick(now += 1);
  const GameState stored = game->State();
  const std::string by = poster();
  GameState posted = *HonestPost(game->ViewFor(by));
  if (!honest)
    posted.cardsonfield.deck.cardslist.Reorder(
        [](std::vector<Card>& deck) { std::swap(deck[0], deck[1]); });
  const RepeatedPositions positions;
  for (auto _ : bench) {
    Referee referee(stored, positions);
    Ruling ruling = referee.Judge(by, posted, game->Hidden());
    if (ruling.Accepted() != honest) bench.SkipWithError(ruling.reason.c_str());
    benchmark::DoNotOptimize(ruling);
  }
}
void BM_JudgeHonestPost(benchmark::State& bench) {
  JudgeOnePostedTurn(bench, true);
}
void BM_JudgeRefusedPost(benchmark::State& bench) {
  JudgeOnePostedTurn(bench, false);
}
BENCHMARK(BM_JudgeHonestPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JudgeRefusedPost)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace durak::games
