// The desktop finds its fonts through fontconfig.
#include "platform/sdl/fonts.h"

#include <fontconfig/fontconfig.h>

namespace durak::sdl {

// Fontconfig returns its closest match, so a missing family can still yield the path of another
// font.
std::string FontSet::FindFontFile(const std::string& pattern) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path;
  if (FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
    // Both substitutions must precede FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
      FcChar8* file = nullptr;
      // The string belongs to the match, so it is copied before the match is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(wanted);
  }
  FcConfigDestroy(config);
  return path;
}

} // namespace durak::sdl
