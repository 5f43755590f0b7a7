/*
 * Draws a card back in card units, which one scale at the start turns into pixels. The blank card
 * comes first, then a pattern chosen by number, painted under a clip so that it may run past the
 * inner rectangle without touching the margin. The pattern functions share small path helpers:
 * Diamond and Ellipse only add to the current path, while Rosette also fills it, so a caller has
 * to finish its own path before calling Rosette.
 */
#include "tools/asset_gen/card_back.h"

#include <cmath>
#include <numbers>

#include "tools/asset_gen/card_face.h"

namespace durak::assets {
namespace {

constexpr double kMargin = 7;
constexpr double kInnerX = kMargin, kInnerY = kMargin;
constexpr double kInnerW = kCardWidth - 2 * kMargin, kInnerH = kCardHeight - 2 * kMargin;
constexpr double kCentreX = kCardWidth / 2, kCentreY = kCardHeight / 2;

// `rx` and `ry` are half the width and half the height. Each diamond is its own closed sub-path,
// so many can be gathered and filled at once.
void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_move_to(cr, cx, cy - ry);
  cairo_line_to(cr, cx + rx, cy);
  cairo_line_to(cr, cx, cy + ry);
  cairo_line_to(cr, cx - rx, cy);
  cairo_close_path(cr);
}

// Adds an ellipse turned by `angle` about its centre to the path.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
  cairo_matrix_t before;
  // Putting the matrix back leaves the ellipse already added unchanged, and a later stroke gets an
  // even width instead of one stretched by `rx` and `ry`. Neither radius may be 0, since cairo
  // rejects a matrix it can't invert.
  cairo_get_matrix(cr, &before);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_set_matrix(cr, &before);
}

// A four-petalled rosette, the motif shared by the lattice medallion and the damask.
void Rosette(const Canvas& canvas, double cx, double cy, double r, Colour petal, Colour heart) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(petal);
  // Petals point up, right, down and left for `i` from 0 to 3. Each is centred r / 2 away and is r
  // / 2 long each way, so it runs from the centre out to `r`.
  for (int i = 0; i < 4; ++i) {
    const double a = i * std::numbers::pi / 2;
    Ellipse(cr, cx + r * 0.5 * std::sin(a), cy - r * 0.5 * std::cos(a), r * 0.28, r * 0.5, a);
  }
  cairo_fill(cr);
  canvas.SetColour(heart);
  cairo_arc(cr, cx, cy, r * 0.18, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

void Lattice(const Canvas& canvas, Colour ground, Colour line, Colour knot) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(ground);
  cairo_paint(cr);
  constexpr double kStep = 9;
  canvas.SetColour(line);
  cairo_set_line_width(cr, 1.1);
  // Two diagonals leave the top edge at each `d`, one to each side. The range goes a card height
  // beyond both sides because a line starting at -kCardHeight still reaches the bottom-left
  // corner, and one from the far right leans back in the same way.
  for (double d = -kCardHeight; d < kCardWidth + kCardHeight; d += kStep) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + kCardHeight, kCardHeight);
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d - kCardHeight, kCardHeight);
  }
  cairo_stroke(cr);
  // Knots where the lines cross: on a lattice of pitch kStep/2 the crossings sit at every
  // (i + j) even point of the half-step grid.
  canvas.SetColour(knot);
  // The step is a double, so the halves are kept: i = 1, j = 1 puts a knot at (4.5, 4.5), while i
  // = 1, j = 0 has an odd sum and gets none.
  for (int i = 0; i * kStep / 2 <= kCardWidth; ++i)
    for (int j = 0; j * kStep / 2 <= kCardHeight; ++j)
      if ((i + j) % 2 == 0) Diamond(cr, i * kStep / 2, j * kStep / 2, 1.3, 1.3);
  cairo_fill(cr);

  // The medallion: an oval of plain ground holding a rosette.
  Ellipse(cr, kCentreX, kCentreY, 24, 30);
  canvas.SetColour(ground);
  // The path is kept so that the same oval can be outlined next.
  cairo_fill_preserve(cr);
  canvas.SetColour(line);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  Rosette(canvas, kCentreX, kCentreY, 17, line, knot);
}

void Damask(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const Colour ground = Hex(0x1D5B38), motif = Hex(0x3C8C5C), light = Hex(0xA5D6A7);
  canvas.SetColour(ground);
  cairo_paint(cr);
  // Flowers on a staggered grid: four large petals, four small ones between them, and a seed
  // between each pair of neighbours.
  constexpr double kDx = 24, kDy = 24;
  for (int row = -1; row * kDy <= kCardHeight + kDy; ++row)
    for (int col = -1; col * kDx <= kCardWidth + kDx; ++col) {
      // Odd rows move half a step to the right; row -1 counts as odd too, since -1 % 2 is -1 and
      // not zero. Row 3 lies at the card's mid-height and is shifted, so the centre falls between
      // two flowers, under the medallion.
      const double x = col * kDx + (row % 2 ? kDx / 2 : 0) + kCentreX - 4 * kDx;
      const double y = row * kDy + kCentreY - 3 * kDy;
      for (int i = 0; i < 4; ++i) {
        // The half step turns these petals to the diagonals, between the upright and level ones of
        // the rosette drawn over them.
        const double a = (i + 0.5) * std::numbers::pi / 2;
        Ellipse(cr, x + 6 * std::sin(a), y - 6 * std::cos(a), 1.6, 3.4, a);
      }
      canvas.SetColour(Hex(0x2F7A4D));
      // This fill also empties the path; otherwise Rosette would paint the small petals in its own
      // colour.
      cairo_fill(cr);
      Rosette(canvas, x, y, 10, motif, light);
      Diamond(cr, x + kDx / 2, y, 1.6, 2.6);
      // The flower below and to the right is (12, 24) away, so (6, 12) is the midpoint between the
      // two.
      Diamond(cr, x + kDx / 4, y + kDy / 2, 1.2, 1.2);
      canvas.SetColour(light);
      cairo_fill(cr);
    }
  Ellipse(cr, kCentreX, kCentreY, 22, 28);
  canvas.SetColour(ground);
  cairo_fill_preserve(cr);
  canvas.SetColour(light);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  Ellipse(cr, kCentreX, kCentreY, 18.5, 24.5);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  Rosette(canvas, kCentreX, kCentreY, 16, light, Hex(0xFFFFFF));
}

void BlackAndGold(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const Colour gold = Hex(0xD4AF37), dim = Hex(0xD4AF37, 0.35);
  canvas.SetColour(Hex(0x131313));
  cairo_paint(cr);
  // Rays from the centre, a sunburst in the spirit of art deco.
  canvas.SetColour(dim);
  cairo_set_line_width(cr, 0.8);
  // 48 rays stand 7.5 degrees apart. They start 20 units out, which keeps them from merging into a
  // blot at the centre.
  for (int i = 0; i < 48; ++i) {
    const double a = i * std::numbers::pi / 24;
    cairo_move_to(cr, kCentreX + 20 * std::cos(a), kCentreY + 20 * std::sin(a));
    cairo_line_to(cr, kCentreX + 120 * std::cos(a), kCentreY + 120 * std::sin(a));
  }
  cairo_stroke(cr);
  // Nested frames, then the corner fans and the central jewel.
  canvas.SetColour(gold);
  for (double inset : {4.0, 7.0}) {
    canvas.RoundedRect(kInnerX + inset, kInnerY + inset, kInnerW - 2 * inset, kInnerH - 2 * inset,
                       3);
    cairo_set_line_width(cr, inset == 4.0 ? 1.4 : 0.6);
    cairo_stroke(cr);
  }
  // The third number is the fan's starting angle in units of pi. With y pointing down, 0 at the
  // top left sweeps from right to down, and each next corner adds a quarter turn, so all four open
  // towards the middle.
  const double corners[4][3] = {{kInnerX + 7, kInnerY + 7, 0},
                                {kInnerX + kInnerW - 7, kInnerY + 7, 0.5},
                                {kInnerX + kInnerW - 7, kInnerY + kInnerH - 7, 1},
                                {kInnerX + 7, kInnerY + kInnerH - 7, 1.5}};
  for (const auto& c : corners) {
    const double start = c[2] * std::numbers::pi;
    cairo_move_to(cr, c[0], c[1]);
    cairo_arc(cr, c[0], c[1], 14, start, start + std::numbers::pi / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    canvas.SetColour(Hex(0x131313));
    cairo_set_line_width(cr, 0.8);
    // Three dark ribs at 22.5, 45 and 67.5 degrees split the fan into four equal blades.
    for (int k = 1; k < 4; ++k) {
      const double a = start + k * std::numbers::pi / 8;
      cairo_move_to(cr, c[0], c[1]);
      cairo_line_to(cr, c[0] + 14 * std::cos(a), c[1] + 14 * std::sin(a));
    }
    cairo_stroke(cr);
    // The next corner's fan is filled with whatever colour is set, so gold must be back before the
    // loop goes round.
    canvas.SetColour(gold);
  }
  Diamond(cr, kCentreX, kCentreY, 22, 32);
  canvas.SetColour(Hex(0x131313));
  cairo_fill_preserve(cr);
  canvas.SetColour(gold);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  Diamond(cr, kCentreX, kCentreY, 14, 21);
  // The source is still the gold of the outline above.
  cairo_fill(cr);
  Diamond(cr, kCentreX, kCentreY, 6, 9);
  canvas.SetColour(Hex(0x131313));
  cairo_fill(cr);
}

} // namespace

void DrawCardBack(const Canvas& canvas, int shirt) {
  cairo_t* cr = canvas.cr();
  Saved saved(cr);
  cairo_scale(cr, kCardScale, kCardScale);
  DrawBlankCard(canvas);
  {
    // The clip ends with this block, before the border rule is stroked; under it the outer half of
    // that line would be cut off.
    Saved clipped(cr);
    canvas.RoundedRect(kInnerX, kInnerY, kInnerW, kInnerH, 5);
    cairo_clip(cr);
    switch (shirt) {
    case 0:
      Lattice(canvas, Hex(0xA91E22), Hex(0xEF8A80), Hex(0xFFFFFF, 0.85));
      break;
    case 1:
      Lattice(canvas, Hex(0x17477E), Hex(0x8EC5F5), Hex(0xFFFFFF, 0.85));
      break;
    case 2:
      Damask(canvas);
      break;
    // Number 3 lands here, and so does any number outside the range.
    default:
      BlackAndGold(canvas);
      break;
    }
  }
  // A fine rule along the pattern's edge finishes it like a printed border.
  canvas.RoundedRect(kInnerX, kInnerY, kInnerW, kInnerH, 5);
  canvas.SetColour(Hex(0x000000, 0.25));
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
}

} // namespace durak::assets
