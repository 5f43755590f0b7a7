#include "tools/asset_gen/icons.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "tools/asset_gen/suits.h"

namespace durak::assets {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr Colour kTile = Hex(0x1E6B45); // the default table felt
constexpr Colour kWhite = Hex(0xFFFFFF);
constexpr Colour kArrow = Hex(0xFFD54F);
constexpr Colour kForbid = Hex(0xD9483B);
constexpr Colour kBackRed = Hex(0xA91E22);

// Every rule icon sits on the same rounded felt tile, so a row of them reads as one family.
void Tile(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  canvas.RoundedRect(4, 4, 120, 120, 24);
  canvas.SetColour(kTile);
  cairo_fill_preserve(cr);
  canvas.SetColour(Hex(0x000000, 0.25));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

enum class Side { face, back, blank };

// A small card centred on (cx, cy), turned by `angle`; a face shows `suit`.
void MiniCard(const Canvas& canvas, double cx, double cy, double angle, Side side, int suit = 1,
              double w = 32, double h = 44) {
  cairo_t* cr = canvas.cr();
  Saved saved(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  canvas.RoundedRect(-w / 2, -h / 2, w, h, 4);
  canvas.SetColour(kWhite);
  cairo_fill_preserve(cr);
  canvas.SetColour(Hex(0x000000, 0.35));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  if (side == Side::blank) return;
  if (side == Side::face) {
    DrawSuit(canvas, suit, 0, 0, h * 0.45);
    return;
  }
  canvas.RoundedRect(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6, 2);
  canvas.SetColour(kBackRed);
  cairo_fill(cr);
}

void Arrow(const Canvas& canvas, double x0, double y0, double x1, double y1) {
  cairo_t* cr = canvas.cr();
  const double a = std::atan2(y1 - y0, x1 - x0);
  constexpr double kHead = 11;
  canvas.SetColour(kArrow);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1 - kHead * 0.6 * std::cos(a), y1 - kHead * 0.6 * std::sin(a));
  cairo_stroke(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - kHead * std::cos(a - 0.5), y1 - kHead * std::sin(a - 0.5));
  cairo_line_to(cr, x1 - kHead * std::cos(a + 0.5), y1 - kHead * std::sin(a + 0.5));
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A player: head and shoulders.
void Figure(const Canvas& canvas, double cx, double cy) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(kWhite);
  cairo_arc(cr, cx, cy - 6, 7, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy + 14, 12, kPi, 2 * kPi);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The "not allowed" sign laid over a pictogram.
void Forbidden(const Canvas& canvas, double cx, double cy, double r) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(kForbid);
  cairo_set_line_width(cr, 6);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - r * 0.7071, cy - r * 0.7071);
  cairo_line_to(cr, cx + r * 0.7071, cy + r * 0.7071);
  cairo_stroke(cr);
}

// Throwing in: the attacked card at the bottom, arrows from whoever may add to it.
void ThrowFrom(const Canvas& canvas, std::initializer_list<std::pair<double, double>> players) {
  Tile(canvas);
  MiniCard(canvas, 64, 92, 0, Side::face, 1);
  for (auto [x, y] : players) {
    Figure(canvas, x, y);
    const double dx = 64 - x, dy = 80 - (y + 18);
    const double len = std::hypot(dx, dy);
    Arrow(canvas, x + dx / len * 4, y + 18 + dy / len * 4, 64 - dx / len * 20, 80 - dy / len * 14);
  }
}

void ThrowAll(const Canvas& c) {
  ThrowFrom(c, {{26, 30}, {64, 22}, {102, 30}});
}
void ThrowNear(const Canvas& c) {
  ThrowFrom(c, {{24, 40}, {104, 40}});
}
void ThrowOne(const Canvas& c) {
  ThrowFrom(c, {{64, 22}});
}

// The deck as it lies on the table: a few backs, slightly offset.
void Deck(const Canvas& canvas, double cx, double cy) {
  for (int i = 2; i >= 0; --i)
    MiniCard(canvas, cx + i * 2.5, cy - i * 2.5, 0, Side::back, 0, 36, 50);
}

// The trump lies across the bottom of the deck; its mark goes on the end that shows.
void TrumpUnderDeck(const Canvas& c, Side side) {
  Tile(c);
  MiniCard(c, 80, 66, kPi / 2, side, 0, 42, 62);
  Deck(c, 40, 64);
}

void TrumpOne(const Canvas& c) {
  TrumpUnderDeck(c, Side::blank);
  DrawSuit(c, 1, 92, 66, 26);
}

void TrumpHide(const Canvas& c) {
  TrumpUnderDeck(c, Side::back);
  c.SetColour(kArrow);
  c.CentredText("?", 93, 66, 32, true);
}

void TrumpNone(const Canvas& c) {
  Tile(c);
  cairo_t* cr = c.cr();
  SuitPath(cr, 1, 64, 64, 56);
  c.SetColour(kWhite);
  cairo_fill(cr);
  Forbidden(c, 64, 64, 40);
}

// Transferring: the attacked card handed on along a curved arrow to the next player.
void TransferPicture(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  MiniCard(canvas, 36, 74, -0.15, Side::face, 0);
  MiniCard(canvas, 44, 80, 0.1, Side::face, 2);
  Figure(canvas, 100, 72);
  canvas.SetColour(kArrow);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 42, 48);
  cairo_curve_to(cr, 52, 22, 86, 20, 96, 42);
  cairo_stroke(cr);
  Arrow(canvas, 94, 38, 99, 52);
}

void TransferOn(const Canvas& c) {
  Tile(c);
  TransferPicture(c);
}

void TransferOff(const Canvas& c) {
  Tile(c);
  TransferPicture(c);
  Forbidden(c, 64, 64, 44);
}

} // namespace

const RuleIcon kRuleIcons[8] = {
    {"throw_all", ThrowAll},       {"throw_near", ThrowNear},   {"throw_one", ThrowOne},
    {"trump_one", TrumpOne},       {"trump_hide", TrumpHide},   {"trump_none", TrumpNone},
    {"transfer_off", TransferOff}, {"transfer_on", TransferOn},
};

void DrawSuitIcon(const Canvas& canvas, int suit) {
  cairo_t* cr = canvas.cr();
  const double c = kSuitIconSize / 2.0;
  SuitPath(cr, suit, c, c, kSuitIconSize * 0.78);
  canvas.SetColour(kWhite);
  cairo_set_line_width(cr, 8);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  DrawSuit(canvas, suit, c, c, kSuitIconSize * 0.78);
}

} // namespace durak::assets
