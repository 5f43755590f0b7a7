/*
 * Starts, names and stops coroutines for an owner and recycles their frames. StartRoutine takes
 * the handle out of the Routine, links its promise into the owner's list and resumes it; from then
 * on the list leads to the frame. A started routine leaves the list when its body finishes or when
 * it is stopped, and both paths unlink it before destroying it, because the links live inside the
 * frame.
 */
#include "platform/routine.h"

#include "platform/delayed_call.h"

#include <array>
#include <new>

namespace durak {

namespace {

// Freed frames by size class, each list linked through the frames' first word.
class FramePool {
public:
  static constexpr size_t kGrain = 64;
  static constexpr size_t kClasses = 16; // frames up to 1 KiB are kept

  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
    for (void* frame : free_) {
      while (frame) {
        void* next = *static_cast<void**>(frame);
        ::operator delete(frame);
        frame = next;
      }
    }
  }

  // Rounds up to whole grains: 1 to 64 bytes give class 1, 65 bytes give class 2.
  static size_t Class(size_t size) { return (size + kGrain - 1) / kGrain; }

  void* Take(size_t size) {
    const size_t c = Class(size);
    if (c >= kClasses) return ::operator new(size);
    if (void* frame = free_[c]) {
      free_[c] = *static_cast<void**>(frame);
      return frame;
    }
    // Allocates the full size of the class, so the frame can later serve a larger request of the
    // same class: 100 bytes get 128.
    return ::operator new(c* kGrain);
  }

  // The size must be the one passed to Take, since it alone selects the list. The link overwrites
  // the frame's first word, so the frame's contents must be dead by now.
  void Give(void* frame, size_t size) noexcept {
    const size_t c = Class(size);
    if (c >= kClasses) {
      ::operator delete(frame);
      return;
    }
    *static_cast<void**>(frame) = free_[c];
    free_[c] = frame;
  }

private:
  std::array<void*, kClasses> free_{};
};

thread_local FramePool framePool;

} // namespace

void* RoutinePromise::operator new(std::size_t size) {
  return framePool.Take(size);
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept {
  framePool.Give(frame, size);
}

// A nested routine hands control straight to the one awaiting it and leaves its frame alone: the
// parent's child_ owns it and Awaiter::await_resume destroys it. A root has no such owner, so it
// unlinks and destroys itself here. Its owner_ is already null if it was stopped while running.
std::coroutine_handle<>
RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle handle) const noexcept {
  RoutinePromise& promise = handle.promise();
  if (promise.continuation_) return promise.continuation_;
  promise.running_ = false;
  if (promise.owner_) promise.owner_->Unlink(promise);
  handle.destroy();
  return std::noop_coroutine();
}

RoutineOwner::~RoutineOwner() {
  StopAllRoutines();
}

// When the start is refused, the Routine parameter still owns the frame and destroys it unrun.
void RoutineOwner::StartRoutine(std::string_view name, Routine routine) {
  if (!routine || !loop_ || !CanStartRoutines()) return;
  if (!name.empty()) StopRoutine(name);
  Routine::Handle handle = routine.Release();
  RoutinePromise& promise = handle.promise();
  promise.loop_ = loop_;
  promise.name_.assign(name);
  Link(promise);
  // Set before resuming, so that a body stopping itself is only marked cancelled. The promise must
  // not be touched after resume(), which may have run the body to its end and freed the frame.
  promise.running_ = true;
  handle.resume();
}

void RoutineOwner::StopRoutine(std::string_view name) {
  if (name.empty()) return;
  for (RoutinePromise* r = first_; r; r = r->next_) {
    if (r->name_ == name) {
      Stop(*r);
      return;
    }
  }
}

void RoutineOwner::StopAllRoutines() {
  // One at a time from the front: destroying a frame runs its locals' destructors, which may
  // start or stop routines here.
  while (first_)
    Stop(*first_);
  for (DelayedCallBase* call = calls_; call; call = call->next_)
    call->Stop();
}

bool RoutineOwner::IsRoutineRunning(std::string_view name) const {
  if (name.empty()) return false;
  for (const RoutinePromise* r = first_; r; r = r->next_) {
    if (r->name_ == name) return true;
  }
  return false;
}

size_t RoutineOwner::RoutineCount() const {
  size_t count = 0;
  for (const RoutinePromise* r = first_; r; r = r->next_)
    ++count;
  return count;
}

void RoutineOwner::Link(RoutinePromise& routine) {
  routine.owner_ = this;
  routine.prev_ = last_;
  routine.next_ = nullptr;
  (last_ ? last_->next_ : first_) = &routine;
  last_ = &routine;
}

void RoutineOwner::Unlink(RoutinePromise& routine) {
  (routine.prev_ ? routine.prev_->next_ : first_) = routine.next_;
  (routine.next_ ? routine.next_->prev_ : last_) = routine.prev_;
  routine.prev_ = routine.next_ = nullptr;
  routine.owner_ = nullptr;
}

// Unlinking comes first so that destructors run by destroy() no longer find this routine in the
// list.
void RoutineOwner::Stop(RoutinePromise& routine) {
  Unlink(routine);
  if (routine.running_) {
    // Its frame is executing below us on the stack; it ends at its next suspension.
    routine.cancelled_ = true;
    return;
  }
  Routine::Handle::from_promise(routine).destroy();
}

} // namespace durak
