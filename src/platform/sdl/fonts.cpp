/*
 * Opens fonts on demand, cached by pixel size and weight, and measures text with them. Fonts open
 * only at whole pixel sizes, so measurements are taken at the rounded size and scaled back to the
 * one asked for.
 */
#include "platform/sdl/fonts.h"

#include <algorithm>
#include <cmath>

namespace durak::sdl {

namespace {
constexpr int kMaxPixelSize = 512;

int PixelSize(float fontSize) {
  return std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxPixelSize);
}
} // namespace

FontSet::FontSet()
    : ttfReady_(TTF_Init() == 0), regularPath_(FindFontFile("DejaVu Sans")),
      boldPath_(FindFontFile("DejaVu Sans:bold")) {}

FontSet::~FontSet() {
  // Fonts have to be closed while SDL_ttf is still initialised; the map itself would be destroyed
  // only after TTF_Quit.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontSet::Font(int pixelSize, bool bold) {
  if (!ok()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto [it, added] = fonts_.try_emplace({pixelSize, bold});
  // A failed open leaves a null entry, so it is not tried again.
  if (added) it->second.reset(TTF_OpenFont(fontFile(bold).c_str(), pixelSize));
  return it->second.get();
}

float FontSet::TextWidth(std::string_view utf8, float fontSize, bool bold) {
  const int size = PixelSize(fontSize);
  TTF_Font* font = Font(size, bold);
  if (!font || utf8.empty()) return 0;
  int width = 0;
  int height = 0;
  if (TTF_SizeUTF8(font, std::string(utf8).c_str(), &width, &height) != 0) return 0;
  // At font size 20.4 the font opens at 20, and a measured width of 100 becomes 102.
  return static_cast<float>(width) * fontSize / static_cast<float>(size);
}

float FontSet::LineHeight(float fontSize, bool bold) {
  const int size = PixelSize(fontSize);
  TTF_Font* font = Font(size, bold);
  if (!font) return 0;
  return static_cast<float>(TTF_FontLineSkip(font)) * fontSize / static_cast<float>(size);
}

} // namespace durak::sdl
