#pragma once
// A phone-sized canvas on a driven clock for the screens' tests. Frames are 1/64 s: a binary
// fraction, so summed frame times stay exact.

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/input.h"
#include "platform/loop.h"

#include <gtest/gtest.h>

#include <functional>

namespace durak {

class ScreensTest : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 64;

  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  // The clock time done() first held, or -1 if it did not within the limit.
  double TimeWhen(const std::function<bool()>& done, double limit = 20) {
    return loop.RunUntil(done, limit, kFrame) ? loop.Time() : -1;
  }
  void Tap(const Element& element) { InputSystem::Of(canvas).Tap(element); }
  void Tap(Vec2 point) { InputSystem::Of(canvas).Tap(point); }

  Loop loop;
  Canvas canvas{loop};
};

} // namespace durak
