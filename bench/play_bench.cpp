// Whole all-bot games as `durak-sim play` plays them: with the turn steps alone (as `play` does by
// default) and through the real turn loop on the driven clock (`play --loop`). Games per second
// on one core, and the heap allocations of a game once the root is warmed up.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "flow/headless_table.h"
#include "model/bot_game.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"

namespace {
std::atomic<int64_t> allocations{0};
}

// The counting allocator is malloc underneath, and GCC cannot see that new and delete here pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace durak {
namespace {

struct Rules {
  int32_t seats, deckIndex;
  bool reverce;
};

void SetUp(CoreController& core, const Rules& rules) {
  core.SetRandom(std::make_unique<SeededRandom>(7));
  core.saveController.enabled = false;
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexgametype = GameType::Single;
  settings.indexmaxplayers = rules.seats - 2;
  settings.indexmaxcardsindeck = rules.deckIndex;
  settings.throwall = PlayerTurnCount::All;
  settings.reverce = rules.reverce;
}

void Report(benchmark::State& bench, int64_t allocationsBefore) {
  bench.SetItemsProcessed(bench.iterations());
  bench.counters["allocations/game"] =
      benchmark::Counter(static_cast<double>(allocations.load() - allocationsBefore) /
                         static_cast<double>(bench.iterations()));
}

// Plays a hundred games to warm up, then one per iteration, counting allocations from there.
template <class Play> void Measure(benchmark::State& bench, Play& play) {
  for (int warm = 0; warm < 100; ++warm)
    play();
  const int64_t before = allocations.load();
  for (auto _ : bench) {
    if (!play()) bench.SkipWithError("a game did not finish");
  }
  Report(bench, before);
}

void PlayDirect(benchmark::State& bench, Rules rules) {
  CoreController core;
  SetUp(core, rules);
  RepeatedPositions positions;
  auto play = [&] {
    setup::PrepareGame(core);
    setup::AllBots(core);
    core.serverController.ServerSendBegin();
    return turn::PlayBotGame(core, positions, 0, [] {});
  };
  Measure(bench, play);
}

void PlayLooped(benchmark::State& bench, Rules rules) {
  CoreController core;
  SetUp(core, rules);
  HeadlessTable table(core);
  auto play = [&] {
    table.StartGame(/*allBots=*/true);
    return table.RunToEnd();
  };
  Measure(bench, play);
}

constexpr Rules kTwoSeatsThrowIn{2, 2, false};
constexpr Rules kFourSeatsTransfer{4, 2, true};
constexpr Rules kSixSeats52Transfer{6, 6, true};

BENCHMARK_CAPTURE(PlayDirect, TwoSeatsThrowIn, kTwoSeatsThrowIn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayDirect, FourSeatsTransfer, kFourSeatsTransfer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayDirect, SixSeats52Transfer, kSixSeats52Transfer)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayLooped, TwoSeatsThrowIn, kTwoSeatsThrowIn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayLooped, FourSeatsTransfer, kFourSeatsTransfer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace durak
