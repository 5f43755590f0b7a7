#pragma once
// Text, number and rating effects of the screens, and two that act by themselves: a waiting
// spinner and the frame settings applied at start. The animated ones run one routine at a time;
// a new start stops the running one.

#include "effects/vec3.h"
#include "platform/component.h"
#include "platform/routine.h"

#include <string>

namespace durak {

class AnimeScaleGUI;
class Element;
class Text;

// Reveals a text character by character (UTF-8 code points). The unrevealed rest is kept in the
// label drawn transparent, so line breaks and layout are final from the first step.
class ChainText : public Cloneable<ChainText> {
public:
  bool AutoAnime = false;
  float seconds = 0.1f; // per revealed character
  float waitseconds = 0;
  // The element's own Text when not set.
  Text* label = nullptr;

  void SetTextChain(const std::string& text);

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  Routine Reveal();

  std::string nowtext;
};

// A counter shown in the element's Text that runs from the last target to a new one.
class SmoothDigit : public Cloneable<SmoothDigit> {
public:
  int becomemoney = 0;
  float seconds = 2;

  // `fast` changes the number at once.
  void SetSmooth(int _becomemoney, bool fast);

protected:
  void OnDisable() override;

private:
  Routine Count();
  void Show(int value);

  int wasmoney = 0;
};

// A bar whose width shows a rating in [0, 1] as a fraction of the component's own width.
class ratingstarcontroller : public Cloneable<ratingstarcontroller> {
public:
  Element* starsline = nullptr;
  float ScaleTimer = 0.3f;
  bool smoothfill = true;

  void FillRating(float _rating);
  void FillRatingFast(float _rating);

private:
  Routine Fill(float target);
  float TargetWidth(float rating);

  float widthparent = 0;
};

// The marker on a target: two rings turning against each other, a pulsing crest.
class prefTarget : public Cloneable<prefTarget> {
public:
  Element* Hand = nullptr;
  Element* text = nullptr;
  Element* BGText = nullptr;
  AnimeScaleGUI* crest = nullptr;
  Element* t1 = nullptr;
  Element* t2 = nullptr;

  void SpeedUp() { speed = 5; }
  void NormalSpeed() { speed = 1; }
  void RunCrest();

protected:
  void Update() override;

private:
  float speed = 1; // degrees per frame, not per second
};

// Turns its element clockwise, one full turn per second.
class Awaiting : public Cloneable<Awaiting> {
protected:
  void Update() override;

private:
  Vec3 rotationEuler;
};

// What FPSAction asks of the display and input. The app's backend implements it; the runtime has
// no such service yet.
class DisplaySettings {
public:
  virtual ~DisplaySettings() = default;
  virtual void SetMultiTouch(bool enabled) = 0;
  virtual void SetVSync(bool enabled) = 0;
  // Keeps the screen from dimming and sleeping.
  virtual void SetKeepScreenOn(bool keepOn) = 0;
  virtual void SetTargetFrameRate(int fps) = 0;
};

// Applies the app-wide frame and screen settings once, when it is created.
class FPSAction : public Cloneable<FPSAction> {
public:
  // The settings come with the constructor because Awake runs as the component is added.
  explicit FPSAction(DisplaySettings* display = nullptr, int fps = 60, bool upspeedframe = false,
                     bool nosleep = true)
      : fps(fps), upspeedframe(upspeedframe), nosleep(nosleep), display_(display) {}

  int fps;
  bool upspeedframe;
  bool nosleep;

protected:
  void Awake() override;

private:
  DisplaySettings* display_;
};

} // namespace durak
