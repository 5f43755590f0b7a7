#pragma once
// The screens' colour themes (backgrounds, patterns, buttons, boxes, a swatch for the picker),
// the coin, and the pictures of the rewarded-advert stand-in (its creative, ring and disc).

#include "tools/asset_gen/canvas.h"

#include <string>
#include <vector>

namespace durak::assets {

inline constexpr int kThemeCount = 3;
// Screen-sized pictures are drawn small and stretched: gradients and faint patterns lose nothing,
// and the asset tool and the textures stay small.
inline constexpr int kBackgroundWidth = 320;
inline constexpr int kBackgroundHeight = 569;
// The advert's picture, shown 520 x 924 in the 720 x 1280 frame.
inline constexpr int kAdPosterWidth = 540;
inline constexpr int kAdPosterHeight = 960;
inline constexpr int kCoinSize = 256;
inline constexpr int kAdDiscSize = 192;

struct ThemePicture {
  const char* name; // the file name under "themes/<theme>/" without ".png"
  int width;
  int height;
  void (*draw)(const Canvas&, int theme);
};

// Every picture of a theme, drawn once for each theme number.
const std::vector<ThemePicture>& ThemePictures();

void DrawCoin(const Canvas& canvas);
void DrawAdPoster(const Canvas& canvas);
void DrawAdRing(const Canvas& canvas);
void DrawAdDisc(const Canvas& canvas);
// A white pill as wide as its picture, for the advert's tag and caption.
void DrawAdPill(const Canvas& canvas);

} // namespace durak::assets
