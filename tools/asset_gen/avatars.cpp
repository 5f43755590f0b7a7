/*
 * Paints two round avatars straight in canvas pixels, with no scaling, so the canvas has to be
 * kAvatarSize on each side. Both pictures begin with the shared disc and then add layers from back
 * to front, each covering part of what is below. The bot's frames differ only in how far its eyes
 * are open, which the frame number selects.
 */
#include "tools/asset_gen/avatars.h"

#include "effects/look.h"

#include <numbers>

namespace durak::assets {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCentre = kAvatarSize / 2.0;
// The 3-pixel ring is centred on this radius, so it reaches 94 + 1.5 = 95.5, just inside the half
// size of 96.
constexpr double kRadius = kAvatarSize / 2.0 - 2;

void Disc(const Canvas& canvas, Colour fill, Colour ring) {
  cairo_t* cr = canvas.cr();
  cairo_arc(cr, kCentre, kCentre, kRadius, 0, 2 * kPi);
  canvas.SetColour(fill);
  cairo_fill_preserve(cr);
  canvas.SetColour(ring);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// One eye of the bot's screen; `open` is 1 wide open, 0.5 lidded, 0 shut.
void BotEye(const Canvas& canvas, double cx, double cy, double open) {
  cairo_t* cr = canvas.cr();
  constexpr double r = 12;
  const Colour glow = Hex(0x4FC3F7);
  // Angles grow clockwise on the screen because y points down, so the arc from 0.2 to 0.8 pi is a
  // curve sagging below its centre.
  if (open == 0) {
    canvas.SetColour(glow);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy - 4, r * 0.9, 0.2 * kPi, 0.8 * kPi);
    cairo_stroke(cr);
    return;
  }
  // A cairo clip can only shrink, so the saved state is what lifts it again before the next eye is
  // drawn.
  Saved saved(cr);
  // The lid comes down from above: only the part of the eye below it shows.
  cairo_rectangle(cr, cx - r - 1, cy + r - 2 * r * open, 2 * r + 2, 2 * r * open + 1);
  // With `open` at 0.5 the rectangle starts at cy + 12 - 12 = cy, leaving the lower half of the
  // eye; at 1 it starts at cy - 12 and shows all of it.
  cairo_clip(cr);
  canvas.SetColour(glow);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  // The highlight ends at cy - 0.5, so the half-open lid hides it completely.
  canvas.SetColour(Hex(0xFFFFFF, 0.9));
  cairo_arc(cr, cx + 4, cy - 4, 3.5, 0, 2 * kPi);
  cairo_fill(cr);
}

} // namespace

void DrawEmptyUser(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  Disc(canvas, Hex(0xCFD8DC), Hex(0xB0BEC5));
  Saved saved(cr);
  // The clip radius of 92.5 is the inner edge of the ring, so the shoulders, whose ellipse runs on
  // below the disc, can't paint over it.
  cairo_arc(cr, kCentre, kCentre, kRadius - 1.5, 0, 2 * kPi);
  cairo_clip(cr);
  canvas.SetColour(Hex(0x90A4AE));
  cairo_arc(cr, kCentre, 78, 34, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, kCentre, 190);
  cairo_scale(cr, 64, 66);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The path isn't part of the saved state and its points were transformed when added, so the
  // ellipse keeps its shape after the restore.
  cairo_restore(cr);
  cairo_fill(cr);
}

void DrawBot(const Canvas& canvas, int frame) {
  cairo_t* cr = canvas.cr();
  const Colour metal = Hex(0xCFD8DC), edge = Hex(0x546E7A), screen = Hex(0x263238);
  Disc(canvas, Hex(0xFFE082), Hex(0xF2B705));

  // Antenna with a lamp in the primary colour.
  canvas.SetColour(edge);
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, kCentre, 58);
  cairo_line_to(cr, kCentre, 34);
  cairo_stroke(cr);
  cairo_arc(cr, kCentre, 30, 9, 0, 2 * kPi);
  canvas.SetColour(FromPalette(look::kPrimary));
  cairo_fill_preserve(cr);
  canvas.SetColour(edge);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);

  // Ears, then the head over them.
  for (double x : {30.0, 148.0}) {
    canvas.RoundedRect(x, 88, 14, 36, 6);
    canvas.SetColour(metal);
    cairo_fill_preserve(cr);
    canvas.SetColour(edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  canvas.RoundedRect(40, 58, 112, 96, 28);
  canvas.SetColour(metal);
  cairo_fill_preserve(cr);
  canvas.SetColour(edge);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);

  canvas.RoundedRect(54, 72, 84, 66, 20);
  canvas.SetColour(screen);
  cairo_fill(cr);

  // `frame` indexes this table unchecked, so it must be from 0 to kBotFrames - 1.
  constexpr double kOpen[kBotFrames] = {1, 0.5, 0};
  BotEye(canvas, 78, 98, kOpen[frame]);
  BotEye(canvas, 114, 98, kOpen[frame]);

  canvas.SetColour(Hex(0x4FC3F7));
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, kCentre, 112, 12, 0.2 * kPi, 0.8 * kPi);
  cairo_stroke(cr);
  canvas.SetColour(Hex(0xF48FB1, 0.8));
  for (double x : {64.0, 128.0}) {
    cairo_arc(cr, x, 122, 5, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

} // namespace durak::assets
