#pragma once
// The question panel and the pop-ups over a table, in each language: the real AskPanel and
// PopupMessage components, given the texts of the text table after the language is switched the
// way the settings switch it.

#include "sheet.h"

#include <vector>

namespace durak::sdl {
class PictureStore;
}

namespace durak::gallery {

std::vector<Sheet> DialogSheets(sdl::PictureStore& pictures);

} // namespace durak::gallery
