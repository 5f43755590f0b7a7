// The tweens on the driven clock: when they start, where they end, and how a new start, an
// inactive element or a deactivation changes that.

#include "effects/tweens.h"

#include "effects_fixture.h"
#include "platform/image.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

namespace durak {
namespace {

// The mover is active from the start and AutoAnime is left alone, so in most tests a move begins
// with an explicit call.
class MoveTest : public EffectsTest {
protected:
  Element& e = canvas.AddChild("mover");
  AnimeMoveGUI& move = e.AddComponent<AnimeMoveGUI>();
};

TEST_F(MoveTest, ReachesTheTargetAtItsDurationAndNotBefore) {
  move.WaitBefore = 0.5f;
  move.Timer = 1;
  move.From = {0, 0, 0};
  move.To = {100, 0, 0};
  move.RunAnime();
  EXPECT_EQ(e.anchoredPosition, (Vec2{0, 0}));

  // The physics step and the delay come first, then the move; it lands exactly on the target
  // WaitBefore + Timer after the start (its first step falls in the frame the delay ends).
  Run(0.5);
  EXPECT_EQ(e.anchoredPosition.x, 0);
  const double arrival = 0.5 + 1;
  float last = 0;
  // Stops one frame before the arrival: the last pass brings the clock to 1.375 s and the frame
  // after the loop to 1.5. The small margin keeps rounding from adding a pass.
  while (loop.Time() + kFrame < arrival - 1e-9) {
    Run(kFrame);
    // Compared with the frame before, so a move that paused or stepped back would fail as well as
    // one that arrived early.
    EXPECT_GT(e.anchoredPosition.x, last) << "at " << loop.Time();
    EXPECT_LT(e.anchoredPosition.x, 100) << "at " << loop.Time();
    last = e.anchoredPosition.x;
  }
  Run(kFrame);
  EXPECT_DOUBLE_EQ(loop.Time(), arrival);
  EXPECT_EQ(e.anchoredPosition, (Vec2{100, 0}));
  // The routine must have ended by itself in the arrival frame.
  EXPECT_FALSE(move.IsRoutineRunning("Anime"));
}

TEST_F(MoveTest, ZeroTimerJumpsAfterThePhysicsStepAndTheDelay) {
  e.anchoredPosition = {5, 5};
  move.WaitBefore = 0.25f;
  move.From = {10, 10, 0};
  move.To = {50, 60, 0};
  move.RunAnime();
  // RunAnime puts the element at From at once, so it does not wait out the delay at its old place.
  EXPECT_EQ(e.anchoredPosition, (Vec2{10, 10}));
  // The physics step takes the first frame and the 0.25 s delay follows it. At 0.25 s the element
  // is therefore still at From, and the jump comes in the frame that ends at 0.375 s.
  Run(kFrame + 0.125);
  EXPECT_EQ(e.anchoredPosition, (Vec2{10, 10}));
  Run(kFrame);
  EXPECT_EQ(e.anchoredPosition, (Vec2{50, 60}));
}

TEST_F(MoveTest, FromCurrentPositionRisesByToAndActivationClearsToCurrent) {
  e.SetActive(false);
  e.anchoredPosition = {30, 40};
  move.FromCurentPosition = true;
  move.ToCurentPosition = true;
  move.AutoAnime = true;
  move.Timer = 0.5f;
  move.To = {0, 100, 0};
  e.SetActive(true);
  // Activation with AutoAnime clears this flag. Had it stayed set, the move would have ended at
  // the starting point.
  EXPECT_FALSE(move.ToCurentPosition);
  Run(2);
  // With FromCurentPosition, To is an offset: 40 + 100 = 140.
  EXPECT_EQ(e.anchoredPosition, (Vec2{30, 140}));
}

TEST_F(MoveTest, ToCurrentPositionReturnsToWhereItWas) {
  e.anchoredPosition = {70, 80};
  // The target is where the element stands when the move starts. It has to be read before the
  // element is put at From, or it would return to From.
  move.ToCurentPosition = true;
  move.From = {0, 0, 0};
  move.Timer = 0.5f;
  move.RunAnime();
  EXPECT_EQ(e.anchoredPosition, (Vec2{0, 0}));
  Run(2);
  EXPECT_EQ(e.anchoredPosition, (Vec2{70, 80}));
}

TEST_F(MoveTest, ContinueMoveIgnoresTheOtherStartSettings) {
  e.anchoredPosition = {20, 0};
  // This flag outranks the others: the move starts from the present place and To is an absolute
  // position. Were FromCurentPosition obeyed, x would end at 20 + 40 = 60.
  move.continuemove = true;
  move.FromCurentPosition = true;
  move.From = {-500, -500, 0};
  move.To = {40, 0, 0};
  move.Timer = 1;
  move.RunAnime();
  EXPECT_EQ(e.anchoredPosition, (Vec2{20, 0}));
  Run(0.75);
  EXPECT_GT(e.anchoredPosition.x, 20);
  Run(2);
  EXPECT_EQ(e.anchoredPosition, (Vec2{40, 0}));
}

TEST_F(MoveTest, RunAnimeToOnAnInactiveElementStoresTheTargetOnly) {
  e.anchoredPosition = {1, 2};
  e.SetActive(false);
  move.RunAnimeTo({300, 400, 0});
  EXPECT_EQ(move.To, (Vec3{300, 400, 0}));
  // Nothing is queued for later. The stored target is used only if a move is started again once
  // the element is active.
  EXPECT_EQ(move.RoutineCount(), 0u);
  Run(1);
  EXPECT_EQ(e.anchoredPosition, (Vec2{1, 2}));
}

TEST_F(MoveTest, TheLatestStartWins) {
  move.Timer = 1;
  move.RunAnimeTo({100, 0, 0});
  Run(0.5);
  // From here To counts as an offset, so {0, 50, 0} means 50 up from wherever the first move had
  // got to.
  move.FromCurentPosition = true;
  move.RunAnimeTo({0, 50, 0});
  // Read before another frame runs, so this is the exact starting point of the second move. If the
  // first were still running, x would go on towards 100.
  const Vec2 from = e.anchoredPosition;
  Run(3);
  EXPECT_EQ(e.anchoredPosition, (Vec2{from.x, from.y + 50}));
}

TEST_F(MoveTest, DeactivatingStopsWhereItIs) {
  move.Timer = 1;
  move.RunAnimeTo({100, 0, 0});
  Run(0.75);
  // Unlike the text effects, a move does not skip to its end on deactivation, and it is not taken
  // up again on activation.
  e.SetActive(false);
  const Vec2 stopped = e.anchoredPosition;
  EXPECT_GT(stopped.x, 0);
  EXPECT_LT(stopped.x, 100);
  e.SetActive(true);
  Run(2);
  EXPECT_EQ(e.anchoredPosition, stopped);
}

TEST_F(MoveTest, WorldMoveHidesAndGoesBackToAnchored) {
  Element& parent = canvas.AddChild("parent");
  // The shifted parent with its scale of 2 makes world and anchored coordinates differ, so mixing
  // them up would give other numbers.
  parent.anchoredPosition = {100, -200};
  parent.localScale = {2, 2};
  ASSERT_TRUE(e.SetParent(parent));
  // From and To are now world positions. The flag holds for one move only: it is true again
  // afterwards, so a caller who wants another world move must clear it each time.
  move.anchored = false;
  move.From = {360, 640, 0};
  move.To = {500, 700, 0};
  move.Timer = 0.25f;
  move.HideAfter = true;
  move.RunAnime();
  // Converting through the parent's scale and offset can round, so these checks allow a small
  // error.
  EXPECT_NEAR(e.WorldPosition().x, 360, 1e-3);
  EXPECT_NEAR(e.WorldPosition().y, 640, 1e-3);
  Run(1);
  EXPECT_NEAR(e.WorldPosition().x, 500, 1e-3);
  EXPECT_NEAR(e.WorldPosition().y, 700, 1e-3);
  EXPECT_FALSE(e.activeSelf());
  EXPECT_TRUE(move.anchored);
}

TEST_F(MoveTest, DestroyAfterDestroysTheElement) {
  move.DestroyAfter = true;
  move.RunAnimeTo({1, 1, 0});
  Run(0.5);
  // Looked up by name, because e and move refer to a destroyed element by now and must not be
  // used.
  EXPECT_EQ(canvas.Find("mover"), nullptr);
}

TEST_F(EffectsTest, RotateEndsExactlyAtToAndRunsAheadOfTheCurve) {
  Element& e = canvas.AddChild("dial");
  auto& rotate = e.AddComponent<AnimeRotateGUI>();
  rotate.Timer = 1;
  // Only the Z part is used for the turn.
  rotate.RunAnimeTo({0, 0, 90});
  // The physics step, then half the turn by the curve alone would be 45 degrees.
  Run(kFrame + 0.5);
  EXPECT_GT(e.WorldRotation(), 45);
  EXPECT_LT(e.WorldRotation(), 90);
  Run(1);
  EXPECT_FLOAT_EQ(e.localRotationZ, 90);
}

TEST_F(EffectsTest, RotateTakesTheShorterWayRound) {
  Element& e = canvas.AddChild("dial");
  // From 170 to -170 is 20 degrees through 180 but 340 degrees through 0.
  e.localRotationZ = 170;
  auto& rotate = e.AddComponent<AnimeRotateGUI>();
  rotate.Timer = 1;
  rotate.RunAnimeTo({0, 0, -170});
  Run(kFrame * 3);
  // Through 180, not back through 0.
  EXPECT_GT(std::abs(e.localRotationZ), 170);
  Run(2);
  EXPECT_FLOAT_EQ(e.localRotationZ, -170);
}

// One combination of the two mode flags with the scale it must end on.
struct ScaleCase {
  const char* name;
  bool fromCurrent;
  bool toCurrent;
  Vec2 expected; // the element starts at (2, 2); From (0.5, 0.5), To (1, 3)
};

class ScaleTest : public EffectsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTest, EndsWhereTheModeSays) {
  const ScaleCase& c = GetParam();
  Element& e = canvas.AddChild("badge");
  e.localScale = {2, 2};
  auto& scale = e.AddComponent<AnimeScaleGUI>();
  scale.ScaleTimer = 0.5f;
  scale.From = {0.5f, 0.5f, 1};
  scale.To = {1, 3, 1};
  scale.FromCurentScale = c.fromCurrent;
  scale.ToCurentScale = c.toCurrent;
  scale.RunAnime();
  // Without FromCurentScale the element takes From at once, also when the target is its own
  // earlier scale.
  if (!c.fromCurrent) {
    EXPECT_EQ(e.localScale, (Vec2{0.5f, 0.5f})) << c.name;
  }
  Run(2);
  EXPECT_EQ(e.localScale, c.expected) << c.name;
}

// Starting from the current scale adds To to it: 2 + 1 = 3 and 2 + 3 = 5. With ToCurent the
// element starts at 0.5 and grows back to the 2 it had.
INSTANTIATE_TEST_SUITE_P(Modes, ScaleTest,
                         ::testing::Values(ScaleCase{"FromTo", false, false, {1, 3}},
                                           ScaleCase{"FromCurrentAddsTo", true, false, {3, 5}},
                                           ScaleCase{"ToCurrent", false, true, {2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, ScaleRunAnimeToStartsFromTheCurrentScaleAndHidesAfter) {
  Element& e = canvas.AddChild("badge");
  e.localScale = {1.5f, 1.5f};
  auto& scale = e.AddComponent<AnimeScaleGUI>();
  scale.ScaleTimer = 0.5f;
  scale.HideAfterAnime = true;
  // RunAnimeTo starts from the present scale without FromCurentScale being set, and its target is
  // absolute: it ends at 0, not at 1.5 + 0.
  scale.RunAnimeTo({0, 0, 1});
  EXPECT_EQ(e.localScale, (Vec2{1.5f, 1.5f}));
  Run(2);
  EXPECT_EQ(e.localScale, (Vec2{0, 0}));
  EXPECT_FALSE(e.activeSelf());
}

class FaderTest : public EffectsTest {
protected:
  Element& e = canvas.AddChild("panel");
  AnimeFaderGUI& fader = e.AddComponent<AnimeFaderGUI>();
  // The fader adds the fade group when a fade starts, so before that there is nothing to
  // dereference. Call this only after a start.
  FadeGroup& group() { return *e.GetComponent<FadeGroup>(); }
};

TEST_F(FaderTest, FadeInBlocksInputUntilFullyShown) {
  fader.withinteractiblebefor = true;
  fader.waitdelayfadein = 0.25f;
  fader.durationFadeIn = 1;
  fader.FadeIn();
  // The panel is transparent and lets input through within the call itself, so it does not flash
  // up or take a tap during the delay.
  EXPECT_EQ(group().alpha, 0);
  EXPECT_FALSE(group().blocksRaycasts);
  Run(0.125);
  EXPECT_EQ(group().alpha, 0);
  // At 0.625 s the fade has had about 0.375 s of its 1 s: well begun, not finished, and input is
  // still not taken.
  Run(0.5);
  EXPECT_GT(group().alpha, 0.25f);
  EXPECT_LT(group().alpha, 1);
  EXPECT_FALSE(group().blocksRaycasts);
  Run(1);
  EXPECT_EQ(group().alpha, 1);
  EXPECT_TRUE(group().blocksRaycasts);
}

// Both kinds run the same fade and differ only at the end. The hidden panel can be used again,
// while a reference to the destroyed one must not be touched, so it is looked up by name.
TEST_F(FaderTest, FadeOutAlwaysDeactivatesAndDestroysOnlyWhenAsked) {
  for (bool destroy : {false, true}) {
    Element& panel = canvas.AddChild(destroy ? "destroyed" : "hidden");
    auto& out = panel.AddComponent<AnimeFaderGUI>();
    out.durationFadeOut = 0.5f;
    out.DestroyAfterOut = destroy;
    out.FadeOut();
    // Fading out starts from full opacity.
    EXPECT_EQ(panel.GetComponent<FadeGroup>()->alpha, 1);
    Run(0.25);
    EXPECT_TRUE(panel.activeSelf());
    Run(1);
    if (destroy) {
      EXPECT_EQ(canvas.Find("destroyed"), nullptr);
    } else {
      EXPECT_FALSE(panel.activeSelf());
      EXPECT_EQ(panel.GetComponent<FadeGroup>()->alpha, 0);
    }
  }
}

TEST_F(FaderTest, ActivationWithFadeInAndFadeInOutOnlyFadesInAndOut) {
  e.SetActive(false);
  fader.autofadein = true;
  // With both flags set a single sequence must run. A separate fade-in beside it would compete for
  // the same opacity.
  fader.autofadeinout = true;
  fader.durationFadeIn = 0.5f;
  fader.durationFadeOut = 0.5f;
  fader.waitdelayfadein = 0.25f;
  e.SetActive(true);
  // In: 0.25 s delay and 0.5 s rise; then both delays (0.25 s); then a 0.5 s fall. Frames much
  // shorter than the delay, so that a fade skipping any of its waits ends visibly early.
  constexpr double kShort = 1.0 / 64;
  // Gives the clock time, not the time since the call, which works as the activation happened at
  // time 0. A timeout gives -1 and fails the checks.
  const auto when = [&](const std::function<bool()>& done) {
    return loop.RunUntil(done, 5, kShort) ? loop.Time() : -1;
  };
  const double shown = when([&] { return group().alpha >= 1; });
  EXPECT_NEAR(shown, 0.75, 2 * kShort);
  EXPECT_TRUE(e.activeSelf());
  const double hidden = when([&] { return !e.activeSelf(); });
  // 0.75 for the fade-in, 0.25 for the delays and 0.5 for the fall make 1.5. The tolerance of
  // three short frames is about 0.05 s, far below the 0.25 s a skipped delay would save.
  EXPECT_NEAR(hidden, 1.5, 3 * kShort);
  EXPECT_EQ(group().alpha, 0);
}

TEST_F(FaderTest, StartsOnAnInactiveElementDoNothing) {
  e.SetActive(false);
  fader.FadeOut();
  EXPECT_EQ(fader.RoutineCount(), 0u);
  // Not even the fade group is added, so a refused start leaves the element as it was.
  EXPECT_EQ(e.GetComponent<FadeGroup>(), nullptr);
}

class StaggerTest : public EffectsTest {
protected:
  Element& list = canvas.AddChild("list");
  AnimeFadeGroup& fade = list.AddComponent<AnimeFadeGroup>();

  void AddChildren(int count) {
    for (int i = 0; i < count; ++i)
      list.AddChild("row" + std::to_string(list.ChildCount()));
  }
  // The clock time each child's opacity first rises above 0, stepping with `frame`.
  std::vector<double> Starts(double frame, double seconds) {
    // Sized once, before stepping, so no child may be added while the loop runs. A child that
    // never starts keeps -1, and a value once written is not replaced.
    std::vector<double> starts(list.ChildCount(), -1);
    for (double t = 0; t < seconds; t += frame) {
      loop.Step(frame);
      for (size_t i = 0; i < list.ChildCount(); ++i) {
        auto* g = list.Child(i).GetComponent<FadeGroup>();
        if (g && g->alpha > 0 && starts[i] < 0) starts[i] = loop.Time();
      }
    }
    return starts;
  }
};

TEST_F(StaggerTest, ActiveChildrenStartOneIntervalApartAndInactiveOnesAreSkipped) {
  AddChildren(6);
  // A skipped child uses up no slot: child 3 moves up to 0.2 s, directly after child 1 at 0.1 s.
  list.Child(2).SetActive(false);
  fade.StartFade();
  const double frame = 0.01;
  const std::vector<double> starts = Starts(frame, 3);
  // The stagger begins at the end of the next frame; each child's first rise comes in the
  // first frame at or after its slot, and never in the frame it was set to wait.
  const double begin = frame;
  const std::vector<double> slots = {0, 0.1, -1, 0.2, 0.3, 0.4};
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] < 0) {
      // The skipped child is not touched at all and gets no fade group, which is why five groups
      // are counted for six children.
      EXPECT_EQ(list.Child(i).GetComponent<FadeGroup>(), nullptr);
      continue;
    }
    EXPECT_GE(starts[i] - begin, slots[i] - 1e-6) << "child " << i;
    EXPECT_LE(starts[i] - begin, slots[i] + frame + 1e-6) << "child " << i;
  }
  EXPECT_EQ(fade.Groups().size(), 5u);
  for (FadeGroup* g : fade.Groups())
    EXPECT_EQ(g->alpha, 1);
}

TEST_F(StaggerTest, ADestroyedChildEndsItsFadeAndTheOthersGoOn) {
  AddChildren(3);
  fade.StartFade();
  Run(0.25);
  // Destroyed while the fades are running. The routine of this child has to notice that its group
  // is gone, and end without stopping the others.
  Destroy(list.Child(1));
  Run(3);
  ASSERT_EQ(list.ChildCount(), 2u);
  EXPECT_EQ(list.Child(0).GetComponent<FadeGroup>()->alpha, 1);
  // The former third child has moved up to index 1.
  EXPECT_EQ(list.Child(1).GetComponent<FadeGroup>()->alpha, 1);
  EXPECT_EQ(fade.RoutineCount(), 0u);
}

TEST_F(StaggerTest, StartingAgainRestartsEveryChild) {
  AddChildren(2);
  fade.StartFade();
  Run(1);
  fade.StartFade();
  // After a finished run both children are back at 0, so the second start does not carry on from
  // full opacity.
  Run(kFrame);
  EXPECT_EQ(list.Child(0).GetComponent<FadeGroup>()->alpha, 0);
  EXPECT_EQ(list.Child(1).GetComponent<FadeGroup>()->alpha, 0);
  // One routine and one group per child: starting again replaces the earlier entries and does not
  // add to them.
  EXPECT_EQ(fade.RoutineCount(), 2u);
  EXPECT_EQ(fade.Groups().size(), 2u);
}

TEST_F(EffectsTest, ColorBlendsFromTheImageColourInAFifthOfASecond) {
  Element& e = canvas.AddChild("tint");
  auto& image = e.AddComponent<Image>();
  image.color = {0, 0, 0, 1};
  auto& color = e.AddComponent<AnimeColorGUI>();
  color.StartSmoothColor({1, 0.5f, 0, 1});
  // The call alone does not change the colour; the blend begins with the frames.
  EXPECT_EQ(image.color, (Color{0, 0, 0, 1}));
  loop.RunFor(0.15, 0.05);
  EXPECT_GT(image.color.r, 0.2f);
  EXPECT_LT(image.color.r, 1);
  // All channels share one progress. Green goes from 0 to 0.5 while red goes from 0 to 1, so it is
  // always half of red.
  EXPECT_FLOAT_EQ(image.color.g, image.color.r / 2);
  // This takes the clock to 0.25 s, past the 0.2 s blend, and the colour must then be exactly the
  // target without overshooting.
  loop.RunFor(0.1, 0.05);
  EXPECT_EQ(image.color, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(color.tocolor, (Color{1, 0.5f, 0, 1}));
}

TEST_F(EffectsTest, FillRisesFromZeroToOneAfterItsDelay) {
  Element& e = canvas.AddChild("bar");
  // Inactive while the options are set, because autofill acts on activation.
  e.SetActive(false);
  auto& image = e.AddComponent<Image>();
  auto& fill = e.AddComponent<AnimeFillGUI>();
  fill.autofill = true;
  fill.waitdelay = 0.5f;
  fill.durationFillIn = 1;
  e.SetActive(true);
  EXPECT_EQ(image.fillAmount, 0);
  Run(0.375);
  EXPECT_EQ(image.fillAmount, 0);
  // Each frame from the end of the delay on adds its share.
  Run(0.5);
  EXPECT_NEAR(image.fillAmount, 0.5f, 1e-5);
  Run(1);
  EXPECT_EQ(image.fillAmount, 1);
  EXPECT_EQ(fill.RoutineCount(), 0u);
}

} // namespace
} // namespace durak
