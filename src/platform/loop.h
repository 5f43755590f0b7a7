#pragma once
// The frame loop: one thread, a clock that tests drive, and the schedule of suspended routines.
//
// A frame of dt seconds: the clock advances by dt, element trees update their active components
// (tree order), routines whose wait is due resume (earliest deadline first, ties in the order
// they were scheduled), end-of-frame routines resume, element trees carry out the frame's
// deferred destructions. A routine that waits again while being resumed never runs twice in one
// frame.

#include "platform/coroutine.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace durak {

// What the loop wakes when its moment comes: a suspended coroutine, or a plain call (`wake`).
// Routines embed one in their promise, delayed calls are one; the loop only points at it while it
// is scheduled, and its holder takes it off the schedule when it goes.
struct LoopWaiter {
  static constexpr uint32_t kNotScheduled = UINT32_MAX;

  std::coroutine_handle<> handle;
  void (*wake)(LoopWaiter&) = nullptr;
  uint32_t heapIndex = kNotScheduled;
  uint32_t endIndex = kNotScheduled;

  bool Scheduled() const { return heapIndex != kNotScheduled || endIndex != kNotScheduled; }
  void Wake() {
    if (wake) {
      wake(*this);
    } else {
      handle.resume();
    }
  }
};

// Takes part in every frame; the element trees are the clients.
class FrameClient {
public:
  virtual void FrameUpdate() = 0;
  virtual void FrameEnd() = 0;

protected:
  ~FrameClient() = default;
};

// Must outlive the routine owners and canvases made on it.
class Loop {
public:
  // Deadlines this close to the clock count as reached, so that waits of tenths land on the
  // frame people expect after summing dt steps.
  static constexpr double kTimeTolerance = 1e-9;

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop();

  double Time() const { return time_; }
  double DeltaTime() const { return deltaTime_; }
  // Advances with Step like Time(); the app overrides it from a wall clock.
  double AppTime() const { return appTime_; }
  void SetAppTime(double seconds) { appTime_ = seconds; }
  int64_t FrameCount() const { return frameCount_; }
  // True while a frame is being run; Step and the Run calls do nothing then.
  bool InFrame() const { return inFrame_; }

  // One frame of dt seconds (negative counts as 0).
  void Step(double dt);
  // Steps of dt until `seconds` have passed; the last step is shortened to land exactly.
  void RunFor(double seconds, double dt = 1.0 / 60);
  // Steps of dt until done() is true (checked before the first step and after each); false if
  // limitSeconds passed first.
  bool RunUntil(const std::function<bool()>& done, double limitSeconds, double dt = 1.0 / 60);
  // One frame at the next moment something is due: a frame of dt 0 when a routine waits for the
  // next frame or its end, otherwise a jump straight to the earliest deadline. False, with no
  // frame run, when nothing is scheduled (or only an endless wait).
  bool StepToNextEvent();
  bool Idle() const { return heap_.empty() && endLive_ == 0; }

  // Frames on demand. The app runs a frame only when one is wanted and otherwise sleeps until
  // input comes or the next moment below. Routines need nothing: their waits are known here. A
  // component whose picture changes every frame without a routine asks for the next frame in
  // each of its updates; one that watches the clock asks for the moment it next has work.
  void RequestFrame() { RequestFrameIn(0); }
  void RequestFrameIn(double seconds);
  // Seconds of this clock until the next frame is wanted: 0 while a routine waits for the next
  // frame or its end, or when a frame was asked for; otherwise up to the earliest deadline or
  // asked-for moment; infinity when nothing waits at all.
  double NextFrameIn() const;
  // Whether the last frame resumed a routine: what it changed is followed by the components'
  // next updates.
  bool Resumed() const { return resumed_; }
  size_t ScheduledCount() const { return heap_.size() + endLive_; }

  void AddFrameClient(FrameClient& client);
  void RemoveFrameClient(FrameClient& client);

  // For awaitables. A waiter is in at most one place; scheduling it again moves it.
  void ScheduleAt(LoopWaiter& waiter, double due);
  // At Time() + seconds; negative counts as 0.
  void ScheduleIn(LoopWaiter& waiter, double seconds) {
    ScheduleAt(waiter, time_ + (seconds > 0 ? seconds : 0));
  }
  void ScheduleEndOfFrame(LoopWaiter& waiter);
  void Unschedule(LoopWaiter& waiter);

private:
  struct Timed {
    double due;
    uint64_t seq;
    LoopWaiter* waiter;
  };
  static bool Before(const Timed& x, const Timed& y) {
    return x.due < y.due || (x.due == y.due && x.seq < y.seq);
  }

  void RunFrame(double newTime, double dt);
  void RunDue();
  void RunEndOfFrame();
  void Place(size_t index, const Timed& item);
  void SiftUp(size_t index);
  void SiftDown(size_t index);
  void RemoveAt(size_t index);

  double time_ = 0;
  double deltaTime_ = 0;
  double appTime_ = 0;
  int64_t frameCount_ = 0;
  bool inFrame_ = false;
  bool resumed_ = false;
  // The earliest moment a frame was asked for; a frame at or after it clears it.
  double wantedAt_ = std::numeric_limits<double>::infinity();
  uint64_t nextSeq_ = 0;
  // Binary min-heap on (due, seq); each waiter knows its slot so cancelling is O(log n).
  std::vector<Timed> heap_;
  // End-of-frame waiters in the order they asked; cancelled ones leave a null until the frame end.
  std::vector<LoopWaiter*> end_;
  size_t endLive_ = 0;
  std::vector<FrameClient*> clients_;
};

} // namespace durak
