#pragma once
// The three fixed colours of the seat badges' notes.

#include "platform/color.h"

namespace durak::ColorController {

inline constexpr Color YellowPale{1, 231 / 255.0f, 128 / 255.0f, 1};
inline constexpr Color RedPale{1, 128 / 255.0f, 128 / 255.0f, 1};
inline constexpr Color GreenPale = Color::Rgba8(109, 255, 116);

} // namespace durak::ColorController
