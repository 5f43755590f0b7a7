#pragma once
// The version of the installed app, as the build stamps it.

#include <cstdint>
#include <string>

namespace durak {

// The version text, e.g. "0.1.0". Saved game stacks carry it, so a stack written by another
// version is never resumed.
std::string AppVersion();

// The same version as one integer, major * 10000 + minor * 100 + patch (0.1.0 is 100).
int32_t AppVersionNumber();

} // namespace durak
