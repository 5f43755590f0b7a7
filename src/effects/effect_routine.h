#pragma once
// What the effects' animations share: the one routine name each runs under, so that a new start
// replaces the running animation, and the game time by which a frame advances it.

#include "platform/component.h"
#include "platform/loop.h"

namespace durak {

inline constexpr const char* kAnime = "Anime";

inline float FrameTime(const Component& component) {
  return static_cast<float>(component.loop().DeltaTime());
}

} // namespace durak
