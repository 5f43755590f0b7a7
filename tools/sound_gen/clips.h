#pragma once
// The recipes of every clip the game plays, by file name (see sound/clip_names.h).

#include "tools/sound_gen/synth.h"

#include <string_view>
#include <vector>

namespace durak::sounds {

struct ClipRecipe {
  std::string_view name;
  Samples (*render)();
};

const std::vector<ClipRecipe>& ClipRecipes();

// Seconds of the music loop: eight bars of 4/4 at 80 beats a minute.
inline constexpr double kMusicSeconds = 24.0;

} // namespace durak::sounds
