#pragma once
// Small square pictures: the suit icons and the pictograms of the game-setup rules.

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

inline constexpr int kSuitIconSize = 128;
inline constexpr int kRuleIconSize = 128;

// The suit large on a transparent ground, ringed in white so black suits read on dark felt.
void DrawSuitIcon(const Canvas& canvas, int suit);

struct RuleIcon {
  const char* name; // the file name without ".png"
  void (*draw)(const Canvas&);
};

extern const RuleIcon kRuleIcons[8];

} // namespace durak::assets
