/*
 * Builds the four suit shapes as cairo paths and fills them in their own ink. SuitPath maps a
 * unit-box shape to a place and size and leaves it as the current path, for the caller to fill or
 * stroke; DrawSuit uses it to paint a finished suit, upright or turned over.
 */
#include "tools/asset_gen/suits.h"

#include <numbers>

namespace durak::assets {
namespace {

// The shapes are drawn in a unit box centred on the origin, y pointing down.

void Heart(cairo_t* cr) {
  cairo_move_to(cr, 0, 0.5);
  cairo_curve_to(cr, -0.2, 0.3, -0.5, 0.06, -0.5, -0.2);
  cairo_curve_to(cr, -0.5, -0.4, -0.36, -0.5, -0.25, -0.5);
  cairo_curve_to(cr, -0.1, -0.5, 0, -0.4, 0, -0.28);
  cairo_curve_to(cr, 0, -0.4, 0.1, -0.5, 0.25, -0.5);
  cairo_curve_to(cr, 0.36, -0.5, 0.5, -0.4, 0.5, -0.2);
  cairo_curve_to(cr, 0.5, 0.06, 0.2, 0.3, 0, 0.5);
  cairo_close_path(cr);
}

void Diamond(cairo_t* cr) {
  // The sides curve slightly inwards, and the shape is narrower than tall: at size 100 it is 78
  // wide.
  cairo_move_to(cr, 0, -0.5);
  cairo_curve_to(cr, 0.12, -0.3, 0.25, -0.14, 0.39, 0);
  cairo_curve_to(cr, 0.25, 0.14, 0.12, 0.3, 0, 0.5);
  cairo_curve_to(cr, -0.12, 0.3, -0.25, 0.14, -0.39, 0);
  cairo_curve_to(cr, -0.25, -0.14, -0.12, -0.3, 0, -0.5);
  cairo_close_path(cr);
}

// The flared foot shared by spades and clubs, from `top` down to the bottom of the box.
void Stem(cairo_t* cr, double top) {
  // Runs clockwise on screen like the spade and the club's circles, so under cairo's default
  // winding rule the overlaps stay filled.
  cairo_move_to(cr, 0.035, top);
  cairo_curve_to(cr, 0.05, 0.32, 0.1, 0.45, 0.2, 0.5);
  cairo_line_to(cr, -0.2, 0.5);
  cairo_curve_to(cr, -0.1, 0.45, -0.05, 0.32, -0.035, top);
  cairo_close_path(cr);
}

void Spade(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.5);
  cairo_curve_to(cr, 0.2, -0.28, 0.48, -0.1, 0.48, 0.13);
  cairo_curve_to(cr, 0.48, 0.31, 0.35, 0.4, 0.23, 0.4);
  cairo_curve_to(cr, 0.13, 0.4, 0.05, 0.35, 0.02, 0.27);
  cairo_line_to(cr, -0.02, 0.27);
  cairo_curve_to(cr, -0.05, 0.35, -0.13, 0.4, -0.23, 0.4);
  cairo_curve_to(cr, -0.35, 0.4, -0.48, 0.31, -0.48, 0.13);
  cairo_curve_to(cr, -0.48, -0.1, -0.2, -0.28, 0, -0.5);
  cairo_close_path(cr);
  Stem(cr, 0.1);
}

void Club(cairo_t* cr) {
  constexpr double kLobe = 0.225;
  const double full = 2 * std::numbers::pi;
  // Without a new sub-path, cairo would join each arc to the previous point with a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, -0.27, kLobe, 0, full);
  cairo_new_sub_path(cr);
  cairo_arc(cr, -0.26, 0.1, kLobe, 0, full);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.26, 0.1, kLobe, 0, full);
  cairo_new_sub_path(cr);
  // Fills the gap the three lobes leave in the middle.
  cairo_arc(cr, 0, 0.02, 0.14, 0, full);
  Stem(cr, 0.05);
}

} // namespace

void SuitPath(cairo_t* cr, int suit, double cx, double cy, double size) {
  cairo_matrix_t before;
  cairo_get_matrix(cr, &before);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, size, size);
  switch (suit) {
  case 0:
    Spade(cr);
    break;
  case 1:
    Heart(cr);
    break;
  case 2:
    Diamond(cr);
    break;
  default:
    Club(cr);
    break;
  }
  // Points are transformed as they are added, so the shape keeps its size, while a later stroke is
  // measured in the caller's units and not multiplied by `size`.
  cairo_set_matrix(cr, &before);
}

void DrawSuit(const Canvas& canvas, int suit, double cx, double cy, double size, bool flipped) {
  cairo_t* cr = canvas.cr();
  Saved saved(cr);
  cairo_translate(cr, cx, cy);
  // Turning after the translation pivots the suit on its own centre, so it stays at (cx, cy).
  if (flipped) cairo_rotate(cr, std::numbers::pi);
  SuitPath(cr, suit, 0, 0, size);
  canvas.SetColour(kSuits[suit].ink);
  cairo_fill(cr);
}

} // namespace durak::assets
