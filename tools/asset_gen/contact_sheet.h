#pragma once
// One picture of everything the generator wrote, for a person to look over at a glance.

#include <string>

namespace durak::assets {

// Reads the written pictures back from `outdir` and saves contact_sheet.png there: the faces of
// both sets at their design width, then the backs, suit icons, rule icons and avatars.
bool WriteContactSheet(const std::string& outdir);

} // namespace durak::assets
