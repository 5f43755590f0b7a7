#pragma once
// Routines: delayed game work written as C++20 coroutines.
//
//   Routine ActionRoseTurn() { co_await Wait(speedrobotturn); ... }
//   owner.StartRoutine("ActionRoseTurn", ActionRoseTurn());
//
// A routine belongs to the RoutineOwner that started it and dies with it. Stopping is always
// safe: a routine that is not running is destroyed on the spot; one that is running (it stopped
// itself, or something it called did) goes on to its next suspension and is destroyed there
// instead of suspending.

#include "platform/loop.h"

#include "platform/coroutine.h"
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace durak {

class DelayedCallBase;
class RoutineOwner;
class RoutinePromise;

// The return type of a routine. Lazy: the body first runs when the routine is started or awaited.
class [[nodiscard]] Routine {
public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }

  class Awaiter;
  // `co_await Other();` runs Other inside this routine, which goes on when Other returns.
  Awaiter operator co_await() && noexcept;

private:
  friend class RoutinePromise;
  friend class RoutineOwner;
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

  Handle handle_;
};

class RoutinePromise : public LoopWaiter {
public:
  class FinalAwaiter {
  public:
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
  };

  // Frames come from a per-thread pool: a turn loop starts routines turn after turn, and the
  // frames of one body all have the same size.
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;

  RoutinePromise() = default;
  RoutinePromise(const RoutinePromise&) = delete;
  RoutinePromise& operator=(const RoutinePromise&) = delete;
  ~RoutinePromise() {
    if (Scheduled()) loop_->Unschedule(*this);
    if (child_) child_.destroy();
  }

  Routine get_return_object() noexcept {
    handle = Routine::Handle::from_promise(*this);
    return Routine(Routine::Handle::from_promise(*this));
  }
  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  [[noreturn]] void unhandled_exception() const noexcept { std::terminate(); }

  // For awaitables.
  Loop& loop() const { return *loop_; }
  // First thing in await_suspend. True when the routine had been stopped while running: it is
  // destroyed now, and the awaitable (which lived in it) must return at once.
  bool Suspend() noexcept {
    RoutinePromise* root = root_;
    root->running_ = false;
    if (!root->cancelled_) return false;
    Routine::Handle::from_promise(*root).destroy();
    return true;
  }
  // First thing in await_resume.
  void Resume() noexcept { root_->running_ = true; }

private:
  friend class RoutineOwner;
  friend class Routine::Awaiter;

  Loop* loop_ = nullptr;
  // The routine its owner started; itself unless this one was awaited by another routine.
  RoutinePromise* root_ = this;
  std::coroutine_handle<> continuation_; // the awaiting routine, when nested
  Routine::Handle child_;                // the nested routine being awaited; this frame owns it

  // Kept on the root only.
  RoutineOwner* owner_ = nullptr; // null once stopped
  RoutinePromise* prev_ = nullptr;
  RoutinePromise* next_ = nullptr;
  std::string name_;
  bool running_ = false; // resumed and not yet suspended again
  bool cancelled_ = false;
};

class Routine::Awaiter {
public:
  explicit Awaiter(Handle child) : child_(child) {}
  Awaiter(Awaiter&& other) noexcept
      : child_(std::exchange(other.child_, {})), parent_(other.parent_) {}
  Awaiter& operator=(Awaiter&&) = delete;
  ~Awaiter() {
    if (child_) child_.destroy();
  }

  bool await_ready() const noexcept { return !child_; }
  std::coroutine_handle<> await_suspend(Handle handle) noexcept {
    RoutinePromise& parent = handle.promise();
    RoutinePromise& child = child_.promise();
    child.loop_ = parent.loop_;
    child.root_ = parent.root_;
    child.continuation_ = handle;
    // Owned by the parent's promise rather than a temporary, so destroying any frame of the
    // chain destroys what it awaits exactly once.
    parent.child_ = std::exchange(child_, {});
    parent_ = &parent;
    return parent.child_;
  }
  void await_resume() noexcept {
    if (parent_) std::exchange(parent_->child_, {}).destroy();
  }

private:
  Handle child_;
  RoutinePromise* parent_ = nullptr;
};

inline Routine::Awaiter Routine::operator co_await() && noexcept {
  return Awaiter(Release());
}

class WaitAwaiter {
public:
  explicit WaitAwaiter(double seconds) : seconds_(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) noexcept {
    RoutinePromise& promise = handle.promise();
    if (promise.Suspend()) return;
    promise_ = &promise;
    promise.loop().ScheduleIn(promise, seconds_);
  }
  void await_resume() const noexcept { promise_->Resume(); }

private:
  double seconds_;
  RoutinePromise* promise_ = nullptr;
};

class EndOfFrameAwaiter {
public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) noexcept {
    RoutinePromise& promise = handle.promise();
    if (promise.Suspend()) return;
    promise_ = &promise;
    promise.loop().ScheduleEndOfFrame(promise);
  }
  void await_resume() const noexcept { promise_->Resume(); }

private:
  RoutinePromise* promise_ = nullptr;
};

// Resumes in the first frame whose Time() is at least now + seconds, and never in this frame.
inline WaitAwaiter Wait(double seconds) {
  return WaitAwaiter(seconds);
}
// Resumes in the next frame, after that frame's updates.
inline WaitAwaiter NextStep() {
  return WaitAwaiter(0);
}
// Resumes at the end of this frame, after its updates and due routines; outside a frame, or
// when asked again while at the end, at the end of the next one.
inline EndOfFrameAwaiter EndOfFrame() {
  return {};
}

class RoutineOwner {
public:
  explicit RoutineOwner(Loop& loop) : loop_(&loop) {}
  RoutineOwner(const RoutineOwner&) = delete;
  RoutineOwner& operator=(const RoutineOwner&) = delete;
  virtual ~RoutineOwner();

  Loop& loop() const { return *loop_; }

  // Runs the routine up to its first suspension before returning. A name that is running already
  // is stopped first; an empty name is unnamed (never found by name). Does nothing when the
  // owner refuses new routines (see CanStartRoutines).
  void StartRoutine(std::string_view name, Routine routine);
  void StartRoutine(Routine routine) { StartRoutine({}, std::move(routine)); }
  void StopRoutine(std::string_view name);
  // The routines and the delayed calls.
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;
  size_t RoutineCount() const;

protected:
  // For owners that learn their loop after construction (components).
  RoutineOwner() = default;
  void AttachLoop(Loop& loop) { loop_ = &loop; }
  virtual bool CanStartRoutines() const { return true; }

private:
  friend class RoutinePromise::FinalAwaiter;
  friend class DelayedCallBase;
  void Link(RoutinePromise& routine);
  void Unlink(RoutinePromise& routine);
  void Stop(RoutinePromise& routine);

  Loop* loop_ = nullptr;
  RoutinePromise* first_ = nullptr;
  RoutinePromise* last_ = nullptr;
  DelayedCallBase* calls_ = nullptr; // its delayed calls (platform/delayed_call.h)
};

} // namespace durak
