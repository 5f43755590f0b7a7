#pragma once
// A bot's picture that blinks now and then: every 0.1 s a step either plays the next frame of a
// blink or, between blinks, starts one with a chance of 1 in `random`.

#include "platform/component.h"
#include "platform/image.h"
#include "platform/routine.h"

#include <cstdint>
#include <vector>

namespace durak {

class Random;

class AnimateIcon : public Cloneable<AnimateIcon> {
public:
  static constexpr double kStep = 0.1;

  std::vector<Picture> animlastic; // the blink, frame 0 the open eyes
  Image* spriteIcon = nullptr;
  float ScaleTimer = 0.2f;
  int32_t random = 5;
  int32_t indexframe = 0;
  // A blink is playing; the first start plays one at once.
  bool awaiting = true;
  // Draws the chance of a new blink; without one no blink starts by chance.
  Random* rng = nullptr;

  void StartBlinking();
  void StopBlinking();
  bool Blinking() const { return IsRoutineRunning(kRoutine); }

protected:
  // A copy's spriteIcon still points at the original's picture: the blink goes on the Image of
  // its own element.
  void Awake() override;

private:
  static constexpr const char* kRoutine = "blink";
  Routine Blink();
  void Show(int32_t frame);
  void BlinkStep();
};

} // namespace durak
