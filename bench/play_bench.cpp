// Whole all-bot games through the real turn loop on the driven clock, as `durak-sim play` plays
// them: games per second on one core.

#include <benchmark/benchmark.h>

#include "flow/headless_table.h"
#include "model/core_controller.h"
#include "model/enums.h"

namespace durak {
namespace {

void PlayGames(benchmark::State& bench, int32_t seats, bool reverce) {
  CoreController core;
  core.SetRandom(std::make_unique<SeededRandom>(7));
  core.saveController.enabled = false;
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexgametype = GameType::Single;
  settings.indexmaxplayers = seats - 2;
  settings.indexmaxcardsindeck = 2; // 36 cards
  settings.throwall = PlayerTurnCount::All;
  settings.reverce = reverce;
  HeadlessTable table(core);
  for (auto _ : bench) {
    table.StartGame(/*allBots=*/true);
    if (!table.RunToEnd()) bench.SkipWithError("a game did not finish");
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_PlayTwoSeatsThrowIn(benchmark::State& bench) {
  PlayGames(bench, 2, false);
}
void BM_PlayFourSeatsTransfer(benchmark::State& bench) {
  PlayGames(bench, 4, true);
}

BENCHMARK(BM_PlayTwoSeatsThrowIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFourSeatsTransfer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace durak
