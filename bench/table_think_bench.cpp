// Frame times on the app's table while strong bots think: a 4-player game on 36 cards, every seat
// a strong bot, run headless for 20 seconds at 60 frames a second. Each frame's wall time is
// taken, and the main thread's CPU time in it; the frames during which a strong move was under
// way (its search, then its delay) are reported apart (50th and 99th percentile and the longest, in
// milliseconds), beside the number of strong moves played.

#include "flow/game_controller.h"
#include "headless_table_screen.h"
#include "model/enums.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace durak {
namespace {

// The CPU time of the calling thread, in milliseconds: a frame's own work, without the time the
// machine's other work took the core away.
double ThreadMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_TableFramesWhileStrongBotsThink(benchmark::State& bench) {
  std::vector<double> thinking, other, thinkingCpu;
  int64_t strongMoves = 0;
  for (auto _ : bench) {
    HeadlessTableScreen screen(3, 4);
    CoreController* core = screen.core.get();
    TableScreen& table = *screen.table;
    Loop& loop = screen.loop;
    core->gameState.gameSettings.reverce = true;
    core->saveController.BotLevelSave(BotLevel::Strong);
    screen.Start();
    // The person's seat plays too, so that the bots think one move after another.
    core->gameState.players.playerslist[0].dataplayer.playertype = PlayerType::CPU;
    core->logic.botlevels.assign(4, BotLevel::Strong);
    const double dt = 1.0 / 60;
    int32_t lastTurn = -1;
    // Frames at the display's pace, so the searches take the share of a frame they would.
    for (int32_t frame = 0; frame < 60 * 20; ++frame) {
      if (core->gameState.gameTurn.gameFinishStatus.finishgame > 0) break;
      const bool searching = table.game->IsRoutineRunning("ActionStrongTurn");
      const auto started = std::chrono::steady_clock::now();
      const double cpuStarted = ThreadMillis();
      loop.Step(dt);
      if (searching) thinkingCpu.push_back(ThreadMillis() - cpuStarted);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count();
      (searching ? thinking : other).push_back(ms);
      std::this_thread::sleep_until(started + std::chrono::microseconds(16667));
      if (searching && core->gameState.gameTurn.gameturnindex != lastTurn) {
        lastTurn = core->gameState.gameTurn.gameturnindex;
        ++strongMoves;
      }
    }
  }
  bench.counters["strong_moves"] = static_cast<double>(strongMoves);
  bench.counters["thinking_frames"] = static_cast<double>(thinking.size());
  bench.counters["thinking_p50_ms"] = Percentile(thinking, 0.5);
  bench.counters["thinking_p99_ms"] = Percentile(thinking, 0.99);
  bench.counters["thinking_max_ms"] =
      thinking.empty() ? 0 : *std::max_element(thinking.begin(), thinking.end());
  bench.counters["thinking_cpu_p99_ms"] = Percentile(thinkingCpu, 0.99);
  bench.counters["thinking_cpu_max_ms"] =
      thinkingCpu.empty() ? 0 : *std::max_element(thinkingCpu.begin(), thinkingCpu.end());
  bench.counters["other_p99_ms"] = Percentile(other, 0.99);
}
BENCHMARK(BM_TableFramesWhileStrongBotsThink)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace durak
