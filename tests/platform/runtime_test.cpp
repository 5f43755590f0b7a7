// The frame loop and routines: when waits resume, and that stopping a routine in any situation
// destroys its frame exactly once (run under ASan to see the "once").

#include "platform/delayed_call.h"
#include "platform/loop.h"
#include "platform/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace durak {
namespace {

using ::testing::ElementsAre;

// Counts routine frames made and destroyed through a local that lives in the frame.
struct Lives {
  int made = 0;
  int gone = 0;
  int alive() const { return made - gone; }
};
struct Guard {
  explicit Guard(Lives& l) : lives(l) { ++lives.made; }
  Guard(const Guard&) = delete;
  ~Guard() { ++lives.gone; }
  Lives& lives;
};

struct Resume {
  std::string id;
  double time;
};

Routine RecordAfter(Loop& loop, double seconds, std::string id, std::vector<Resume>& out) {
  co_await Wait(seconds);
  out.push_back({id, loop.Time()});
}

Routine Forever(Lives& lives, double seconds) {
  Guard guard(lives);
  for (;;)
    co_await Wait(seconds);
}

TEST(LoopTest, WaitsResumeInTheFirstFrameAtOrAfterTheirDeadline) {
  struct Case {
    const char* how;
    double dt; // 0: StepToNextEvent
    std::vector<Resume> expected;
  };
  const Case cases[] = {
      {"fine steps", 0.05, {{"a", 0.1}, {"d", 0.1}, {"c", 0.2}, {"b", 0.3}}},
      // Several deadlines fall in one frame: earliest first, ties in the order of scheduling.
      {"coarse steps", 0.25, {{"a", 0.25}, {"d", 0.25}, {"c", 0.25}, {"b", 0.5}}},
      {"next event", 0, {{"a", 0.1}, {"d", 0.1}, {"c", 0.2}, {"b", 0.3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Loop loop;
    std::vector<Resume> resumes;
    RoutineOwner owner(loop);
    owner.StartRoutine(RecordAfter(loop, 0.1, "a", resumes));
    owner.StartRoutine(RecordAfter(loop, 0.3, "b", resumes));
    owner.StartRoutine(RecordAfter(loop, 0.2, "c", resumes));
    owner.StartRoutine(RecordAfter(loop, 0.1, "d", resumes));
    int frames = 0;
    while (!loop.Idle() && frames < 100) {
      if (c.dt > 0) {
        loop.Step(c.dt);
      } else {
        EXPECT_TRUE(loop.StepToNextEvent());
      }
      ++frames;
    }
    ASSERT_EQ(resumes.size(), c.expected.size());
    for (size_t i = 0; i < resumes.size(); ++i) {
      EXPECT_EQ(resumes[i].id, c.expected[i].id);
      EXPECT_NEAR(resumes[i].time, c.expected[i].time, 1e-9);
    }
    if (c.dt == 0) {
      EXPECT_EQ(frames, 3); // one frame per distinct deadline
      EXPECT_FALSE(loop.StepToNextEvent());
    }
  }
}

Routine EveryFrame(Loop& loop, std::vector<int64_t>& frames) {
  for (;;) {
    co_await NextStep();
    frames.push_back(loop.FrameCount());
  }
}

Routine EveryFrameEnd(Loop& loop, std::vector<std::string>& log) {
  for (;;) {
    co_await EndOfFrame();
    log.push_back("end " + std::to_string(loop.FrameCount()));
  }
}

Routine DueEveryFrame(Loop& loop, std::vector<std::string>& log) {
  for (;;) {
    co_await Wait(0);
    log.push_back("due " + std::to_string(loop.FrameCount()));
  }
}

TEST(LoopTest, NextStepAndEndOfFrameResumeOncePerFrame) {
  Loop loop;
  std::vector<int64_t> frames;
  RoutineOwner owner(loop);
  owner.StartRoutine(EveryFrame(loop, frames));
  loop.Step(0.1);
  loop.Step(0);
  loop.Step(0.1);
  EXPECT_THAT(frames, ElementsAre(1, 2, 3));

  Loop other;
  std::vector<std::string> log;
  RoutineOwner phases(other);
  // Started between frames: the end is the next frame's end, after that frame's due routines.
  phases.StartRoutine(EveryFrameEnd(other, log));
  phases.StartRoutine(DueEveryFrame(other, log));
  other.Step(0.1);
  other.Step(0.1);
  EXPECT_THAT(log, ElementsAre("due 1", "end 1", "due 2", "end 2"));
}

TEST(LoopTest, StepToNextEventPrefersTheNextFrameOverAJump) {
  Loop loop;
  Lives lives;
  std::vector<int64_t> frames;
  std::vector<Resume> resumes;
  RoutineOwner owner(loop);
  owner.StartRoutine(RecordAfter(loop, 0.5, "timed", resumes));
  EXPECT_TRUE(loop.StepToNextEvent());
  EXPECT_DOUBLE_EQ(loop.Time(), 0.5);
  EXPECT_DOUBLE_EQ(loop.DeltaTime(), 0.5);
  EXPECT_EQ(resumes.size(), 1u);

  // A routine polling every frame must not let a timeout elsewhere fire early.
  owner.StartRoutine(RecordAfter(loop, 30, "timeout", resumes));
  owner.StartRoutine("poll", EveryFrame(loop, frames));
  EXPECT_TRUE(loop.StepToNextEvent());
  EXPECT_DOUBLE_EQ(loop.DeltaTime(), 0);
  EXPECT_EQ(frames.size(), 1u);
  owner.StopRoutine("poll");
  EXPECT_TRUE(loop.StepToNextEvent());
  EXPECT_DOUBLE_EQ(loop.Time(), 30.5);
  EXPECT_TRUE(loop.Idle());

  // Nothing will ever be due: no frame, no jump to infinity.
  owner.StartRoutine(Forever(lives, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(loop.Idle());
  EXPECT_FALSE(loop.StepToNextEvent());
  EXPECT_DOUBLE_EQ(loop.Time(), 30.5);
}

TEST(LoopTest, RunForAndRunUntil) {
  Loop loop;
  loop.RunFor(0.5, 0.2); // 0.2, 0.2, then a shortened 0.1
  EXPECT_EQ(loop.FrameCount(), 3);
  EXPECT_DOUBLE_EQ(loop.Time(), 0.5);
  EXPECT_DOUBLE_EQ(loop.DeltaTime(), 0.1);
  EXPECT_DOUBLE_EQ(loop.AppTime(), 0.5);

  std::vector<Resume> resumes;
  RoutineOwner owner(loop);
  owner.StartRoutine(RecordAfter(loop, 1.0, "x", resumes));
  EXPECT_TRUE(loop.RunUntil([&] { return !resumes.empty(); }, 5.0, 0.1));
  EXPECT_NEAR(loop.Time(), 1.5, 1e-9);

  const int64_t framesBefore = loop.FrameCount();
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 0.35, 0.1));
  EXPECT_NEAR(loop.Time(), 1.85, 1e-9);
  EXPECT_EQ(loop.FrameCount() - framesBefore, 4);
  // Already true: not a single frame.
  EXPECT_TRUE(loop.RunUntil([] { return true; }, 1.0));
  EXPECT_EQ(loop.FrameCount() - framesBefore, 4);
}

Routine Named(Lives& lives, std::vector<std::string>& log, std::string id) {
  Guard guard(lives);
  co_await Wait(0.1);
  log.push_back(id);
}

TEST(RoutineTest, NamesReplaceAndStop) {
  Loop loop;
  Lives lives;
  std::vector<std::string> log;
  RoutineOwner owner(loop);
  owner.StartRoutine("turn", Named(lives, log, "first"));
  owner.StartRoutine("turn", Named(lives, log, "second"));
  EXPECT_EQ(lives.gone, 1); // the first was destroyed before the second began
  owner.StartRoutine(Named(lives, log, "unnamed"));
  EXPECT_TRUE(owner.IsRoutineRunning("turn"));
  EXPECT_FALSE(owner.IsRoutineRunning(""));
  EXPECT_EQ(owner.RoutineCount(), 2u);

  owner.StopRoutine("nothing");
  owner.StopRoutine("");
  EXPECT_EQ(owner.RoutineCount(), 2u);
  loop.RunFor(0.2);
  EXPECT_THAT(log, ElementsAre("second", "unnamed"));
  EXPECT_FALSE(owner.IsRoutineRunning("turn"));
  EXPECT_EQ(lives.alive(), 0);

  owner.StartRoutine("turn", Named(lives, log, "stopped"));
  owner.StopRoutine("turn");
  loop.RunFor(0.2);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_TRUE(loop.Idle());

  // A routine built but never started is freed by its handle, its body never run.
  { Routine unused = Named(lives, log, "never"); }
  EXPECT_EQ(lives.made, 4);
}

// Stops itself, in its first run (inside StartRoutine) or after being resumed by the loop.
Routine StopsItself(RoutineOwner& owner, Lives& lives, bool waitFirst, int& steps) {
  Guard guard(lives);
  if (waitFirst) co_await Wait(0.1);
  owner.StopRoutine("self");
  ++steps; // stopping takes effect at the next suspension
  co_await Wait(0.1);
  ++steps;
}

TEST(RoutineTest, ARoutineStoppingItselfEndsAtItsNextSuspension) {
  for (const bool waitFirst : {false, true}) {
    SCOPED_TRACE(waitFirst);
    Loop loop;
    Lives lives;
    int steps = 0;
    RoutineOwner owner(loop);
    owner.StartRoutine("self", StopsItself(owner, lives, waitFirst, steps));
    loop.RunFor(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(lives.gone, 1);
    EXPECT_FALSE(owner.IsRoutineRunning("self"));
    EXPECT_TRUE(loop.Idle());
  }
}

// Restarts its own name: the new one replaces it, the old one runs on only to its next wait.
Routine Restarts(RoutineOwner& owner, Lives& lives, int& generation, std::vector<int>& log) {
  Guard guard(lives);
  const int me = ++generation;
  co_await Wait(0.1);
  log.push_back(me);
  if (me == 1) owner.StartRoutine("r", Restarts(owner, lives, generation, log));
  log.push_back(me * 10);
  co_await Wait(0.1);
  log.push_back(me * 100);
}

TEST(RoutineTest, ARoutineStartingItsOwnNameIsReplaced) {
  Loop loop;
  Lives lives;
  int generation = 0;
  std::vector<int> log;
  RoutineOwner owner(loop);
  owner.StartRoutine("r", Restarts(owner, lives, generation, log));
  loop.Step(0.1);
  EXPECT_EQ(lives.alive(), 1);
  EXPECT_TRUE(owner.IsRoutineRunning("r"));
  loop.RunFor(0.5, 0.1);
  EXPECT_THAT(log, ElementsAre(1, 10, 2, 20, 200));
  EXPECT_EQ(lives.gone, 2);
}

struct Stopper {
  enum What { kOther, kAll, kOwner } what;
  RoutineOwner* owner;
  std::unique_ptr<RoutineOwner>* owned;
};

Routine StopsAfterAWait(Stopper stopper, Lives& lives, int& steps) {
  Guard guard(lives);
  co_await Wait(0.1);
  switch (stopper.what) {
  case Stopper::kOther:
    stopper.owner->StopRoutine("other");
    break;
  case Stopper::kAll:
    stopper.owner->StopAllRoutines();
    break;
  case Stopper::kOwner:
    stopper.owned->reset();
    break;
  }
  ++steps;
  co_await Wait(0.1);
  ++steps;
}

TEST(RoutineTest, StoppingFromInsideARoutine) {
  struct Case {
    Stopper::What what;
    int stopperSteps; // 2: it ran to its end
    int alive;        // frames left after the stop
  };
  const Case cases[] = {
      {Stopper::kOther, 2, 1}, // "another" survives
      {Stopper::kAll, 1, 0},
      {Stopper::kOwner, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop;
    Lives lives;
    int steps = 0;
    auto owner = std::make_unique<RoutineOwner>(loop);
    owner->StartRoutine("other", Forever(lives, 0.05));
    owner->StartRoutine("another", Forever(lives, 0.5));
    owner->StartRoutine("stopper", StopsAfterAWait({c.what, owner.get(), &owner}, lives, steps));
    loop.Step(0.1);
    EXPECT_EQ(lives.alive(), c.alive + (c.stopperSteps == 2 ? 1 : 0));
    loop.RunFor(0.3);
    EXPECT_EQ(steps, c.stopperSteps);
    EXPECT_EQ(lives.alive(), c.alive);
    if (owner) {
      EXPECT_EQ(owner->RoutineCount(), static_cast<size_t>(c.alive));
    }
  }
}

Routine StopsWhoStartedIt(RoutineOwner& owner, Lives& lives) {
  Guard guard(lives);
  owner.StopRoutine("outer");
  co_await Wait(0.1);
}

Routine StartsAStopper(RoutineOwner& owner, Lives& lives, int& steps) {
  Guard guard(lives);
  co_await Wait(0.1);
  // The inner routine stops this one while this one is still on the stack below it.
  owner.StartRoutine("inner", StopsWhoStartedIt(owner, lives));
  ++steps;
  co_await Wait(0.1);
  ++steps;
}

TEST(RoutineTest, ARoutineStoppedByOneItStartedEndsAtItsNextSuspension) {
  Loop loop;
  Lives lives;
  int steps = 0;
  RoutineOwner owner(loop);
  owner.StartRoutine("outer", StartsAStopper(owner, lives, steps));
  loop.RunFor(0.5, 0.1);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(lives.made, 2);
  EXPECT_EQ(lives.alive(), 0);
}

TEST(RoutineTest, DestroyingTheOwnerDestroysPendingRoutines) {
  Loop loop;
  Lives lives;
  auto owner = std::make_unique<RoutineOwner>(loop);
  owner->StartRoutine("a", Forever(lives, 0.5));
  owner->StartRoutine(Forever(lives, 0.1));
  EXPECT_EQ(loop.ScheduledCount(), 2u);
  owner.reset();
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_TRUE(loop.Idle());
  loop.RunFor(1);

  // The other way round: the loop goes first, the owner still holds suspended frames.
  auto early = std::make_unique<Loop>();
  RoutineOwner late(*early);
  late.StartRoutine(Forever(lives, 0.5));
  early.reset();
  late.StopAllRoutines();
  EXPECT_EQ(lives.alive(), 0);
}

Routine Immediate(std::vector<std::string>& log) {
  log.push_back("immediate");
  co_return;
}

Routine Child(Loop& loop, Lives& lives, std::vector<std::string>& log) {
  Guard guard(lives);
  log.push_back("child waits");
  co_await Wait(0.5);
  log.push_back("child done at " + std::to_string(loop.Time()).substr(0, 3));
}

Routine Parent(Loop& loop, Lives& lives, std::vector<std::string>& log) {
  Guard guard(lives);
  co_await Immediate(log);
  co_await Child(loop, lives, log);
  log.push_back("parent goes on");
  co_await Wait(0.1);
  log.push_back("parent done at " + std::to_string(loop.Time()).substr(0, 3));
}

TEST(RoutineTest, NestedRoutines) {
  Loop loop;
  Lives lives;
  std::vector<std::string> log;
  RoutineOwner owner(loop);
  owner.StartRoutine("parent", Parent(loop, lives, log));
  while (loop.StepToNextEvent()) {
  }
  EXPECT_THAT(log, ElementsAre("immediate", "child waits", "child done at 0.5", "parent goes on",
                               "parent done at 0.6"));
  EXPECT_EQ(lives.made, 2);
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_FALSE(owner.IsRoutineRunning("parent"));

  // Stopping the parent while the child waits frees both.
  log.clear();
  owner.StartRoutine("parent", Parent(loop, lives, log));
  EXPECT_EQ(lives.alive(), 2);
  owner.StopRoutine("parent");
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_TRUE(loop.Idle());
}

Routine Alternating(int waits, int& done) {
  for (int i = 0; i < waits; ++i)
    co_await Wait(i % 2 == 0 ? 0.5 : 0.1);
  ++done;
}

TEST(RoutineTest, AWholeGameOfWaitsByEvents) {
  Loop loop;
  int done = 0;
  RoutineOwner owner(loop);
  owner.StartRoutine(Alternating(60, done));
  int frames = 0;
  while (loop.StepToNextEvent())
    ++frames;
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(loop.Time(), 30 * 0.6, 1e-9);
}

// An owner with one delayed call that logs its moment, and a switch for refusing new work.
class Delayer : public RoutineOwner {
public:
  Delayer(Loop& loop, std::vector<Resume>& log) : RoutineOwner(loop), log_(log) {}
  void Log() { log_.push_back({"call", loop().Time()}); }
  DelayedCall<&Delayer::Log> call{*this};
  bool refusing = false;

protected:
  bool CanStartRoutines() const override { return !refusing; }

private:
  std::vector<Resume>& log_;
};

TEST(DelayedCallTest, RunsInTheScheduleOfWaitsAndStopsWithTheRoutines) {
  Loop loop;
  std::vector<Resume> log;
  auto owner = std::make_unique<Delayer>(loop, log);
  // Ties with routines' waits go in the order of scheduling, as between routines.
  owner->StartRoutine(RecordAfter(loop, 0.2, "a", log));
  owner->call.Start(0.2);
  owner->StartRoutine(RecordAfter(loop, 0.2, "b", log));
  while (loop.StepToNextEvent()) {
  }
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].id, "a");
  EXPECT_EQ(log[1].id, "call");
  EXPECT_EQ(log[2].id, "b");
  EXPECT_NEAR(log[1].time, 0.2, 1e-9);

  // Started again while pending, it moves; stopping the owner's routines stops it.
  log.clear();
  owner->call.Start(0.5);
  owner->call.Start(0.1);
  EXPECT_EQ(loop.ScheduledCount(), 1u);
  loop.RunFor(1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NEAR(log[0].time, 0.2 + 0.1, 1e-9);
  owner->call.Start(0.1);
  owner->StopAllRoutines();
  EXPECT_FALSE(owner->call.Pending());
  owner->refusing = true;
  owner->call.Start(0.1);
  EXPECT_TRUE(loop.Idle());

  // An owner that goes while its call is pending takes it off the schedule.
  owner->refusing = false;
  owner->call.Start(0.1);
  owner.reset();
  EXPECT_TRUE(loop.Idle());
  loop.RunFor(1);
  EXPECT_EQ(log.size(), 1u);
}

} // namespace
} // namespace durak
