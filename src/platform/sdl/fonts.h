#pragma once
// DejaVu Sans, regular and bold, found through fontconfig and opened with SDL_ttf at each pixel
// size asked for. Metrics are in design units: measured with the font opened at the design size.

#include "platform/sdl/sdl_handles.h"
#include "platform/text.h"

#include <map>
#include <string>
#include <utility>

namespace durak::sdl {

class FontSet : public FontMetrics {
public:
  FontSet();
  ~FontSet() override;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // False when the font files are missing; text is then not drawn and measures zero.
  bool ok() const { return ttfReady_ && !regularPath_.empty() && !boldPath_.empty(); }
  const std::string& fontFile(bool bold) const { return bold ? boldPath_ : regularPath_; }

  // Null when the font cannot be opened. Sizes are clamped to 1..512.
  TTF_Font* Font(int pixelSize, bool bold);

  float TextWidth(std::string_view utf8, float fontSize, bool bold) override;
  float LineHeight(float fontSize, bool bold) override;

  // The font file for a pattern such as "DejaVu Sans:bold" (fontconfig's pick on the desktop, the
  // packaged file in the browser); empty if none.
  static std::string FindFontFile(const std::string& pattern);

private:
  bool ttfReady_ = false;
  std::string regularPath_;
  std::string boldPath_;
  std::map<std::pair<int, bool>, FontPtr> fonts_;
};

} // namespace durak::sdl
