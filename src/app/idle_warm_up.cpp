/*
 * Prepares one item at a time, pictures before clips, until the time is up or nothing is left.
 * Step checks the clock after each item, so a slow one can overrun the budget.
 */
#include "app/idle_warm_up.h"

#include "platform/sdl/window.h"
#include "sound/clip_names.h"
#include "sound/sdl_audio_device.h"
#include "table/gui_controller.h"

#include <string>

namespace durak::app {

void IdleWarmUp::Step(std::chrono::steady_clock::duration budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  while (WarmOne() && std::chrono::steady_clock::now() < until) {
  }
}

bool IdleWarmUp::WarmOne() {
  // Pictures are gone through from the start on each call, which is how a changed card set is
  // noticed.
  if (window_.PreparePicture(gui_.CardBack())) return true;
  for (const auto* set : {&gui_.AtlasSuitIcon, &gui_.AtlasShirt}) {
    for (const Picture& picture : *set)
      if (window_.PreparePicture(picture)) return true;
  }
  const std::size_t clips = sound::kEffectClipNames.size() + sound::kTurnClipNames.size();
  if (nextClip_ == clips) return false;
  // One index spans both lists: with 10 effects, 12 means turn tone 2.
  const std::size_t at = nextClip_++;
  const std::string_view name = at < sound::kEffectClipNames.size()
                                    ? sound::kEffectClipNames[at]
                                    : sound::kTurnClipNames[at - sound::kEffectClipNames.size()];
  sound_.Chunk(AudioClip{std::string(name)}, 1.0f);
  return true;
}

} // namespace durak::app
