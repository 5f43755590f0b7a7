#include "tools/asset_gen/card_face.h"

#include <numbers>
#include <vector>

#include "tools/asset_gen/suits.h"

namespace durak::assets {
namespace {

constexpr Colour kEdge = Hex(0xBDBDBD);

// The corner index: rank above a small suit, in the top-left; the bottom-right copy is the
// same drawing turned half a turn about the card's centre.
constexpr double kIndexX = 15.5;
constexpr double kIndexRankY = 19.5;
constexpr double kIndexRankSize = 30;
constexpr double kIndexRankWidth = 21;
constexpr double kIndexSuitY = 40;
constexpr double kIndexSuitSize = 14;

// Pips sit on three columns and between two rows; the lower half is printed upside down.
constexpr double kPipColumn[3] = {39, 55, 71};
constexpr double kPipTop = 25;
constexpr double kPipBottom = 129;
constexpr double kPipSize = 20;

struct Pip {
  int column; // 0 left, 1 centre, 2 right
  double row; // 0 top .. 1 bottom
};

const std::vector<Pip>& PipLayout(int rank) {
  constexpr double t = 1.0 / 3, s = 1.0 / 6;
  static const std::vector<Pip> layouts[9] = {
      {{1, 0}, {1, 1}},
      {{1, 0}, {1, 0.5}, {1, 1}},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {0, t}, {2, t}, {1, 0.5}, {0, 2 * t}, {2, 2 * t}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, s}, {0, t}, {2, t}, {0, 2 * t}, {2, 2 * t}, {1, 5 * s}, {0, 1}, {2, 1}},
  };
  return layouts[rank - 2];
}

void DrawIndex(const Canvas& canvas, int cardset, int suit, int rank) {
  canvas.SetColour(kSuits[suit].ink);
  canvas.CentredText(RankLabel(cardset, rank), kIndexX, kIndexRankY, kIndexRankSize, true,
                     kIndexRankWidth);
  DrawSuit(canvas, suit, kIndexX, kIndexSuitY, kIndexSuitSize);
}

void DrawPips(const Canvas& canvas, int suit, int rank) {
  for (const Pip& pip : PipLayout(rank)) {
    const double y = kPipTop + pip.row * (kPipBottom - kPipTop);
    DrawSuit(canvas, suit, kPipColumn[pip.column], y, kPipSize, pip.row > 0.5);
  }
}

// Jack, queen and king: a framed panel tinted after the suit, the court letter large in it and
// the suit beneath as its emblem.
void DrawCourt(const Canvas& canvas, int cardset, int suit, int rank) {
  cairo_t* cr = canvas.cr();
  const Colour ink = kSuits[suit].ink;
  const bool red = ink.r > 0.5;
  constexpr double x = 28, y = 12, w = 54, h = 130;
  canvas.RoundedRect(x, y, w, h, 5);
  canvas.SetColour(red ? Hex(0xFCEBEB) : Hex(0xECEFF3));
  cairo_fill_preserve(cr);
  canvas.SetColour(ink);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  canvas.RoundedRect(x + 3, y + 3, w - 6, h - 6, 3);
  canvas.SetColour(Colour{ink.r, ink.g, ink.b, 0.45});
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  canvas.SetColour(ink);
  canvas.CentredText(RankLabel(cardset, rank), 55, 60, 58, true, w - 12);
  DrawSuit(canvas, suit, 55, 108, 30);
  // Small suits in the panel's corners frame the picture as court cards' borders do.
  DrawSuit(canvas, suit, x + 9, y + 10, 7);
  DrawSuit(canvas, suit, x + w - 9, y + 10, 7);
  DrawSuit(canvas, suit, x + 9, y + h - 10, 7, true);
  DrawSuit(canvas, suit, x + w - 9, y + h - 10, 7, true);
}

} // namespace

std::string RankLabel(int cardset, int rank) {
  if (rank <= 10) return std::to_string(rank);
  return kCardSets[cardset].courtletters[rank - 11];
}

void DrawBlankCard(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  canvas.RoundedRect(0.5, 0.5, kCardWidth - 1, kCardHeight - 1, kCardRadius - 0.5);
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_fill_preserve(cr);
  canvas.SetColour(kEdge);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void DrawCardFace(const Canvas& canvas, int cardset, int suit, int rank) {
  cairo_t* cr = canvas.cr();
  Saved saved(cr);
  cairo_scale(cr, kCardScale, kCardScale);
  DrawBlankCard(canvas);

  DrawIndex(canvas, cardset, suit, rank);
  {
    Saved turned(cr);
    cairo_translate(cr, kCardWidth, kCardHeight);
    cairo_rotate(cr, std::numbers::pi);
    DrawIndex(canvas, cardset, suit, rank);
  }

  if (rank <= 10)
    DrawPips(canvas, suit, rank);
  else if (rank == 14)
    DrawSuit(canvas, suit, kCardWidth / 2, kCardHeight / 2, 56);
  else
    DrawCourt(canvas, cardset, suit, rank);
}

} // namespace durak::assets
