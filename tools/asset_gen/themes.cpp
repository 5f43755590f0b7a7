/*
 * Draws the theme pictures, the coin and the advert pictures with cairo. A theme number picks a
 * row of kPalettes and, in Pattern and DrawButton, a branch of its own, so the order of the table
 * and those tests must agree. ThemePictures pairs each theme drawing with its name and pixel size,
 * and some drawings rely on that size. DrawSwatch reuses Background and Pattern, so the small
 * preview follows any change to the large pictures. The functions leave colours, line settings
 * and, in DrawAdPoster, the scale changed on the canvas.
 */
#include "tools/asset_gen/themes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/asset_gen/card_face.h"
#include "tools/asset_gen/suits.h"

namespace durak::assets {
namespace {

constexpr double kPi = std::numbers::pi;

struct Palette {
  uint32_t inner; // background: the middle of its glow
  uint32_t outer; // and its edges
  bool linear;    // top-to-bottom gradient rather than a glow from the upper middle
  uint32_t boxFill;
  uint32_t boxEdge;
  uint32_t chatFill;
  // The button colours the screens tint this theme's white button with, for the swatch.
  uint32_t buttons[4];
  // How many leading entries of buttons are in use, 4 at most. The rest of the array is
  // zero-filled and must not be drawn.
  int buttonCount;
  double buttonRadius; // in pixels of the 220-pixel-high button picture
};

// Indexed by theme number without a range check, so a theme must lie between 0 and kThemeCount -
// 1. The rows are filled by position: a new field in Palette shifts the values after it.
constexpr Palette kPalettes[kThemeCount] = {
    // Felt: the green cloth of a card table, orange buttons.
    {0x2E8E5E, 0x0E3A25, false, 0xFFFFFF, 0xD0D0D0, 0xFFF3A6, {0xF29F05}, 1, 36},
    // Night: deep blue with gold.
    {0x22336A, 0x090F24, true, 0xFFF8E6, 0xE2C27A, 0xFFE9A8, {0xF2C14E, 0xE8D9B5}, 2, 110},
    // Carnival: wine red with bright buttons in turn.
    {0x962D4B,
     0x3A0E20,
     false,
     0xFFF4EC,
     0xE7B9A6,
     0xFFE3B8,
     {0xF29F05, 0x4FB3E8, 0x6FD08C, 0xF26D5B},
     4,
     48},
};

// Paints everything inside the current clip, which is how DrawSwatch gets rounded corners. The
// width and height only place the gradient.
void Background(const Canvas& canvas, int theme, double width, double height) {
  const Palette& p = kPalettes[theme];
  cairo_t* cr = canvas.cr();
  const Colour inner = Hex(p.inner);
  const Colour outer = Hex(p.outer);
  cairo_pattern_t* gradient;
  if (p.linear) {
    gradient = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, outer.r, outer.g, outer.b);
  } else {
    // The light starts from a point a little above the centre of the outer circle. Past that
    // circle cairo goes on with the last stop: on the 336 x 224 swatch the radius is 168 while the
    // lower corners are about 215 away, so they get the plain outer colour.
    gradient = cairo_pattern_create_radial(width / 2, height * 0.33, 0, width / 2, height * 0.4,
                                           height * 0.75);
    cairo_pattern_add_color_stop_rgb(gradient, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, outer.r, outer.g, outer.b);
  }
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  // The context holds its own reference to the source, so this gives up only the one from the
  // create call.
  cairo_pattern_destroy(gradient);
  if (p.linear) {
    // A soft golden light over the top, where the title sits.
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(width / 2, height * 0.18, 0, width / 2, height * 0.18, width);
    // Both stops have the same gold and only the alpha falls, from 0.22 to 0, so the light fades
    // out without a visible rim.
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.84, 0.45, 0.22);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.84, 0.45, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  }
}

// A small four-pointed sparkle.
void Sparkle(cairo_t* cr, double cx, double cy, double r) {
  // Adds to the path only; the caller fills it. Both control points of each curve sit at the
  // centre, which pulls the sides inwards and leaves four thin points.
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx, cy, cx, cy, cx + r, cy);
  cairo_curve_to(cr, cx, cy, cx, cy, cx, cy + r);
  cairo_curve_to(cr, cx, cy, cx, cy, cx - r, cy);
  cairo_curve_to(cr, cx, cy, cx, cy, cx, cy - r);
  cairo_close_path(cr);
}

// White shapes on transparent ground; the screens tint them faint.
void Pattern(const Canvas& canvas, int theme, double width, double height, double scale) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(Hex(0xFFFFFF));
  if (theme == 0) {
    // Spacing grows with scale: at the 320-pixel background it is 120 * 320 / 720, about 53
    // pixels. The loops run one step past the edges so that the pattern has no bare border.
    const double step = 120 * scale;
    int row = 0;
    for (double y = step / 2; y < height + step; y += step, ++row) {
      // Each row starts one suit later than the row above: row 0 with suit 0, row 1 with suit 1,
      // and row 4 with suit 0 again. Odd rows also start half a step further right.
      int suit = row % 4;
      for (double x = (row % 2 ? step : step / 2); x < width + step; x += step) {
        Saved saved(cr);
        cairo_translate(cr, x, y);
        // About 15 degrees, to the left for even suit numbers and to the right for odd ones.
        cairo_rotate(cr, (suit % 2 ? 1 : -1) * 0.26);
        SuitPath(cr, suit, 0, 0, 46 * scale);
        cairo_fill(cr);
        suit = (suit + 1) % 4;
      }
    }
  } else if (theme == 1) {
    // A fixed scatter of sparkles, the same on every run.
    uint32_t seed = 7;
    auto next = [&seed] {
      // Unsigned arithmetic wraps at 32 bits, which this generator needs. The top 24 bits divided
      // by 2^24 give a value from 0 up to but not including 1.
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 140; ++i) {
      // The three draws are separate statements to fix their order. Swapping them, or adding one,
      // moves the sparkles that follow.
      const double x = next() * width;
      const double y = next() * height;
      const double r = (4 + next() * 12) * scale;
      Sparkle(cr, x, y, r);
      cairo_fill(cr);
    }
    const double step = 240 * scale;
    int suit = 0;
    for (double y = step * 0.75; y < height; y += step)
      for (double x = (static_cast<int>(y / step) % 2 ? step : step / 2); x < width; x += step) {
        SuitPath(cr, suit, x, y, 30 * scale);
        cairo_fill(cr);
        suit = (suit + 1) % 4;
      }
  } else {
    // Harlequin: a lattice of diamonds, every other one filled.
    const double w = 90 * scale, h = 130 * scale;
    cairo_set_line_width(cr, 3 * scale);
    int row = 0;
    // Rows are half a diamond apart and odd rows shift by half a width, so the diamonds interlock
    // edge to edge.
    for (double y = 0; y < height + h; y += h / 2, ++row) {
      for (double x = (row % 2 ? w / 2 : 0); x < width + w; x += w) {
        cairo_move_to(cr, x, y - h / 2);
        cairo_line_to(cr, x + w / 2, y);
        cairo_line_to(cr, x, y + h / 2);
        cairo_line_to(cr, x - w / 2, y);
        cairo_close_path(cr);
        // Column plus row picks one diamond in three: columns 0 and 3 in row 0, column 2 in row 1.
        if ((static_cast<int>(x / w) + row) % 3 == 0) {
          // Keeps the path, which the stroke below still needs; a plain fill would drop it and
          // lose the outline.
          cairo_fill_preserve(cr);
        }
        cairo_stroke(cr);
      }
    }
  }
}

void DrawBackground(const Canvas& canvas, int theme) {
  Background(canvas, theme, canvas.Width(), canvas.Height());
}

// The pattern is laid out for the 720-unit-wide screen, whatever the picture's size.
void DrawPattern(const Canvas& canvas, int theme) {
  Pattern(canvas, theme, canvas.Width(), canvas.Height(), canvas.Width() / 720.0);
}

// White, shaded towards the bottom, so a tint gives a lit button of that colour.
void DrawButton(const Canvas& canvas, int theme) {
  const Palette& p = kPalettes[theme];
  cairo_t* cr = canvas.cr();
  const double w = canvas.Width(), h = canvas.Height();
  // A corner can't be rounder than half the picture's height: at 220 high the limit is 110, which
  // is just what the Night palette asks for.
  const double r = std::min(p.buttonRadius, h / 2);
  const double lip = theme == 2 ? 14 : 6;
  // The lower edge, a shade darker, shows under the face.
  canvas.SetColour(Hex(0xB8B8B8));
  // The edge and the face have the same height, with the edge moved down by lip. For theme 2 the
  // edge spans 14 to 220 and the face 0 to 206, which leaves a 14-pixel strip in view.
  canvas.RoundedRect(0, lip, w, h - lip, r);
  cairo_fill(cr);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, h - lip);
  cairo_pattern_add_color_stop_rgb(face, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.88, 0.88, 0.88);
  cairo_set_source(cr, face);
  canvas.RoundedRect(0, 0, w, h - lip, r);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  if (theme == 1) {
    // An engraved line inside the pill's edge.
    cairo_set_source_rgba(cr, 0.72, 0.72, 0.72, 1);
    cairo_set_line_width(cr, 4);
    canvas.RoundedRect(12, 12, w - 24, h - lip - 24, r - 12);
    cairo_stroke(cr);
  }
}

// The points are pixels of the 128 x 128 picture and don't scale with the canvas. The unused theme
// number is there to match ThemePicture::draw.
void DrawArrow(const Canvas& canvas, int) {
  cairo_t* cr = canvas.cr();
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_set_line_width(cr, 16);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 34, 46);
  cairo_line_to(cr, 64, 80);
  cairo_line_to(cr, 94, 46);
  cairo_stroke(cr);
}

// Shared by the three message boxes. With chat set, the body takes the upper 80% of the height and
// the tail the rest.
void Box(const Canvas& canvas, int theme, double radius, bool chat) {
  const Palette& p = kPalettes[theme];
  cairo_t* cr = canvas.cr();
  const double w = canvas.Width(), h = canvas.Height();
  const double body = chat ? h * 0.8 : h;
  // The inset of 2 leaves room for the outer half of the 3-wide outline, 1.5 pixels. The radius
  // stops at half the inset height: DrawFastMessage asks for 56 at 112 high and gets 54, which
  // makes full round ends.
  canvas.RoundedRect(2, 2, w - 4, body - 4, std::min(radius, body / 2 - 2));
  if (chat) {
    // The tail joins the body's path before the fill, so one fill and one stroke cover both. Its
    // base lies 2 pixels above the body's lower edge, so no gap shows between them.
    cairo_move_to(cr, w * 0.16, body - 4);
    cairo_line_to(cr, w * 0.10, h - 3);
    cairo_line_to(cr, w * 0.30, body - 4);
    cairo_close_path(cr);
  }
  canvas.SetColour(Hex(chat ? p.chatFill : p.boxFill));
  cairo_fill_preserve(cr);
  canvas.SetColour(Hex(p.boxEdge));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void DrawFastMessage(const Canvas& canvas, int theme) {
  Box(canvas, theme, canvas.Height() / 2, false);
}
void DrawTypedWord(const Canvas& canvas, int theme) {
  Box(canvas, theme, 32, false);
}
void DrawChat(const Canvas& canvas, int theme) {
  Box(canvas, theme, 40, true);
}

// A white field with a grey edge; the drop-down has its chevron.
void Field(const Canvas& canvas, bool chevron) {
  cairo_t* cr = canvas.cr();
  const double w = canvas.Width(), h = canvas.Height();
  canvas.RoundedRect(2, 2, w - 4, h - 4, 28);
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_fill_preserve(cr);
  canvas.SetColour(Hex(0xC8C8C8));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  if (!chevron) return;
  canvas.SetColour(Hex(0x8A8A8A));
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Placed from the right edge, so it stays 48 to 96 pixels from it at any width.
  cairo_move_to(cr, w - 96, h / 2 - 12);
  cairo_line_to(cr, w - 72, h / 2 + 12);
  cairo_line_to(cr, w - 48, h / 2 - 12);
  cairo_stroke(cr);
}

void DrawDrop(const Canvas& canvas, int) {
  Field(canvas, true);
}
void DrawInput(const Canvas& canvas, int) {
  Field(canvas, false);
}

// The theme in miniature for its picker: background, pattern and its button colours.
void DrawSwatch(const Canvas& canvas, int theme) {
  const Palette& p = kPalettes[theme];
  cairo_t* cr = canvas.cr();
  const double w = canvas.Width(), h = canvas.Height();
  {
    // Limits the clip to this block; the buttons and cards below are drawn without it.
    Saved saved(cr);
    canvas.RoundedRect(0, 0, w, h, 24);
    cairo_clip(cr);
    Background(canvas, theme, w, h);
    // Pattern draws in solid white, so it goes into a group that is then painted once at 16%.
    // Places where a fill and a stroke overlap stay as faint as the rest.
    cairo_push_group(cr);
    Pattern(canvas, theme, w, h, 0.45);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.16);
  }
  const double pill = 30, gap = 12;
  // pill is half a button's width, so a button is 60 wide. Four buttons take 4 * 60 + 3 * 12 =
  // 276, and on the 336-wide swatch the first starts at x = 30.
  const double total = p.buttonCount * pill * 2 + (p.buttonCount - 1) * gap;
  for (int i = 0; i < p.buttonCount; ++i) {
    const double x = (w - total) / 2 + i * (pill * 2 + gap);
    canvas.RoundedRect(x, h - 56, pill * 2, 30, 15);
    canvas.SetColour(Hex(p.buttons[i]));
    cairo_fill(cr);
  }
  // Two small cards in the middle.
  for (int k = 0; k < 2; ++k) {
    Saved saved(cr);
    cairo_translate(cr, w / 2 + (k ? 18 : -18), h * 0.40);
    cairo_rotate(cr, k ? 0.18 : -0.18);
    // Drawn around the origin, so the card turns about its own middle. The second card, with suit
    // 1, overlaps the first.
    canvas.RoundedRect(-26, -36, 52, 72, 7);
    canvas.SetColour(Hex(0xFFFFFF));
    cairo_fill(cr);
    DrawSuit(canvas, k ? 1 : 0, 0, 0, 28);
  }
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ThemePicture>& ThemePictures() {
  static const std::vector<ThemePicture> pictures = {
      {"bg", kBackgroundWidth, kBackgroundHeight, DrawBackground},
      {"subbg", kBackgroundWidth, kBackgroundHeight, DrawPattern},
      {"button", 1120, 220, DrawButton},
      {"arrow", 128, 128, DrawArrow},
      {"fastmessage", 1120, 112, DrawFastMessage},
      {"typedword", 640, 160, DrawTypedWord},
      {"chat", 560, 220, DrawChat},
      {"drop", 1040, 176, DrawDrop},
      {"input", 1040, 176, DrawInput},
      {"swatch", 336, 224, DrawSwatch},
  };
  return pictures;
}

void DrawCoin(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const double c = canvas.Width() / 2.0;
  // At 256 pixels c is 128 and r is 120. The shadow, moved down by 6, then ends at 254, still
  // inside the picture. Both axes use the width, so the canvas must be square.
  const double r = c - 8;
  // A drop shadow, then the rim and the face.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_arc(cr, c, c + 6, r, 0, 2 * kPi);
  cairo_fill(cr);
  canvas.SetColour(Hex(0xB8790C));
  cairo_arc(cr, c, c, r, 0, 2 * kPi);
  cairo_fill(cr);
  // The highlight starts up and left of the centre, while the outer circle stays on the coin's own
  // centre, so the light seems to come from the upper left.
  cairo_pattern_t* face = cairo_pattern_create_radial(c * 0.75, c * 0.7, 0, c, c, r);
  cairo_pattern_add_color_stop_rgb(face, 0, 1.0, 0.93, 0.55);
  cairo_pattern_add_color_stop_rgb(face, 0.7, 0.98, 0.76, 0.2);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.88, 0.6, 0.1);
  cairo_set_source(cr, face);
  cairo_arc(cr, c, c, r - 12, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  canvas.SetColour(Hex(0xFFE38A));
  cairo_set_line_width(cr, 5);
  cairo_arc(cr, c, c, r - 30, 0, 2 * kPi);
  cairo_stroke(cr);
  // The spade struck into the face: a light edge below, the darker gold above it.
  canvas.SetColour(Hex(0xFFEFB0));
  // The light copy is drawn first and 4 pixels lower; the dark one then hides all but its lower
  // edge. The other order would cover the dark spade.
  SuitPath(cr, 0, c, c + 4, r * 0.95);
  cairo_fill(cr);
  canvas.SetColour(Hex(0xCF8A0E));
  SuitPath(cr, 0, c, c, r * 0.95);
  cairo_fill(cr);
  // Gloss.
  cairo_save(cr);
  cairo_translate(cr, c * 0.72, c * 0.58);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, r * 0.42, r * 0.18);
  // A unit circle under the uneven scale becomes a tilted ellipse. The path outlives
  // cairo_restore, so the fill below still has it, but a colour set before the restore would be
  // lost.
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
}

void DrawAdPoster(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  // Laid out on a 720 x 1280 frame.
  cairo_scale(cr, canvas.Width() / 720.0, canvas.Height() / 1280.0);
  const double w = 720, h = 1280;
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.20, 0.10, 0.42);
  cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.78, 0.36, 0.45);
  cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.70, 0.45);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // Rays from behind the fan.
  {
    Saved saved(cr);
    cairo_translate(cr, w / 2, h * 0.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    for (int i = 0; i < 18; ++i) {
      cairo_move_to(cr, 0, 0);
      // Eighteen wedges start 20 degrees apart and are about 8 degrees wide, so they go once round
      // without touching. The radius of 1280 reaches past the corners of the frame.
      cairo_arc(cr, 0, 0, h, i * kPi / 9, i * kPi / 9 + kPi / 22);
      cairo_close_path(cr);
    }
    cairo_fill(cr);
  }

  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  canvas.CentredText("DURAK", w / 2 + 4, 300 + 6, 150, true);
  canvas.SetColour(Hex(0xFFFFFF));
  canvas.CentredText("DURAK", w / 2, 300, 150, true);
  canvas.SetColour(Hex(0xFFD54F));
  canvas.CentredText("O N L I N E", w / 2, 420, 52, true);

  // A fan of five cards, drawn from the card faces themselves.
  const int fan[5][2] = {{10, 1}, {11, 3}, {12, 2}, {13, 1}, {14, 0}};
  for (int k = 0; k < 5; ++k) {
    Canvas face(kCardPixelWidth, kCardPixelHeight);
    // The call takes the second number of each pair before the first.
    DrawCardFace(face, 1, fan[k][1], fan[k][0]);
    Saved saved(cr);
    cairo_translate(cr, w / 2, h * 0.52 + 300);
    cairo_rotate(cr, (k - 2) * 0.2);
    // The three steps hang the cards from one pivot at y = 965.6, with each card's middle 300
    // above it. They lean from -0.4 to 0.4 radians, and later cards cover earlier ones.
    cairo_translate(cr, -kCardPixelWidth / 2.0, -300 - kCardPixelHeight / 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    canvas.RoundedRect(6, 10, kCardPixelWidth, kCardPixelHeight, 20);
    cairo_fill(cr);
    cairo_set_source_surface(cr, face.Surface(), 0, 0);
    cairo_paint(cr);
  }

  canvas.RoundedRect(w / 2 - 190, 1010, 380, 110, 55);
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_fill(cr);
  canvas.SetColour(Hex(0x3A1C71));
  canvas.CentredText("PLAY  \u25B6", w / 2, 1065, 52, true);
  canvas.SetColour(Hex(0xFFE082));
  canvas.CentredText("\u2605\u2605\u2605\u2605\u2605", w / 2, 1170, 40, false);
}

void DrawAdRing(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const double c = canvas.Width() / 2.0;
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_set_line_width(cr, 12);
  // The line covers 6 on either side of the radius, so the ring's outer edge stays 8 pixels inside
  // the picture.
  cairo_arc(cr, c, c, c - 14, 0, 2 * kPi);
  cairo_stroke(cr);
}

void DrawAdDisc(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  const double c = canvas.Width() / 2.0;
  canvas.SetColour(Hex(0xFFFFFF));
  // One pixel stays free all round, so the smoothed edge isn't cut off by the picture's border.
  cairo_arc(cr, c, c, c - 1, 0, 2 * kPi);
  cairo_fill(cr);
}

void DrawAdPill(const Canvas& canvas) {
  canvas.RoundedRect(0, 0, canvas.Width(), canvas.Height(), canvas.Height() / 2.0);
  canvas.SetColour(Hex(0xFFFFFF));
  cairo_fill(canvas.cr());
}

} // namespace durak::assets
