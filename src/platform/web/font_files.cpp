// The browser build carries its fonts in its packaged files (see web/CMakeLists.txt).
#include "platform/sdl/fonts.h"

#include "platform/web/packaged_files.h"

namespace durak::sdl {

std::string FontSet::FindFontFile(const std::string& pattern) {
  const bool bold = pattern.find(":bold") != std::string::npos;
  return std::string(web::kFontDirectory) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

} // namespace durak::sdl
