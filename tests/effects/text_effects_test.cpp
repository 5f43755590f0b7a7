// Typewriter, counter, rating bar, target marker, spinner and frame settings on the driven clock.

#include "effects/text_effects.h"

#include "effects/tweens.h"
#include "effects_fixture.h"
#include "platform/text.h"
#include "recorded_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace durak {
namespace {

// The string expected in mid-reveal. The rest stays in the text with an alpha of 00, so it takes
// up its room unseen and the layout does not shift as characters appear. With nothing shown yet
// the tag comes first.
std::string Hidden(const std::string& shown, const std::string& rest) {
  return shown + "<color=#77777700>" + rest + "</color>";
}

// The label begins with "old", so a test can tell a label that was not written from one that was
// cleared.
class ChainTextTest : public EffectsTest {
protected:
  Element& e = canvas.AddChild("caption");
  Text& label = e.AddComponent<Text>("old");
  ChainText& chain = e.AddComponent<ChainText>();
};

TEST_F(ChainTextTest, RevealsOneCharacterPerStepAndEndsOnTheWholeText) {
  chain.waitseconds = 0.25f;
  chain.seconds = 0.125f;
  // Each of these letters is two bytes in UTF-8. The reveal has to step by whole characters, or
  // the label would hold broken text half-way.
  chain.SetTextChain("Дама");
  EXPECT_EQ(label.text, "old");
  // At the end of the wait the whole text is in the label, all of it hidden. The first letter
  // follows one step later, at 0.375 s.
  Run(0.25);
  EXPECT_EQ(label.text, Hidden("", "Дама"));
  Run(0.125);
  EXPECT_EQ(label.text, Hidden("Д", "ама"));
  Run(0.25);
  EXPECT_EQ(label.text, Hidden("Дам", "а"));
  // waitseconds + 4 characters x seconds.
  Run(0.125);
  EXPECT_DOUBLE_EQ(loop.Time(), 0.75);
  EXPECT_EQ(label.text, "Дама");
}

TEST_F(ChainTextTest, AnEmptyTextShowsEmptyAfterTheWait) {
  chain.waitseconds = 0.5f;
  chain.SetTextChain("");
  Run(0.375);
  // The old text stays through the wait, even when the new text is empty.
  EXPECT_EQ(label.text, "old");
  Run(0.125);
  EXPECT_EQ(label.text, "");
}

TEST_F(ChainTextTest, DeactivatingHalfWayShowsTheWholeTextAndAutoAnimeStartsClean) {
  // The element is already active, so this first matters at the reactivation below.
  chain.AutoAnime = true;
  chain.SetTextChain("Козырь");
  Run(0.25);
  // The reveal must still be under way here, or the next check would prove nothing about
  // deactivation.
  ASSERT_NE(label.text, "Козырь");
  e.SetActive(false);
  EXPECT_EQ(label.text, "Козырь");
  e.SetActive(true);
  // Exactly one routine: the interrupted reveal is gone and activation has started a fresh one,
  // which begins with everything hidden.
  EXPECT_EQ(chain.RoutineCount(), 1u);
  Run(kFrame);
  EXPECT_EQ(label.text, Hidden("", "Козырь"));
}

// Even a finished reveal puts the whole text back when it goes, whatever was written over it.
TEST_F(ChainTextTest, DeactivatingAfterTheRevealAlsoShowsTheWholeText) {
  chain.SetTextChain("Бито");
  Run(2);
  ASSERT_EQ(label.text, "Бито");
  label.text = "written over";
  e.SetActive(false);
  EXPECT_EQ(label.text, "Бито");
}

TEST_F(ChainTextTest, StartsOnlyWhenActive) {
  e.SetActive(false);
  // Deactivation left the label on the (still empty) text to reveal.
  EXPECT_EQ(label.text, "");
  label.text = "old";
  // A start on an inactive element is dropped, not postponed. AutoAnime is off, so activation does
  // not begin it either and the label is left alone.
  chain.SetTextChain("Бито");
  e.SetActive(true);
  Run(2);
  EXPECT_EQ(label.text, "old");
}

class SmoothDigitTest : public EffectsTest {
protected:
  Element& e = canvas.AddChild("coins");
  Text& label = e.AddComponent<Text>();
  SmoothDigit& digit = e.AddComponent<SmoothDigit>();
};

TEST_F(SmoothDigitTest, CountsFromTenToTwentyOverTwoSeconds) {
  // The second argument true sets the number without counting, which gives the next count its
  // starting point.
  digit.SetSmooth(10, true);
  Run(kFrame);
  EXPECT_EQ(label.text, "10");
  digit.SetSmooth(20, false);
  Run(1);
  EXPECT_EQ(label.text, "15");
  // 1.875 s of 2 gives 10 + 10 x 0.9375 = 19.375. The fraction is cut off, so 20 appears only when
  // the count is complete.
  Run(0.875);
  EXPECT_EQ(label.text, "19");
  Run(kFrame);
  EXPECT_EQ(label.text, "20");
  EXPECT_EQ(digit.RoutineCount(), 0u);
}

TEST_F(SmoothDigitTest, ANewCountStartsFromTheLastTargetNotTheNumberShown) {
  digit.SetSmooth(100, false);
  Run(1);
  ASSERT_EQ(label.text, "50");
  // The first count is replaced half-way. Its target of 100 is the new starting point, so the
  // number jumps from 50 to about 100.
  digit.SetSmooth(200, false);
  // From 100, one frame's share (1/16) of the way on; from the 50 shown it would be 59.
  Run(kFrame);
  EXPECT_EQ(label.text, "106");
}

TEST_F(SmoothDigitTest, FastChangesTheNumberAtOnce) {
  digit.SetSmooth(30, false);
  Run(0.5);
  digit.SetSmooth(70, true);
  // Several frames are checked, because a count to 30 that was still running would write over the
  // 70 in a later one.
  for (int frame = 0; frame < 4; ++frame) {
    Run(kFrame);
    EXPECT_EQ(label.text, "70");
  }
}

TEST_F(SmoothDigitTest, InactiveShowsAtOnceAndActivationDoesNotCount) {
  e.SetActive(false);
  digit.SetSmooth(50, false);
  EXPECT_EQ(label.text, "50");
  e.SetActive(true);
  EXPECT_EQ(digit.RoutineCount(), 0u);
  Run(1);
  EXPECT_EQ(label.text, "50");
}

TEST_F(SmoothDigitTest, DeactivatingAfterTheCountAlsoShowsTheTarget) {
  digit.SetSmooth(40, false);
  Run(3);
  ASSERT_EQ(label.text, "40");
  // The target is written again on deactivation even though the count has ended, so foreign text
  // in the label does not survive it.
  label.text = "7";
  e.SetActive(false);
  EXPECT_EQ(label.text, "40");
}

TEST_F(SmoothDigitTest, DeactivatingMidCountShowsTheTarget) {
  digit.SetSmooth(40, false);
  // A quarter of the way, the count would show 10. Deactivation skips to the target of 40.
  Run(0.5);
  e.SetActive(false);
  EXPECT_EQ(label.text, "40");
  // The next count starts from 40.
  e.SetActive(true);
  digit.SetSmooth(80, false);
  // One frame of 0.125 s is 1/16 of two seconds: 40 + 40 / 16 = 42.5, shown as 42.
  Run(kFrame);
  EXPECT_EQ(label.text, "42");
}

// The rating element's width of 200 is the full bar, so a rating of 0.5 means 100.
class RatingTest : public EffectsTest {
protected:
  Element& e = canvas.AddChild("rating");
  Element& bar = e.AddChild("stars");
  ratingstarcontroller& rating = e.AddComponent<ratingstarcontroller>();

  void SetUp() override {
    e.sizeDelta = {200, 40};
    bar.sizeDelta = {0, 40};
    rating.starsline = &bar;
  }
};

struct RatingCase {
  float rating;
  float width; // of 200
};

class RatingFill : public RatingTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingFill, FillsTheClampedShareAndEndsWithHeightZero) {
  // Starts from 50, which is none of the target widths, so the share below never divides by zero.
  bar.sizeDelta = {50, 40};
  rating.FillRating(GetParam().rating);
  Run(2 * kFrame);
  // The part of the way covered, which works in both directions: shrinking from 50 to 0, a width
  // of 30 gives -20 / -50 = 0.4.
  const float share = (bar.sizeDelta.x - 50) / (GetParam().width - 50);
  EXPECT_GT(share, 0);
  EXPECT_LT(share, 1);
  // The height is kept while the bar moves and becomes 0 only with the final size.
  EXPECT_EQ(bar.sizeDelta.y, 40);
  Run(1);
  EXPECT_EQ(bar.sizeDelta, (Vec2{GetParam().width, 0}));
}

// 1.7 is clamped to 1 (width 200) and -0.2 to 0 (width 0).
INSTANTIATE_TEST_SUITE_P(Ratings, RatingFill,
                         ::testing::Values(RatingCase{0.5f, 100}, RatingCase{1.7f, 200},
                                           RatingCase{-0.2f, 0}));

TEST_F(RatingTest, SmoothFillGrowsOverScaleTimer) {
  // Started inside the game's frames, as the screens do, so the frame time is known.
  Run(kFrame);
  const double start = loop.Time();
  rating.FillRating(1);
  // On a timeout TimeWhen gives -1, so the difference is negative and the lower bound fails.
  const double filled = TimeWhen([&] { return bar.sizeDelta.x == 200; }) - start;
  EXPECT_GE(filled, 0.3);
  // 0.3 s is not a whole number of frames. The fill ends in the first frame at or after it, so up
  // to one frame more is allowed.
  EXPECT_LE(filled, 0.3 + kFrame);
}

TEST_F(RatingTest, FastAndInactiveAndUnsmoothFillsAreImmediate) {
  rating.FillRatingFast(0.25f);
  EXPECT_EQ(bar.sizeDelta, (Vec2{50, 0}));
  // Three ways to the same immediate result: the fast call, smoothfill switched off, and an
  // inactive element, which has no frames to grow in.
  rating.smoothfill = false;
  rating.FillRating(0.75f);
  EXPECT_EQ(bar.sizeDelta, (Vec2{150, 0}));
  rating.smoothfill = true;
  e.SetActive(false);
  rating.FillRating(1);
  EXPECT_EQ(bar.sizeDelta, (Vec2{200, 0}));
}

TEST_F(EffectsTest, TargetRingsTurnByDegreesPerFrameWhateverTheFrameTime) {
  Element& marker = canvas.AddChild("target");
  Element& ring1 = marker.AddChild("t1");
  Element& ring2 = marker.AddChild("t2");
  Element& crest = marker.AddChild("crest");
  auto& scale = crest.AddComponent<AnimeScaleGUI>();
  scale.ScaleTimer = 0.25f;
  scale.From = {0, 0, 1};
  scale.To = {1, 1, 1};
  auto& target = marker.AddComponent<prefTarget>();
  target.t1 = &ring1;
  target.t2 = &ring2;
  target.crest = &scale;
  loop.Step(0.01);
  // Frames of 0.01 s and 0.5 s each add one degree, so two frames give 2. Speeded up, a frame adds
  // 5 (2 + 5 = 7), and at normal speed 1 again (8).
  loop.Step(0.5);
  EXPECT_FLOAT_EQ(ring1.localRotationZ, 2);
  EXPECT_FLOAT_EQ(ring2.localRotationZ, -2);
  target.SpeedUp();
  loop.Step(0.1);
  EXPECT_FLOAT_EQ(ring1.localRotationZ, 7);
  target.NormalSpeed();
  loop.Step(0.1);
  EXPECT_FLOAT_EQ(ring2.localRotationZ, -8);
  target.RunCrest();
  // The crest takes its From scale within the call, before a frame has run.
  EXPECT_EQ(crest.localScale, (Vec2{0, 0}));
  Run(1);
  EXPECT_EQ(crest.localScale, (Vec2{1, 1}));
}

TEST_F(EffectsTest, SpinnerTurnsClockwiseOnceASecond) {
  Element& spinner = canvas.AddChild("wait");
  // It turns from zero, whatever the element's rotation was.
  spinner.localRotationZ = 45;
  spinner.AddComponent<Awaiting>();
  Run(0.25);
  // A quarter of a second is a quarter turn, and clockwise is negative. Had the 45 been kept, this
  // would read -45.
  EXPECT_NEAR(spinner.WorldRotation(), -90, 1e-3);
  // A whole turn later it is back at the same angle.
  Run(1);
  EXPECT_NEAR(spinner.WorldRotation(), -90, 1e-3);
}

using test::RecordedDisplay;

// One combination of flags with the full list of display calls expected for it, in order.
struct FrameCase {
  const char* name;
  bool upspeedframe;
  bool nosleep;
  std::vector<std::string> calls;
};

class FrameSettings : public EffectsTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameSettings, AppliedOnceWhenCreated) {
  const FrameCase& c = GetParam();
  RecordedDisplay display;
  Element& app = canvas.AddChild("app");
  app.AddComponent<FPSAction>(&display, 30, c.upspeedframe, c.nosleep);
  // Switching the element off and on must not apply the settings a second time. The comparison
  // covers the whole list, so a repeated call would fail it.
  app.SetActive(false);
  app.SetActive(true);
  Run(0.5);
  EXPECT_EQ(display.calls, c.calls) << c.name;
}

// The frame rate is set only with upspeedframe and the screen kept on only with nosleep; the other
// two calls come in every case. The names become part of the test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Settings, FrameSettings,
    ::testing::Values(FrameCase{"Defaults", false, true, {"touch off", "vsync off", "awake"}},
                      FrameCase{
                          "FastFrames", true, true, {"touch off", "vsync off", "awake", "fps 30"}},
                      FrameCase{"MaySleep", false, false, {"touch off", "vsync off"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace durak
