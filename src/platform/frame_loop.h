#pragma once
// The app's main loop, drawing only when something changed. A frame runs when input arrives, when
// the loop wants one (a routine is due, a tween is moving, a component asked: Loop::NextFrameIn),
// and otherwise the app sleeps until the next event or deadline, so an idle menu or a table
// waiting for the person costs nothing. While something moves, frames come at the display's rate.
//
// The host is the window: its clock, its events, its drawing. Tests give it a clock of their own.

#include "platform/canvas.h"
#include "platform/loop.h"

namespace durak {

class FrameHost {
public:
  virtual ~FrameHost() = default;
  // Seconds of a steady clock.
  virtual double Now() = 0;
  // Handles every waiting event; false once the app is to end. `any` tells whether one came.
  virtual bool PumpEvents(Canvas& canvas, bool& any) = 0;
  // Returns once an event is waiting or `seconds` have passed; infinity waits for an event.
  virtual void WaitForEvent(double seconds) = 0;
  virtual void Sleep(double seconds) = 0;
  // Draws and shows the frame.
  virtual void Present(Canvas& canvas) = 0;
  // Whether Present waits for the display (vertical sync), which then sets the pace.
  virtual bool PacedByDisplay() const = 0;
};

// The steps of one frame, on the desktop and in the browser alike: the loop steps by the time
// since the previous frame, `sincePrevious` (a stall, beyond what the app chose to wait, `slept`,
// counts as one short step), so that the app time lands on `sinceStart`; then, when input or a
// resumed routine changed something, a step of no time lets the components catch up before the
// drawing.
void StepFrame(Loop& loop, double sinceStart, double sincePrevious, double slept, bool input);

// Frames of the real clock (Loop::Step with the time since the previous frame, the app time from
// the same clock), until PumpEvents says to end.
void RunFrames(FrameHost& host, Loop& loop, Canvas& canvas);

} // namespace durak
