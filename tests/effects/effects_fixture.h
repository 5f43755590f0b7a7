#pragma once
// A canvas on a driven clock for the effects' tests. Frames are 1/8 s by default: binary
// fractions keep the summed frame times exact, so "at 1 second" means exactly that.

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/loop.h"

#include <gtest/gtest.h>

#include <functional>

namespace durak {

class EffectsTest : public ::testing::Test {
protected:
  static constexpr double kFrame = 0.125;

  // Frames of kFrame until `seconds` more have passed.
  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  // Frames of kFrame until done() holds; the clock time it first held (or -1).
  double TimeWhen(const std::function<bool()>& done, double limit = 20) {
    return loop.RunUntil(done, limit, kFrame) ? loop.Time() : -1;
  }

  Loop loop;
  Canvas canvas{loop};
};

} // namespace durak
