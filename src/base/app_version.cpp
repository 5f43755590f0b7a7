#include "base/app_version.h"

#include <string_view>

// Only this file is compiled with the version, so a new version rebuilds one object.
#ifndef DURAK_APP_VERSION
#error "DURAK_APP_VERSION must be defined by the build"
#endif

namespace durak {

namespace {

constexpr std::string_view kVersion = DURAK_APP_VERSION;

// Reads "major.minor.patch"; missing or non-numeric parts count as 0.
constexpr int32_t VersionNumber(std::string_view text) {
  int32_t parts[3] = {0, 0, 0};
  int part = 0;
  for (char c : text) {
    if (c == '.') {
      if (++part == 3) break;
    } else if (c >= '0' && c <= '9') {
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      break;
    }
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

static_assert(VersionNumber("0.1.0") == 100 && VersionNumber("2.13.7") == 21307);

} // namespace

std::string AppVersion() {
  return std::string(kVersion);
}

int32_t AppVersionNumber() {
  return VersionNumber(kVersion);
}

} // namespace durak
