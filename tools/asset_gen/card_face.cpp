/*
 * Draws a complete card face in card units, scaled once to pixels. A blank card is laid down
 * first, the corner index is drawn twice, and the rank then decides the middle: pips up to 10, a
 * court figure for 11 to 13 and an ornament for 14. Suit, rank and card set are used as table
 * indexes without checks, so callers must pass valid ones.
 */
#include "tools/asset_gen/card_face.h"

#include <numbers>
#include <vector>

#include "tools/asset_gen/court_figure.h"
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
// The rows span 104 units, so a `row` of 0.25 lands at 25 + 26 = 51 and 0.5 at 77.
constexpr double kPipBottom = 129;
constexpr double kPipSize = 20;

struct Pip {
  int column; // 0 left, 1 centre, 2 right
  double row; // 0 top .. 1 bottom
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. In the ten, the centre pips at 1/6 and 5/6 sit midway between the side rows at 0
// and 1/3, and at 2/3 and 1.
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
  // Only ranks 2 to 10 have an entry: 2 maps to index 0 and 10 to index 8.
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
    // The comparison is strict, so a pip exactly in the middle row stays upright.
    DrawSuit(canvas, suit, kPipColumn[pip.column], y, kPipSize, pip.row > 0.5);
  }
}

} // namespace

std::string RankLabel(int cardset, int rank) {
  if (rank <= 10) return std::to_string(rank);
  // Letters start at rank 11: a jack takes entry 0 and an ace, 14, entry 3. The card set plays no
  // part for number ranks.
  return kCardSets[cardset].courtletters[rank - 11];
}

void DrawBlankCard(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  // The outline is 1 unit wide and centred on its path, so the inset of 0.5 keeps its outer edge
  // on the card's border, and the smaller radius makes that edge round off at kCardRadius.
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
    // Together the two steps send (x, y) to (kCardWidth - x, kCardHeight - y), so the same drawing
    // lands in the opposite corner, upside down. The turn is undone at the end of the block,
    // before the middle is drawn.
    cairo_translate(cr, kCardWidth, kCardHeight);
    cairo_rotate(cr, std::numbers::pi);
    DrawIndex(canvas, cardset, suit, rank);
  }

  if (rank <= 10)
    DrawPips(canvas, suit, rank);
  else if (rank == 14)
    DrawAceOrnament(canvas, suit);
  else
    DrawCourtFigure(canvas, suit, rank);
}

} // namespace durak::assets
