// The runtime's hot paths as the simulator drives them: routines that wait and resume, frames
// reached by StepToNextEvent, and frames in which nothing is due.

#include "platform/canvas.h"
#include "platform/loop.h"
#include "platform/routine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace durak {
namespace {

Routine WaitOnce(int64_t& resumed) {
  co_await Wait(0.5);
  ++resumed;
}

// Start, one timed wait, resume, finish: the lifetime of a short game step.
void BM_RoutineStartWaitResume(benchmark::State& state) {
  Loop loop;
  RoutineOwner owner(loop);
  int64_t resumed = 0;
  for (auto _ : state) {
    owner.StartRoutine("step", WaitOnce(resumed));
    loop.StepToNextEvent();
  }
  benchmark::DoNotOptimize(resumed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoutineStartWaitResume);

Routine Alternate(int64_t& resumed) {
  for (;;) {
    co_await Wait(0.5);
    ++resumed;
    co_await Wait(0.1);
    ++resumed;
  }
}

// One StepToNextEvent cycle: jump to a deadline, resume, wait again. With several games on the
// loop, started a little apart so that each cycle resumes one of them from a fuller heap.
void BM_StepToNextEventCycle(benchmark::State& state) {
  Loop loop;
  RoutineOwner owner(loop);
  int64_t resumed = 0;
  for (int64_t i = 0; i < state.range(0); ++i) {
    owner.StartRoutine(Alternate(resumed));
    loop.Step(0.001);
  }
  resumed = 0;
  for (auto _ : state)
    loop.StepToNextEvent();
  benchmark::DoNotOptimize(resumed);
  state.SetItemsProcessed(resumed);
}
BENCHMARK(BM_StepToNextEventCycle)->Arg(1)->Arg(64);

Routine Game(int waits, int64_t& done) {
  for (int i = 0; i < waits; ++i)
    co_await Wait(i % 2 == 0 ? 0.5 : 0.1);
  ++done;
}

// A whole game's worth of waits on its own loop, as a simulator worker plays it.
void BM_GameOfSixtyWaits(benchmark::State& state) {
  int64_t done = 0;
  for (auto _ : state) {
    Loop loop;
    RoutineOwner owner(loop);
    owner.StartRoutine("game", Game(60, done));
    while (loop.StepToNextEvent()) {
    }
  }
  benchmark::DoNotOptimize(done);
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_GameOfSixtyWaits);

class Idle : public Component {};

// A frame with nothing due over a small screen: 8 panels of 8 elements, one component each.
void BM_StepNothingDue(benchmark::State& state) {
  Loop loop;
  Canvas canvas(loop);
  for (int p = 0; p < 8; ++p) {
    Element& panel = canvas.AddChild(std::to_string(p));
    for (int e = 0; e < 8; ++e)
      panel.AddChild(std::to_string(e)).AddComponent<Idle>();
  }
  for (auto _ : state)
    loop.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepNothingDue);

void BM_StepEmptyLoop(benchmark::State& state) {
  Loop loop;
  for (auto _ : state)
    loop.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepEmptyLoop);

} // namespace
} // namespace durak
