#pragma once
// The four suits of the deck: which suit number is which, its colour and its drawn shape. This is
// the one place that decides it; every picture asks here.

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

inline constexpr Colour kRedInk = Hex(0xC62828);
inline constexpr Colour kBlackInk = Hex(0x1A1A1A);

struct SuitStyle {
  const char* name;
  const char* symbol; // for people reading the manifest and logs
  Colour ink;
};

inline constexpr SuitStyle kSuits[4] = {
    {"spades", "\u2660", kBlackInk},
    {"hearts", "\u2665", kRedInk},
    {"diamonds", "\u2666", kRedInk},
    {"clubs", "\u2663", kBlackInk},
};

// Adds the outline of `suit` to the current path, `size` high and centred on (cx, cy). All of a
// suit's pieces turn the same way, so the default winding rule fills them as one shape.
void SuitPath(cairo_t* cr, int suit, double cx, double cy, double size);

// Fills the suit in its own ink, upside down when `flipped` (the lower half of a card).
void DrawSuit(const Canvas& canvas, int suit, double cx, double cy, double size,
              bool flipped = false);

} // namespace durak::assets
