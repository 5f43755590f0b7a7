/*
 * Drives the clock and wakes waiters when their time comes. The stepping calls choose a new time
 * and pass it to RunFrame, which updates the clients, wakes what is due from the heap, then the
 * end-of-frame list, and lets the clients finish. Each waiter stores its own slot in the heap or
 * the list, so every move of an entry must write that slot back. Waiters are taken off the
 * schedule before they are woken, which lets them schedule themselves again from inside the call.
 */
#include "platform/loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace durak {

Loop::~Loop() {
  // Routines may outlive us in their owners; make sure their frames never reach back here.
  for (const Timed& t : heap_)
    t.waiter->heapIndex = LoopWaiter::kNotScheduled;
  for (LoopWaiter* w : end_) {
    if (w) w->endIndex = LoopWaiter::kNotScheduled;
  }
}

void Loop::Step(double dt) {
  if (inFrame_) return;
  // Written as a negation so that NaN becomes 0 too.
  if (!(dt > 0)) dt = 0;
  RunFrame(time_ + dt, dt);
}

void Loop::RunFor(double seconds, double dt) {
  if (inFrame_) return;
  if (!(dt > 0)) dt = seconds;
  // Steps of 0.04 over 0.1 seconds run as 0.04, 0.04 and 0.02. The tolerance keeps a rounding
  // remainder from adding a tiny extra frame.
  for (double remaining = seconds; remaining > kTimeTolerance;) {
    const double step = std::min(dt, remaining);
    Step(step);
    remaining -= step;
  }
}

bool Loop::RunUntil(const std::function<bool()>& done, double limitSeconds, double dt) {
  if (done()) return true;
  if (inFrame_) return false;
  if (!(dt > 0)) dt = 1.0 / 60;
  for (double remaining = limitSeconds; remaining > kTimeTolerance;) {
    const double step = std::min(dt, remaining);
    Step(step);
    remaining -= step;
    if (done()) return true;
  }
  return false;
}

bool Loop::StepToNextEvent() {
  if (inFrame_ || Idle()) return false;
  double target = time_;
  // An end-of-frame waiter, or a deadline within the tolerance, needs no time to pass, so the
  // target stays at the present and dt is 0.
  if (endLive_ == 0 && heap_[0].due > time_ + kTimeTolerance) target = heap_[0].due;
  if (!std::isfinite(target)) return false;
  RunFrame(target, target - time_);
  return true;
}

void Loop::RequestFrameIn(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  wantedAt_ = std::min(wantedAt_, time_ + seconds);
}

double Loop::NextFrameIn() const {
  if (endLive_ > 0) return 0;
  double at = wantedAt_;
  if (!heap_.empty()) at = std::min(at, heap_[0].due);
  return at <= time_ + kTimeTolerance ? 0 : at - time_;
}

void Loop::AddFrameClient(FrameClient& client) {
  clients_.push_back(&client);
}

void Loop::RemoveFrameClient(FrameClient& client) {
  std::erase(clients_, &client);
}

void Loop::RunFrame(double newTime, double dt) {
  inFrame_ = true;
  time_ = newTime;
  // Cleared before the clients run, so a request made during this frame counts for the next one.
  if (wantedAt_ <= time_ + kTimeTolerance) wantedAt_ = std::numeric_limits<double>::infinity();
  resumed_ = false;
  deltaTime_ = dt;
  appTime_ += dt;
  ++frameCount_;
  // Goes by index and reads the size each time, because an update may add a client and reallocate
  // the list.
  for (size_t i = 0; i < clients_.size(); ++i)
    clients_[i]->FrameUpdate();
  RunDue();
  if (!end_.empty()) RunEndOfFrame();
  for (size_t i = 0; i < clients_.size(); ++i)
    clients_[i]->FrameEnd();
  inFrame_ = false;
}

void Loop::RunDue() {
  // Waits scheduled from here on get a seq of at least `limit` and a deadline no earlier than
  // anything due now, so they sort after every waiter this frame owes a resume.
  const uint64_t limit = nextSeq_;
  const double now = time_ + kTimeTolerance;
  while (!heap_.empty()) {
    const Timed& top = heap_[0];
    if (top.due > now || top.seq >= limit) break;
    LoopWaiter* waiter = top.waiter;
    RemoveAt(0);
    resumed_ = true;
    waiter->Wake();
  }
}

void Loop::RunEndOfFrame() {
  // Only the entries present now are run; those appended by the calls lie past count. With a count
  // of 3, a new waiter in slot 3 moves to slot 0 after the erase and needs its endIndex rewritten.
  const size_t count = end_.size();
  for (size_t i = 0; i < count; ++i) {
    LoopWaiter* waiter = end_[i];
    if (!waiter) continue;
    end_[i] = nullptr;
    waiter->endIndex = LoopWaiter::kNotScheduled;
    --endLive_;
    resumed_ = true;
    waiter->Wake();
  }
  // Those that asked again while being resumed wait for the next frame's end.
  end_.erase(end_.begin(), end_.begin() + static_cast<std::ptrdiff_t>(count));
  for (size_t i = 0; i < end_.size(); ++i) {
    if (end_[i]) end_[i]->endIndex = static_cast<uint32_t>(i);
  }
}

void Loop::ScheduleAt(LoopWaiter& waiter, double due) {
  if (waiter.Scheduled()) Unschedule(waiter);
  // Never earlier than the present, which also keeps NaN out of the heap order.
  if (!(due >= time_ + kTimeTolerance)) due = time_ + kTimeTolerance;
  heap_.push_back({due, nextSeq_++, &waiter});
  waiter.heapIndex = static_cast<uint32_t>(heap_.size() - 1);
  SiftUp(heap_.size() - 1);
}

void Loop::ScheduleEndOfFrame(LoopWaiter& waiter) {
  if (waiter.Scheduled()) Unschedule(waiter);
  waiter.endIndex = static_cast<uint32_t>(end_.size());
  end_.push_back(&waiter);
  ++endLive_;
}

void Loop::Unschedule(LoopWaiter& waiter) {
  if (waiter.heapIndex != LoopWaiter::kNotScheduled) RemoveAt(waiter.heapIndex);
  if (waiter.endIndex != LoopWaiter::kNotScheduled) {
    // A null instead of an erase keeps the other waiters' slots right, also while RunEndOfFrame is
    // walking the list.
    end_[waiter.endIndex] = nullptr;
    waiter.endIndex = LoopWaiter::kNotScheduled;
    --endLive_;
  }
}

void Loop::Place(size_t index, const Timed& item) {
  heap_[index] = item;
  item.waiter->heapIndex = static_cast<uint32_t>(index);
}

void Loop::SiftUp(size_t index) {
  const Timed item = heap_[index];
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (!Before(item, heap_[parent])) break;
    Place(index, heap_[parent]);
    index = parent;
  }
  Place(index, item);
}

void Loop::SiftDown(size_t index) {
  const Timed item = heap_[index];
  const size_t size = heap_.size();
  for (;;) {
    size_t child = 2 * index + 1;
    if (child >= size) break;
    if (child + 1 < size && Before(heap_[child + 1], heap_[child])) ++child;
    if (!Before(heap_[child], item)) break;
    Place(index, heap_[child]);
    index = child;
  }
  Place(index, item);
}

void Loop::RemoveAt(size_t index) {
  heap_[index].waiter->heapIndex = LoopWaiter::kNotScheduled;
  const Timed last = heap_.back();
  heap_.pop_back();
  // The removed entry was the last one, so there is no hole to fill.
  if (index == heap_.size()) return;
  heap_[index] = last;
  // The entry that fills the hole may come from another branch, so it can belong above or below
  // this slot. Either sift ends in Place, which records its new index.
  if (index > 0 && Before(last, heap_[(index - 1) / 2])) {
    SiftUp(index);
  } else {
    SiftDown(index);
  }
}

} // namespace durak
