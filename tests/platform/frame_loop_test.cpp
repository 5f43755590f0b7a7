// The app's frame loop on a clock of the test's own: an idle app draws nothing, and a wait that
// ends, a routine that moves something every frame, a component that asks for frames and input
// all bring frames, at their moment and at the display's rate.

#include "platform/canvas.h"
#include "platform/component.h"
#include "platform/frame_loop.h"
#include "platform/routine.h"
#include "platform/scripted_host.h"

#include <gtest/gtest.h>

#include <utility>

namespace durak {
namespace {

using platform_testing::ScriptedHost;

// A routine that waits, one that moves something every frame for a while, and a spinner's kind
// of update that asks for frames.
class Busy : public Component {
public:
  Routine WaitThenNote(double seconds) {
    co_await Wait(seconds);
    resumedAt = loop().Time();
    value = 1;
  }
  Routine Move(double seconds) {
    for (double elapsed = 0; elapsed < seconds; elapsed += loop().DeltaTime())
      co_await NextStep();
  }
  double resumedAt = -1;
  // What a routine changes and what an update shows of it.
  int value = 0;
  int shown = 0;
  bool spinning = false;
  double askIn = -1;

protected:
  void Update() override {
    shown = value;
    if (spinning) loop().RequestFrame();
    if (askIn >= 0) loop().RequestFrameIn(std::exchange(askIn, -1));
  }
};

struct Rig {
  Loop loop;
  Canvas canvas{loop};
  Busy& busy = canvas.AddChild("busy").AddComponent<Busy>();
};

TEST(FrameLoopTest, AnIdleAppDrawsOnceAndWaitsForInput) {
  Rig rig;
  ScriptedHost host(30, {{10, nullptr}, {20, nullptr}});
  RunFrames(host, rig.loop, rig.canvas);
  // The first frame, then one for each input.
  EXPECT_EQ(host.PresentsBetween(0, 1), 1u);
  EXPECT_EQ(host.PresentsBetween(1, 10), 0u);
  EXPECT_EQ(host.PresentsBetween(10, 11), 1u);
  EXPECT_EQ(host.PresentsBetween(11, 20), 0u);
  EXPECT_EQ(host.PresentsBetween(20, 30), 1u);
}

TEST(FrameLoopTest, WaitsMovementAndRequestsBringFramesAtTheirMoment) {
  Rig rig;
  rig.busy.StartRoutine(rig.busy.WaitThenNote(5));
  ScriptedHost host(12);
  std::vector<int> drawn;
  host.onPresent = [&](Canvas&) { drawn.push_back(rig.busy.shown); };
  rig.loop.Step(0);
  RunFrames(host, rig.loop, rig.canvas);
  // The wait ends on time, in a frame of its own, though the app slept all along.
  EXPECT_NEAR(rig.busy.resumedAt, 5, 1e-6);
  EXPECT_EQ(host.PresentsBetween(0.1, 4.99), 0u);
  EXPECT_EQ(host.PresentsBetween(4.99, 5.1), 1u);
  EXPECT_EQ(host.PresentsBetween(5.1, 12), 0u);
  // That one frame shows what the routine changed, as the update that follows it shows it.
  EXPECT_EQ(drawn, (std::vector<int>{0, 1}));

  // Something moving every frame for two seconds: the display's rate, then quiet again.
  Rig moving;
  moving.busy.StartRoutine(moving.busy.Move(2));
  ScriptedHost movingHost(6);
  RunFrames(movingHost, moving.loop, moving.canvas);
  EXPECT_NEAR(static_cast<double>(movingHost.PresentsBetween(0, 2)), 120, 3);
  EXPECT_LE(movingHost.PresentsBetween(2.1, 6), 1u);

  // An update asking for frames keeps them coming; one asking for a moment gets that frame.
  Rig asking;
  asking.busy.spinning = true;
  ScriptedHost spinningHost(1);
  RunFrames(spinningHost, asking.loop, asking.canvas);
  EXPECT_NEAR(static_cast<double>(spinningHost.presents.size()), 60, 2);
  asking.busy.spinning = false;
  asking.busy.askIn = 3;
  ScriptedHost laterHost(10);
  RunFrames(laterHost, asking.loop, asking.canvas);
  EXPECT_EQ(laterHost.PresentsBetween(0.1, 2.9), 0u);
  EXPECT_EQ(laterHost.PresentsBetween(2.9, 3.1), 1u);
  EXPECT_EQ(laterHost.PresentsBetween(3.1, 10), 0u);
}

} // namespace
} // namespace durak
