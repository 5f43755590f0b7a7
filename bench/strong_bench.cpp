// Think time of the strong bot per move, on one core: seeded games with one strong seat against
// normal bots, every strong move timed from its view to its card. Reports the 50th and 99th
// percentile and the longest move, in milliseconds.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/bot_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/turn_steps.h"

namespace durak {
namespace {

// Plays one game in `core` with seat 0 strong; adds the think time of each of its moves, timed
// from the dispatch that hands it the move to the next one.
void PlayTimedGame(CoreController& core, RepeatedPositions& positions,
                   std::vector<double>& millis) {
  setup::PrepareGame(core);
  setup::AllBots(core);
  core.serverController.ServerSendBegin();
  bool timing = false;
  std::chrono::steady_clock::time_point started;
  turn::PlayBotGame(core, positions, 0, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (timing) millis.push_back(std::chrono::duration<double, std::milli>(now - started).count());
    timing = false;
    const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
    if (core.gameState.gameTurn.gameturnevent == GameTurnEvent::turnplayers && onMove &&
        core.logic.LevelOf(*onMove) == BotLevel::Strong) {
      timing = true;
      started = now;
    }
  });
}

void BM_StrongThink(benchmark::State& bench) {
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(20261225));
  core.saveController.enabled = false;
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexgametype = GameType::Single;
  settings.indexmaxplayers = static_cast<int32_t>(bench.range(0)) - 2;
  settings.indexmaxcardsindeck = 2; // 36 cards
  settings.reverce = bench.range(1) != 0;
  core.logic.botlevels = {BotLevel::Strong};
  RepeatedPositions positions;
  std::vector<double> millis;
  for (auto _ : bench) {
    PlayTimedGame(core, positions, millis);
  }
  std::sort(millis.begin(), millis.end());
  auto at = [&millis](double q) {
    return millis.empty() ? 0.0 : millis[static_cast<size_t>(q * (millis.size() - 1))];
  };
  bench.counters["moves"] = static_cast<double>(millis.size());
  bench.counters["p50_ms"] = at(0.50);
  bench.counters["p99_ms"] = at(0.99);
  bench.counters["max_ms"] = at(1.0);
}
// 2 players with throw-in; 4 players with transfer.
BENCHMARK(BM_StrongThink)
    ->Args({2, 0})
    ->Args({4, 1})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace durak
