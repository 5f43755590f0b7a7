#include "tools/asset_gen/court_figure.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "tools/asset_gen/suits.h"

namespace durak::assets {
namespace {

// The panel the figure stands in, inside the corner indices.
constexpr double kPanelX = 27, kPanelY = 12, kPanelW = 56, kPanelH = 130;
constexpr double kCentreX = kPanelX + kPanelW / 2, kCentreY = kPanelY + kPanelH / 2;
// The half-figure is drawn in its own units and filled out to the panel's half.
constexpr double kFigureScale = 1.08;

constexpr Colour kSkin = Hex(0xF6D3B0);
constexpr Colour kGold = Hex(0xE8B030);
constexpr Colour kWhite = Hex(0xFFFFFF);
constexpr double kLine = 0.8;

// The colours of a suit's figures. The red suits are drawn in reds, golds and a blue, with
// dark red outlines; the black suits in blues, golds and black: a court card keeps the colour a
// player tells the suits by.
struct Palette {
  Colour panel; // the ground the figure stands on
  Colour robe;
  Colour second; // the jack's other side and his beret
  Colour outline;
  Colour accent; // jewels, lips, the queen's flower
};

Palette PaletteOf(int suit) {
  const bool red = kSuits[suit].ink.r > 0.5;
  if (red) return {Hex(0xFDF1E6), Hex(0xC62828), Hex(0x2B4C8C), Hex(0x6D1414), Hex(0xD32F2F)};
  return {Hex(0xEEF1F6), Hex(0x24365E), Hex(0x5B7FB8), Hex(0x1A1A1A), Hex(0x2F6BD0)};
}

// Fills the current path and draws its outline.
void Ink(const Canvas& canvas, const Palette& palette, Colour fill, double line = kLine) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(fill);
  cairo_fill_preserve(cr);
  canvas.SetColour(palette.outline);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  Saved saved(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
}

void Dot(const Canvas& canvas, const Palette& pal, double cx, double cy, double r, Colour fill) {
  cairo_new_sub_path(canvas.cr());
  cairo_arc(canvas.cr(), cx, cy, r, 0, 2 * std::numbers::pi);
  Ink(canvas, pal, fill, 0.5);
}

// The shoulders and robe, with a gold yoke and the suit's emblem on a white roundel held at the
// side. Coordinates of the upper half: x about the panel's middle, y up from the dividing line.
void DrawRobe(const Canvas& canvas, const Palette& pal, int suit, int rank) {
  cairo_t* cr = canvas.cr();
  // The robe's two sides; the jack's are of two colours, as court cards part them.
  cairo_move_to(cr, -26, 0);
  cairo_line_to(cr, -26, -9);
  cairo_curve_to(cr, -26, -17, -18, -22, -7, -23);
  cairo_line_to(cr, 0, -23);
  cairo_line_to(cr, 0, 0);
  cairo_close_path(cr);
  Ink(canvas, pal, pal.robe);
  cairo_move_to(cr, 26, 0);
  cairo_line_to(cr, 26, -9);
  cairo_curve_to(cr, 26, -17, 18, -22, 7, -23);
  cairo_line_to(cr, 0, -23);
  cairo_line_to(cr, 0, 0);
  cairo_close_path(cr);
  Ink(canvas, pal, rank == 11 ? pal.second : pal.robe);
  // The yoke over the shoulders and the band down the front.
  cairo_move_to(cr, -17, -19.5);
  cairo_curve_to(cr, -10, -13, 10, -13, 17, -19.5);
  cairo_line_to(cr, 13, -22);
  cairo_curve_to(cr, 6, -18, -6, -18, -13, -22);
  cairo_close_path(cr);
  Ink(canvas, pal, kGold);
  cairo_rectangle(cr, -2.2, -16, 4.4, 16);
  Ink(canvas, pal, kGold);
  for (double y : {-11.0, -5.0})
    Dot(canvas, pal, 0, y, 1.2, rank == 13 ? pal.accent : kWhite);
  // The emblem.
  Dot(canvas, pal, -15, -8, 7.2, kWhite);
  DrawSuit(canvas, suit, -15, -8, 9);
  // The king's sceptre, the queen's flower, the jack's halberd, at the other side.
  if (rank == 13) {
    cairo_rectangle(cr, 14.2, -34, 2.6, 30);
    Ink(canvas, pal, kGold, 0.6);
    Dot(canvas, pal, 15.5, -36, 3, kGold);
    Dot(canvas, pal, 15.5, -36, 1.2, pal.accent);
  } else if (rank == 12) {
    cairo_move_to(cr, 15.5, -4);
    cairo_curve_to(cr, 14, -14, 17, -20, 15.5, -27);
    canvas.SetColour(Hex(0x2E7D32));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    for (int k = 0; k < 5; ++k) {
      const double a = 2 * std::numbers::pi * k / 5;
      Dot(canvas, pal, 15.5 + 2.6 * std::cos(a), -29 + 2.6 * std::sin(a), 1.9, pal.accent);
    }
    Dot(canvas, pal, 15.5, -29, 1.3, kGold);
  } else {
    cairo_rectangle(cr, 14.6, -40, 1.8, 37);
    Ink(canvas, pal, Hex(0x8D6E63), 0.5);
    cairo_move_to(cr, 15.5, -46);
    cairo_line_to(cr, 18.5, -39);
    cairo_line_to(cr, 15.5, -37);
    cairo_line_to(cr, 11.5, -40);
    cairo_close_path(cr);
    Ink(canvas, pal, Hex(0xCFD8DC), 0.6);
  }
}

// Hair behind the head: the queen's falls to her shoulders, the others' is short.
void DrawHairBehind(const Canvas& canvas, const Palette& pal, int rank) {
  cairo_t* cr = canvas.cr();
  if (rank == 12) {
    cairo_move_to(cr, -7, -43);
    cairo_curve_to(cr, -12.5, -41, -13.5, -33, -12.5, -26);
    cairo_curve_to(cr, -12, -22, -10, -20, -7.5, -19.5);
    cairo_line_to(cr, 7.5, -19.5);
    cairo_curve_to(cr, 10, -20, 12, -22, 12.5, -26);
    cairo_curve_to(cr, 13.5, -33, 12.5, -41, 7, -43);
    cairo_close_path(cr);
    Ink(canvas, pal, Hex(0x9C5B2E));
  } else {
    Ellipse(cr, 0, -37, 9.6, 9);
    Ink(canvas, pal, rank == 13 ? Hex(0xBDB5A8) : Hex(0x6D4C33));
  }
}

void DrawFace(const Canvas& canvas, const Palette& pal, int rank) {
  cairo_t* cr = canvas.cr();
  cairo_rectangle(cr, -3.2, -27, 6.4, 5);
  Ink(canvas, pal, kSkin, 0.6);
  Ellipse(cr, 0, -34, 8, 9.6);
  Ink(canvas, pal, kSkin);
  canvas.SetColour(pal.outline);
  for (double x : {-3.1, 3.1}) {
    Ellipse(cr, x, -35, 1.0, 1.25);
    cairo_fill(cr);
  }
  // Brows, a nose and rosy cheeks.
  cairo_set_line_width(cr, 0.6);
  cairo_move_to(cr, -4.6, -37.6);
  cairo_line_to(cr, -1.8, -37.9);
  cairo_move_to(cr, 1.8, -37.9);
  cairo_line_to(cr, 4.6, -37.6);
  cairo_move_to(cr, 0, -34);
  cairo_line_to(cr, -0.8, -31.6);
  cairo_line_to(cr, 0.4, -31.4);
  cairo_stroke(cr);
  canvas.SetColour(Hex(0xE57373, 0.35));
  for (double x : {-4.8, 4.8}) {
    Ellipse(cr, x, -31.8, 1.6, 1.1);
    cairo_fill(cr);
  }
  if (rank == 13) {
    // The king's beard and moustache.
    cairo_move_to(cr, -7.6, -31.5);
    cairo_curve_to(cr, -7, -24, -3, -19.5, 0, -19);
    cairo_curve_to(cr, 3, -19.5, 7, -24, 7.6, -31.5);
    cairo_curve_to(cr, 4, -28.5, -4, -28.5, -7.6, -31.5);
    cairo_close_path(cr);
    Ink(canvas, pal, Hex(0xBDB5A8));
    cairo_move_to(cr, -4.5, -29.4);
    cairo_curve_to(cr, -2, -31, 2, -31, 4.5, -29.4);
    canvas.SetColour(pal.outline);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  } else {
    cairo_move_to(cr, -2, -29.6);
    cairo_curve_to(cr, -1, -28.6, 1, -28.6, 2, -29.6);
    canvas.SetColour(pal.accent);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
}

void DrawHeadwear(const Canvas& canvas, const Palette& pal, int rank) {
  cairo_t* cr = canvas.cr();
  if (rank == 13) {
    // A tall crown of five points with jewels.
    cairo_move_to(cr, -9.5, -41);
    cairo_line_to(cr, -10.5, -54);
    cairo_line_to(cr, -5.5, -47.5);
    cairo_line_to(cr, 0, -57);
    cairo_line_to(cr, 5.5, -47.5);
    cairo_line_to(cr, 10.5, -54);
    cairo_line_to(cr, 9.5, -41);
    cairo_close_path(cr);
    Ink(canvas, pal, kGold);
    cairo_rectangle(cr, -10, -44, 20, 3.6);
    Ink(canvas, pal, kGold, 0.6);
    Dot(canvas, pal, -10.5, -54.5, 1.4, pal.accent);
    Dot(canvas, pal, 0, -57.5, 1.6, pal.second);
    Dot(canvas, pal, 10.5, -54.5, 1.4, pal.accent);
    Dot(canvas, pal, 0, -42.2, 1.3, pal.accent);
  } else if (rank == 12) {
    // A small crown of three rounded points over the hair.
    cairo_move_to(cr, -8, -41.5);
    cairo_line_to(cr, -8.5, -48);
    cairo_line_to(cr, -4, -45);
    cairo_line_to(cr, 0, -50.5);
    cairo_line_to(cr, 4, -45);
    cairo_line_to(cr, 8.5, -48);
    cairo_line_to(cr, 8, -41.5);
    cairo_close_path(cr);
    Ink(canvas, pal, kGold);
    Dot(canvas, pal, -8.5, -48.5, 1.3, kWhite);
    Dot(canvas, pal, 0, -51, 1.5, kWhite);
    Dot(canvas, pal, 8.5, -48.5, 1.3, kWhite);
    Dot(canvas, pal, 0, -43.2, 1.2, pal.second);
  } else {
    // A beret tipped to one side, with a long feather.
    cairo_move_to(cr, 5, -45);
    cairo_curve_to(cr, 10, -53, 16, -57, 23, -61);
    cairo_curve_to(cr, 20, -55, 14, -49, 8, -44);
    cairo_close_path(cr);
    Ink(canvas, pal, kGold, 0.6);
    Ellipse(cr, 1, -43, 12, 4.6);
    Ink(canvas, pal, pal.second);
    cairo_rectangle(cr, -9.5, -42.4, 19, 2.4);
    Ink(canvas, pal, kGold, 0.6);
  }
}

// One half of the double-ended figure, standing on the dividing line.
void DrawHalf(const Canvas& canvas, int suit, int rank) {
  const Palette pal = PaletteOf(suit);
  DrawRobe(canvas, pal, suit, rank);
  DrawHairBehind(canvas, pal, rank);
  DrawFace(canvas, pal, rank);
  DrawHeadwear(canvas, pal, rank);
}

} // namespace

void DrawCourtFigure(const Canvas& canvas, int suit, int rank) {
  cairo_t* cr = canvas.cr();
  const Colour ink = kSuits[suit].ink;
  canvas.RoundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 5);
  canvas.SetColour(PaletteOf(suit).panel);
  cairo_fill_preserve(cr);
  {
    // The figure stays inside the panel, as printed cards keep it inside the frame.
    Saved clipped(cr);
    cairo_clip(cr);
    for (double turn : {0.0, std::numbers::pi}) {
      Saved half(cr);
      cairo_translate(cr, kCentreX, kCentreY);
      cairo_rotate(cr, turn);
      cairo_scale(cr, kFigureScale, kFigureScale);
      DrawHalf(canvas, suit, rank);
    }
  }
  canvas.RoundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 5);
  canvas.SetColour(ink);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_move_to(cr, kPanelX, kCentreY);
  cairo_line_to(cr, kPanelX + kPanelW, kCentreY);
  canvas.SetColour(Colour{ink.r, ink.g, ink.b, 0.6});
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void DrawAceOrnament(const Canvas& canvas, int suit) {
  cairo_t* cr = canvas.cr();
  const Colour ink = kSuits[suit].ink;
  constexpr double cx = 55, cy = 77;
  // A wreath of two rings and four small suits about the large one.
  for (const auto& [radius, width] : {std::pair{35.0, 1.4}, std::pair{38.5, 0.6}}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    canvas.SetColour(Colour{ink.r, ink.g, ink.b, 0.55});
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  for (int k = 0; k < 4; ++k) {
    const double a = std::numbers::pi / 2 * k;
    const double x = cx + 35 * std::cos(a), y = cy + 35 * std::sin(a);
    // Each small suit breaks the rings.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, 6.5, 0, 2 * std::numbers::pi);
    canvas.SetColour(kWhite);
    cairo_fill(cr);
    DrawSuit(canvas, suit, x, y, 9, k == 1);
  }
  DrawSuit(canvas, suit, cx, cy, 48);
}

} // namespace durak::assets
