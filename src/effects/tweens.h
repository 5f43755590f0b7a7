#pragma once
// Tweens: components that animate one property of their element over game time. Each runs one
// routine at a time, so a new start replaces the running animation; deactivating the element
// stops it where it is. Starts on an inactive element do nothing (routines only run on active
// components), though the settings they are given are kept.
//
// "The next physics step" of the animations is the next frame.

#include "effects/animation_curve.h"
#include "effects/vec3.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/routine.h"

#include <functional>
#include <vector>

namespace durak {

class FadeGroup;
class Element;

// The move, the turn and the scale: after the next step and a delay, a property eased along a
// curve for a duration, then set exactly. The scale's documented settings name the same things
// its own way (WaitBeforeScale, ScaleTimer, animationCurveScale, HideAfterAnime), so each
// component hands its settings to the shared run.
class CurveTween : public Component {
public:
  void RunAnime();

protected:
  virtual Routine Animate() = 0;
  // Calls `apply` with the eased progress every frame for `timer` seconds.
  Routine Ease(float waitBefore, float timer, const AnimationCurve& curve,
               std::function<void(float)> apply);
  void Finish(bool hide, bool destroy);
};

class AnimeMoveGUI : public Cloneable<AnimeMoveGUI, CurveTween> {
public:
  bool continuemove = false;
  bool AutoAnime = false;
  float WaitBefore = 0;
  float Timer = 0;
  bool FromCurentPosition = false;
  Vec3 From;
  bool ToCurentPosition = false;
  Vec3 To;
  bool HideAfter = false;
  bool DestroyAfter = false;
  // Anchored position within the parent; otherwise the world position (z is kept as 0).
  bool anchored = true;
  AnimationCurve animationCurve = AnimationCurve::Linear();

  void RunAnimeTo(Vec3 _to);

protected:
  void OnEnable() override;
  Routine Animate() override;

private:
  Vec3 CurrentPosition() const;
  void SetPosition(Vec3 position);
};

class AnimeRotateGUI : public Cloneable<AnimeRotateGUI, CurveTween> {
public:
  bool AutoAnime = false;
  float WaitBefore = 0;
  float Timer = 0;
  // Euler angles in degrees; the flat tree turns about z only.
  Vec3 To;
  AnimationCurve animationCurve = AnimationCurve::Linear();

  void RunAnimeTo(Vec3 _to);

protected:
  void OnEnable() override;
  Routine Animate() override;
};

class AnimeScaleGUI : public Cloneable<AnimeScaleGUI, CurveTween> {
public:
  bool AutoAnime = false;
  float WaitBeforeScale = 0;
  float ScaleTimer = 0;
  bool FromCurentScale = false;
  Vec3 From;
  bool ToCurentScale = false;
  Vec3 To;
  bool HideAfterAnime = false;
  bool DestroyAfter = false;
  AnimationCurve animationCurveScale = AnimationCurve::Linear();

  // Scales from the current scale to `_to`.
  void RunAnimeTo(Vec3 _to);

protected:
  void OnEnable() override;
  Routine Animate() override;

private:
  Vec3 CurrentScale() const;
};

// Fades the element's FadeGroup (one is added when the element has none).
class AnimeFaderGUI : public Cloneable<AnimeFaderGUI> {
public:
  // The group ignores input while fading in.
  bool withinteractiblebefor = false;
  bool autofadeinout = false;
  bool autofadein = false;
  float waitdelayfadein = 0;
  float durationFadeIn = 2;
  bool autofadeout = false;
  float waitdelayfadeout = 0;
  float durationFadeOut = 2;
  bool DestroyAfterOut = false;

  void FadeIn();
  // Ends with the element deactivated, and destroyed when DestroyAfterOut is set.
  void FadeOut();
  void FadeInOut();

protected:
  void OnEnable() override;

private:
  FadeGroup& Group();
  Routine FadeInRoutine();
  Routine FadeOutRoutine();
  Routine FadeInOutRoutine();
  Routine RaiseAlpha(FadeGroup& group);
  Routine LowerAlpha(FadeGroup& group);
  void Finish();
};

// Fades the active direct children in one after another.
class AnimeFadeGroup : public Cloneable<AnimeFadeGroup> {
public:
  float waitinginterval = 0.1f;
  float duration = 2;

  void StartFade();
  // The groups of the children being faded by the last StartFade.
  const std::vector<FadeGroup*>& Groups() const { return group; }

private:
  Routine Stagger();
  Routine FadeChild(Element& child, FadeGroup& childGroup, float delay);
  bool StillFading(const Element& child, const FadeGroup& childGroup) const;

  std::vector<FadeGroup*> group;
};

// Blends the element's Image colour to a new one in 0.2 seconds.
class AnimeColorGUI : public Cloneable<AnimeColorGUI> {
public:
  Color tocolor;

  void StartSmoothColor(Color _tocolor);

private:
  Routine Blend();

  float ScaleTimer = 0.2f;
};

// Fills the element's Image from 0 to 1.
class AnimeFillGUI : public Cloneable<AnimeFillGUI> {
public:
  float durationFillIn = 2;
  float waitdelay = 0;
  bool autofill = false;

  void FillIn();

protected:
  void OnEnable() override;

private:
  Routine Fill();
};

} // namespace durak
