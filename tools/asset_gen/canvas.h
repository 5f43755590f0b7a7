#pragma once
// A thin owner of a cairo image surface and its context, with the few drawing helpers every
// picture of the generator shares. Drawing itself goes straight to cairo through cr().

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/color.h"

namespace durak::assets {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB, as the colours are written in DESIGN.md.
constexpr Colour Hex(uint32_t rgb, double alpha = 1.0) {
  return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                alpha};
}

// A colour of the app's palette (effects/look.h), for a picture drawn to match the screens.
constexpr Colour FromPalette(Color colour) {
  return Colour{colour.r, colour.g, colour.b, colour.a};
}

inline constexpr const char* kFontFamily = "DejaVu Sans";

class Canvas {
public:
  // A transparent ARGB picture of width x height pixels.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return context; }
  cairo_surface_t* Surface() const { return surface; }
  int Width() const { return width; }
  int Height() const { return height; }

  void SetColour(Colour colour) const;
  // Adds a rounded rectangle to the current path.
  void RoundedRect(double x, double y, double w, double h, double radius) const;
  // Fills `text` so that its ink box is centred on (cx, cy); `maxwidth` > 0 squeezes wider text
  // horizontally, as printed cards do with "10".
  void CentredText(std::string_view text, double cx, double cy, double size, bool bold,
                   double maxwidth = 0) const;
  bool SavePng(const std::string& path) const;

private:
  int width;
  int height;
  cairo_surface_t* surface;
  cairo_t* context;
};

// Restores the cairo state when it goes out of scope.
class Saved {
public:
  explicit Saved(cairo_t* _cr) : cr(_cr) { cairo_save(cr); }
  ~Saved() { cairo_restore(cr); }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

private:
  cairo_t* cr;
};

} // namespace durak::assets
