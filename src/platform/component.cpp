/*
 * Works out whether a component is active and calls OnEnable or OnDisable on each change, keeping
 * the canvas's walked_ count in step.
 */
#include "platform/component.h"

#include "platform/canvas.h"

namespace durak {

Canvas& Component::canvas() const {
  return element_->canvas();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (element_) SyncActive();
}

bool Component::WantsActive() const {
  return enabled_ && awoken_ && !destroying_ && element_ && element_->activeInHierarchy_;
}

bool Component::CanStartRoutines() const {
  return WantsActive();
}

void Component::SyncActive() {
  const bool wants = WantsActive();
  if (wants == active_) return;
  const bool walked = Walked();
  // State and count are settled before the hook, so a SetEnabled call inside it compares against
  // the new state.
  active_ = wants;
  CountWalked(walked);
  if (wants) {
    OnEnable();
    return;
  }
  OnDisable();
  // OnDisable may have brought it straight back; then its routines are wanted again.
  if (!active_) StopAllRoutines();
}

void Component::CountWalked(bool walkedBefore) {
  const bool walked = Walked();
  if (walked == walkedBefore) return;
  size_t& count = element_->canvas().walked_;
  count = walked ? count + 1 : count - 1;
}

} // namespace durak
