/*
 * Blinks by a routine that calls BlinkStep and then waits; `awaiting` tells whether that step
 * plays a frame or draws for a new blink.
 */
#include "table/animate_icon.h"

#include "base/random.h"
#include "platform/element.h"
#include "platform/image.h"

namespace durak {

void AnimateIcon::Awake() {
  if (auto* own = element().GetComponent<Image>()) spriteIcon = own;
}

void AnimateIcon::StartBlinking() {
  StartRoutine(kRoutine, Blink());
}

void AnimateIcon::StopBlinking() {
  StopRoutine(kRoutine);
  if (!animlastic.empty()) Show(indexframe);
  awaiting = true;
}

Routine AnimateIcon::Blink() {
  for (;;) {
    BlinkStep();
    co_await Wait(kStep);
  }
}

void AnimateIcon::Show(int32_t frame) {
  if (!spriteIcon || frame < 0 || frame >= static_cast<int32_t>(animlastic.size())) return;
  spriteIcon->picture = animlastic[static_cast<size_t>(frame)];
}

void AnimateIcon::BlinkStep() {
  if (animlastic.empty()) return;
  if (awaiting) {
    if (indexframe < static_cast<int32_t>(animlastic.size())) {
      // With three frames a blink takes four steps: frames 0, 1 and 2, then 0 again from the code
      // below.
      Show(indexframe++);
      return;
    }
    // The last frame has had its step: back to open eyes until the next blink.
    Show(0);
    indexframe = 0;
    awaiting = false;
    return;
  }
  // The draw only sets the flag; frame 0 follows on the next step.
  if (rng && random > 0 && rng->Range(0, random) == 0) awaiting = true;
}

} // namespace durak
