#include "platform/frame_loop.h"

#include <algorithm>

namespace durak {

namespace {

constexpr double kFrame = 1.0 / 60;
// A stall (a debugger, a suspended laptop) is one long frame, not a burst of catching up.
constexpr double kLongestStep = 0.25;

} // namespace

void StepFrame(Loop& loop, double sinceStart, double sincePrevious, double slept, bool input) {
  const double step = std::min(sincePrevious, slept + kLongestStep);
  // Step adds its dt to the app time, which is to land on the real clock.
  loop.SetAppTime(sinceStart - step);
  loop.Step(step);
  // What input and routines changed is followed by the components' next updates: a frame of no
  // time lets them catch up before the drawing, unless a real frame comes at once anyway.
  if ((input || loop.Resumed()) && loop.NextFrameIn() > 0) loop.Step(0);
}

void RunFrames(FrameHost& host, Loop& loop, Canvas& canvas) {
  const double start = host.Now();
  double previous = start;
  // How long the app chose to sleep before this frame: that much time is no stall.
  double slept = 0;
  for (;;) {
    bool input = false;
    if (!host.PumpEvents(canvas, input)) return;
    const double now = host.Now();
    StepFrame(loop, now - start, now - previous, slept, input);
    previous = now;
    host.Present(canvas);

    // Never faster than the display's rate: without vertical sync a plain sleep keeps the pace,
    // which a stream of pointer motion cannot cut short.
    double paced = 0;
    if (const double spent = host.Now() - now; !host.PacedByDisplay() && spent < kFrame) {
      paced = kFrame - spent;
      host.Sleep(paced);
    }
    // When nothing moves, until the next deadline or the next event.
    const double rest = loop.NextFrameIn() - paced;
    if (rest > 0) host.WaitForEvent(rest);
    slept = paced + std::max(rest, 0.0);
  }
}

} // namespace durak
