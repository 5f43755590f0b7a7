/*
 * Follows one press from down through drag to up, using isTap to ignore moves that belong to no
 * accepted press. Listeners receive a pointer to the single resultatTurn, which the next event
 * overwrites, so they must copy what they want to keep.
 */
#include "table/tap_controller.h"

namespace durak {

namespace {

bool Same(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return d.x * d.x + d.y * d.y < 1e-10f;
}

} // namespace

void TapController::OnEnable() {
  if (typeTaken_) return;
  // The type is taken on the first enabling only; changing it later has no effect on the record.
  typeTaken_ = true;
  resultatTurn.type = type;
}

void TapController::OnSurfaceDown(const PointerData& data) {
  // A press on a control (pass, take, a badge) is the control's, even over the hand's band.
  if (!tapActive || data.pressTarget) {
    onCompletedEvent.Raise(nullptr);
    return;
  }
  const Vec2 pointer = data.pixelPosition;
  offsetdelta = {};
  isTap = true;
  resultatTurn.tappos = pointer * (1 / scalefactor);
  firsttap = {pointer.x, pointer.y, 0};
  resultatTurn.phase = Phase::Began;
  onCompletedEvent.Raise(&resultatTurn);
}

void TapController::OnSurfaceDrag(const PointerData& data) {
  if (!tapActive || !isTap) {
    onCompletedEvent.Raise(nullptr);
    return;
  }
  const Vec2 pointer = data.pixelPosition;
  // The tracked point starts where the finger first touched and follows its movement.
  if (!Same(pointer, firsttap.xy()) && Same(offsetdelta.xy(), {})) {
    // Touch at x 100, first move to 110: the offset is -10 and the point stays at 100. A move to
    // 130 then gives 120, so the point does not jump at the start.
    offsetdelta = firsttap - Vec3{pointer.x, pointer.y, 0};
  }
  Vec2 tappos = pointer + offsetdelta.xy();
  const Vec2 gap = tappos - pointer;
  // After a first move of over 100 pixels the point snaps to the finger, and tracking restarts
  // from there.
  if (gap.x * gap.x + gap.y * gap.y > kOffsetReset * kOffsetReset) {
    firsttap = {pointer.x, pointer.y, 0};
    tappos = pointer;
    offsetdelta = {};
  }
  resultatTurn.tappos = tappos * (1 / scalefactor);
  resultatTurn.phase = Phase::Moved;
  onCompletedEvent.Raise(&resultatTurn);
}

void TapController::OnSurfaceUp(const PointerData& data) {
  if (!tapActive || !isTap) {
    onCompletedEvent.Raise(nullptr);
    return;
  }
  // The release reports the finger itself, without the drag's offset.
  resultatTurn.tappos = data.pixelPosition * (1 / scalefactor);
  resultatTurn.phase = Phase::Ended;
  onCompletedEvent.Raise(&resultatTurn);
  // Cleared after the event, so listeners still see the press in progress.
  isTap = false;
}

} // namespace durak
