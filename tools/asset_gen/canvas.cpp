/*
 * Wraps the life of a cairo surface and context, and builds the shared shapes and text on top of
 * them. Drawing changes the pixels held by the surface, which reach a file only through SavePng.
 */
#include "tools/asset_gen/canvas.h"

#include <numbers>

namespace durak::assets {

// Members are initialised in the order the class declares them, so `surface` must stay declared
// before `context`, which is created from it.
Canvas::Canvas(int _width, int _height)
    : width(_width), height(_height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height)),
      context(cairo_create(surface)) {
  cairo_set_antialias(context, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(context);
  cairo_surface_destroy(surface);
}

void Canvas::SetColour(Colour colour) const {
  cairo_set_source_rgba(context, colour.r, colour.g, colour.b, colour.a);
}

// cairo_arc draws a line from the current point to its start, which gives the straight sides
// between the corners. The new sub-path keeps such a line from being drawn from an earlier shape.
void Canvas::RoundedRect(double x, double y, double w, double h, double radius) const {
  constexpr double kQuarter = std::numbers::pi / 2;
  cairo_new_sub_path(context);
  cairo_arc(context, x + w - radius, y + radius, radius, -kQuarter, 0);
  cairo_arc(context, x + w - radius, y + h - radius, radius, 0, kQuarter);
  cairo_arc(context, x + radius, y + h - radius, radius, kQuarter, 2 * kQuarter);
  cairo_arc(context, x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(context);
}

void Canvas::CentredText(std::string_view text, double cx, double cy, double size, bool bold,
                         double maxwidth) const {
  const std::string s(text);
  Saved saved(context);
  cairo_select_font_face(context, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context, size);
  cairo_text_extents_t ext;
  cairo_text_extents(context, s.c_str(), &ext);
  // Ink 42 wide with a `maxwidth` of 21 gives 0.5. The origin moves to (cx, cy) before the
  // scaling, so the text shrinks evenly towards its centre.
  const double squeeze = (maxwidth > 0 && ext.width > maxwidth) ? maxwidth / ext.width : 1.0;
  cairo_translate(context, cx, cy);
  cairo_scale(context, squeeze, 1.0);
  cairo_move_to(context, -ext.x_bearing - ext.width / 2, -ext.y_bearing - ext.height / 2);
  cairo_show_text(context, s.c_str());
}

// Returns false when the file can't be written, and also when the surface itself is in an error
// state.
bool Canvas::SavePng(const std::string& path) const {
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace durak::assets
