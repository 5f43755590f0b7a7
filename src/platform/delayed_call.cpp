/*
 * Links each call into its owner's list for as long as it lives, and schedules it on the owner's
 * loop as a waiter whose wake function runs the stored call.
 */
#include "platform/delayed_call.h"

namespace durak {

DelayedCallBase::DelayedCallBase(RoutineOwner& owner, void (*call)(RoutineOwner&))
    : owner_(owner), call_(call), next_(owner.calls_) {
  owner.calls_ = this;
  wake = [](LoopWaiter& waiter) {
    auto& self = static_cast<DelayedCallBase&>(waiter);
    self.call_(self.owner_);
  };
}

DelayedCallBase::~DelayedCallBase() {
  // Comes first, so the loop is not left pointing at a destroyed waiter.
  Stop();
  for (DelayedCallBase** at = &owner_.calls_; *at; at = &(*at)->next_) {
    if (*at == this) {
      *at = next_;
      break;
    }
  }
}

void DelayedCallBase::Start(double seconds) {
  if (!owner_.loop_ || !owner_.CanStartRoutines()) return;
  owner_.loop_->ScheduleIn(*this, seconds);
}

void DelayedCallBase::Stop() {
  if (Scheduled()) owner_.loop_->Unschedule(*this);
}

} // namespace durak
