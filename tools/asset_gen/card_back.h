#pragma once
// Card backs ("shirts"): each a pattern inside a white margin, the size of a face.

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

// Red lattice, blue lattice, green damask, black and gold, in the order of their numbers.
inline constexpr int kShirtCount = 4;

void DrawCardBack(const Canvas& canvas, int shirt);

} // namespace durak::assets
