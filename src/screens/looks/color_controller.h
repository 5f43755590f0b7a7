#pragma once
// The three fixed colours of the seat badges' notes. The pass and raking notes' colours live with
// the badges that paint them; this adds the third, so the whole set reads as one name.

#include "platform/color.h"
#include "table/player_gui.h"

namespace durak::ColorController {

inline constexpr Color GreenPale = Color::Rgba8(109, 255, 116);

} // namespace durak::ColorController
