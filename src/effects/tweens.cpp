/*
 * Animates position, rotation, scale, opacity, colour and image fill with routines that change the
 * element a little each frame. For the move, the turn and the scale, RunAnime starts the
 * component's Animate, which settles the end points, awaits the shared Ease and then writes the
 * exact end value, since Ease stops short of it. The fader builds its three fades from two shared
 * loops over the group's alpha. The staggered fade starts one routine per active child, and each
 * checks that its child is still there before touching it.
 */
#include "effects/tweens.h"

#include "effects/effect_routine.h"
#include "effects/placement.h"
#include "platform/element.h"
#include "platform/image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace durak {

namespace {

// Linear in each channel, alpha included; t is not clamped here, so the caller keeps it between 0
// and 1.
Color Blend(Color from, Color to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

// A turn about z as the unit quaternion (w, z).
struct TurnZ {
  float w = 1;
  float z = 0;

  static TurnZ FromDegrees(float degrees) {
    // Quaternions hold half the angle, hence pi / 360: 90 degrees gives w and z of about 0.707
    // each.
    const float half = degrees * (std::numbers::pi_v<float> / 360.0f);
    return {std::cos(half), std::sin(half)};
  }
  float Degrees() const { return std::atan2(z, w) * (360.0f / std::numbers::pi_v<float>); }
};

// Normalised linear interpolation, unclamped in t, along the shorter way round.
TurnZ Nlerp(TurnZ a, TurnZ b, float t) {
  // A quaternion and its negative are the same turn, and a negative dot product marks the longer
  // way. From 0 to 270 degrees, b is flipped and the turn goes to -90 instead.
  if (a.w * b.w + a.z * b.z < 0) b = {-b.w, -b.z};
  TurnZ r{a.w + (b.w - a.w) * t, a.z + (b.z - a.z) * t};
  const float length = std::hypot(r.w, r.z);
  if (length == 0) return b;
  return {r.w / length, r.z / length};
}

// The start of a move or a scale: `to` becomes the current value when `toCurrent` is set, and
// with `fromCurrent` the run starts where it is, `to` being an offset from there. True when it
// starts where it is.
bool StartsWhereItIs(Vec3 current, bool fromCurrent, bool toCurrent, Vec3& to) {
  // Writes through to the component's own To, which Animate then reads as an absolute end point:
  // with fromCurrent, an offset of (10, 0) at (100, 50) becomes (110, 50).
  if (toCurrent) to = current;
  if (fromCurrent) to = to + current;
  return fromCurrent;
}

} // namespace

// CurveTween

void CurveTween::RunAnime() {
  StartRoutine(kAnime, Animate());
}

// The function is taken by value so that it lives in this routine's frame across the waits. The
// curve is only a reference and must outlive the run; the callers pass a member of the component.
Routine CurveTween::Ease(float waitBefore, float timer, const AnimationCurve& curve,
                         std::function<void(float)> apply) {
  co_await NextStep();
  co_await Wait(waitBefore);
  // A timer of 0 skips the loop, so there is no division by zero and apply is not called; the
  // caller's final write then does the whole change.
  for (float elapsed = 0; elapsed < timer;) {
    apply(curve.Evaluate(elapsed / timer));
    elapsed += FrameTime(*this);
    co_await EndOfFrame();
  }
}

void CurveTween::Finish(bool hide, bool destroy) {
  if (hide) element().SetActive(false);
  if (destroy) Destroy(element());
}

// AnimeMoveGUI

void AnimeMoveGUI::RunAnimeTo(Vec3 _to) {
  To = _to;
  RunAnime();
}

void AnimeMoveGUI::OnEnable() {
  // With both flags set, StartsWhereItIs would replace To by the current position and then add
  // that position again, so the start flag wins.
  if (FromCurentPosition) ToCurentPosition = false;
  if (AutoAnime) RunAnime();
}

Vec3 AnimeMoveGUI::CurrentPosition() const {
  const Vec2 p = anchored ? element().anchoredPosition : element().WorldPosition();
  return {p.x, p.y, 0};
}

void AnimeMoveGUI::SetPosition(Vec3 position) {
  if (anchored)
    element().anchoredPosition = position.xy();
  else
    SetWorldPosition(element(), position.xy());
}

Routine AnimeMoveGUI::Animate() {
  const Vec3 current = CurrentPosition();
  Vec3 start = current;
  // With continuemove the test is cut short: To stays as given and the run starts from the current
  // position. Otherwise a fixed From is applied here, ahead of the delay, so the element waits at
  // From.
  if (!continuemove && !StartsWhereItIs(current, FromCurentPosition, ToCurentPosition, To)) {
    SetPosition(From);
    start = anchored ? Vec3{From.x, From.y, 0} : From;
  }
  co_await Ease(WaitBefore, Timer, animationCurve,
                [&](float t) { SetPosition(start + (To - start) * t); });
  SetPosition(To);
  Finish(HideAfter, DestroyAfter);
  // World placement lasts for one finished run; anchored has to be cleared again before the next
  // one that needs it.
  anchored = true;
}

// AnimeRotateGUI

void AnimeRotateGUI::RunAnimeTo(Vec3 _to) {
  To = _to;
  RunAnime();
}

void AnimeRotateGUI::OnEnable() {
  if (AutoAnime) RunAnime();
}

Routine AnimeRotateGUI::Animate() {
  // With a linear curve from 0 to 90 degrees, steps at 0.25 and 0.5 give about 22 and 56 degrees,
  // where easing from a fixed start would give about 22 and 45.
  co_await Ease(WaitBefore, Timer, animationCurve, [this](float t) {
    // From wherever the last step left it, so the turn runs ahead of the curve.
    const TurnZ now = TurnZ::FromDegrees(element().WorldRotation());
    SetWorldRotation(element(), Nlerp(now, TurnZ::FromDegrees(To.z), t).Degrees());
  });
  // The eased angle can be an equivalent one, such as -90 for 270, so the requested value is
  // written at the end.
  SetWorldRotation(element(), To.z);
}

// AnimeScaleGUI

void AnimeScaleGUI::RunAnimeTo(Vec3 _to) {
  // Animate jumps to From when FromCurentScale is off; storing the present scale there makes that
  // jump invisible.
  From = CurrentScale();
  To = _to;
  RunAnime();
}

void AnimeScaleGUI::OnEnable() {
  if (FromCurentScale) ToCurentScale = false;
  if (AutoAnime) RunAnime();
}

Vec3 AnimeScaleGUI::CurrentScale() const {
  return {element().localScale.x, element().localScale.y, 1};
}

Routine AnimeScaleGUI::Animate() {
  const Vec3 current = CurrentScale();
  Vec3 start = current;
  if (!StartsWhereItIs(current, FromCurentScale, ToCurentScale, To)) {
    element().localScale = From.xy();
    start = From;
  }
  co_await Ease(WaitBeforeScale, ScaleTimer, animationCurveScale,
                [&](float t) { element().localScale = (start + (To - start) * t).xy(); });
  element().localScale = To.xy();
  Finish(HideAfterAnime, DestroyAfter);
}

// AnimeFaderGUI

void AnimeFaderGUI::FadeIn() {
  StartRoutine(kAnime, FadeInRoutine());
}

void AnimeFaderGUI::FadeOut() {
  StartRoutine(kAnime, FadeOutRoutine());
}

void AnimeFaderGUI::FadeInOut() {
  StartRoutine(kAnime, FadeInOutRoutine());
}

void AnimeFaderGUI::OnEnable() {
  // The three starts share kAnime, so with several flags set the last one started replaces the
  // others.
  if (autofadein) FadeIn();
  if (autofadeout) FadeOut();
  if (autofadeinout) FadeInOut();
}

FadeGroup& AnimeFaderGUI::Group() {
  if (auto* group = element().GetComponent<FadeGroup>()) return *group;
  return element().AddComponent<FadeGroup>();
}

Routine AnimeFaderGUI::RaiseAlpha(FadeGroup& group) {
  while (group.alpha < 1) {
    // Progress is kept in alpha itself: 2 seconds at 0.02 per frame adds 0.01 a step. A duration
    // of 0 or less finishes in one step, and any overshoot is corrected after the loop.
    group.alpha += durationFadeIn > 0 ? FrameTime(*this) / durationFadeIn : 1;
    co_await NextStep();
  }
  group.alpha = 1;
}

Routine AnimeFaderGUI::LowerAlpha(FadeGroup& group) {
  while (group.alpha > 0) {
    group.alpha -= durationFadeOut > 0 ? FrameTime(*this) / durationFadeOut : 1;
    co_await NextStep();
  }
  group.alpha = 0;
}

void AnimeFaderGUI::Finish() {
  element().SetActive(false);
  if (DestroyAfterOut) Destroy(element());
}

Routine AnimeFaderGUI::FadeInRoutine() {
  FadeGroup& group = Group();
  group.alpha = 0;
  // Input stays off through the delay as well as the rise.
  if (withinteractiblebefor) group.blocksRaycasts = false;
  co_await Wait(waitdelayfadein);
  co_await RaiseAlpha(group);
  if (withinteractiblebefor) group.blocksRaycasts = true;
}

Routine AnimeFaderGUI::FadeOutRoutine() {
  FadeGroup& group = Group();
  group.alpha = 1;
  co_await Wait(waitdelayfadeout);
  co_await LowerAlpha(group);
  Finish();
}

Routine AnimeFaderGUI::FadeInOutRoutine() {
  FadeGroup& group = Group();
  group.alpha = 0;
  co_await Wait(waitdelayfadein);
  co_await RaiseAlpha(group);
  // The group stays fully visible for the sum of both delays: 0.5 and 1 hold it for 1.5 seconds.
  co_await Wait(waitdelayfadein + waitdelayfadeout);
  co_await LowerAlpha(group);
  Finish();
}

// AnimeFadeGroup

void AnimeFadeGroup::StartFade() {
  StartRoutine(Stagger());
}

Routine AnimeFadeGroup::Stagger() {
  co_await EndOfFrame();
  group.clear();
  // This routine included: it is stopped at its next suspension, and it has none left.
  StopAllRoutines();
  float delay = 0;
  Element& self = element();
  // This loop must not suspend, as the routine would end there with later children not started.
  // Inactive children take no slot in the delay: three active ones at 0.1 start at 0, 0.1 and 0.2
  // seconds.
  for (size_t i = 0; i < self.ChildCount(); ++i) {
    Element& child = self.Child(i);
    if (!child.ActiveInHierarchy()) continue;
    FadeGroup* childGroup = child.GetComponent<FadeGroup>();
    if (!childGroup) childGroup = &child.AddComponent<FadeGroup>();
    group.push_back(childGroup);
    StartRoutine(FadeChild(child, *childGroup, delay));
    delay += waitinginterval;
  }
}

bool AnimeFadeGroup::StillFading(const Element& child, const FadeGroup& childGroup) const {
  // By address first: a child destroyed at an earlier frame's end is gone from the list, and
  // its pointer must not be followed.
  const Element& self = element();
  for (size_t i = 0; i < self.ChildCount(); ++i) {
    if (&self.Child(i) != &child) continue;
    // A child awaiting destruction is still listed, and its FadeGroup may have been replaced;
    // either ends the fade.
    return !child.destroyPending() && child.GetComponent<FadeGroup>() == &childGroup;
  }
  return false;
}

Routine AnimeFadeGroup::FadeChild(Element& child, FadeGroup& childGroup, float delay) {
  // Hidden ahead of the wait, so that a child late in the row does not show before its turn.
  childGroup.alpha = 0;
  co_await Wait(delay);
  co_await EndOfFrame();
  while (StillFading(child, childGroup)) {
    childGroup.alpha += duration > 0 ? FrameTime(*this) / duration : 1;
    if (childGroup.alpha >= 1) {
      childGroup.alpha = 1;
      co_return;
    }
    co_await EndOfFrame();
  }
}

// AnimeColorGUI

void AnimeColorGUI::StartSmoothColor(Color _tocolor) {
  tocolor = _tocolor;
  StartRoutine(kAnime, Blend());
}

Routine AnimeColorGUI::Blend() {
  Image* image = element().GetComponent<Image>();
  if (!image) co_return;
  // Starting from the present colour lets a new blend take over a running one without a jump.
  const Color start = image->color;
  for (float elapsed = 0; elapsed < ScaleTimer;) {
    // Qualified because the member Blend hides the free function of the same name.
    image->color = durak::Blend(start, tocolor, std::clamp(elapsed / ScaleTimer, 0.0f, 1.0f));
    elapsed += FrameTime(*this);
    co_await NextStep();
  }
  image->color = tocolor;
}

// AnimeFillGUI

void AnimeFillGUI::FillIn() {
  StartRoutine(kAnime, Fill());
}

void AnimeFillGUI::OnEnable() {
  if (autofill) FillIn();
}

Routine AnimeFillGUI::Fill() {
  Image* image = element().GetComponent<Image>();
  if (!image) co_return;
  image->fillAmount = 0;
  co_await Wait(waitdelay);
  // The fill amount is its own progress counter, capped at 1 so that the loop ends on exactly 1.
  while (image->fillAmount < 1) {
    const float step = durationFillIn > 0 ? FrameTime(*this) / durationFillIn : 1;
    image->fillAmount = std::min(1.0f, image->fillAmount + step);
    co_await NextStep();
  }
}

} // namespace durak
