#pragma once
// The palette and sizes the table, the panels, the dialogs and the pop-ups are drawn with, in one
// place.

#include "platform/color.h"

namespace durak::look {

inline constexpr Color kPanel{1, 1, 1, 0.96f};
inline constexpr Color kBackdrop{0, 0, 0, 0.4f};
inline constexpr Color kShadow{0, 0, 0, 0.07f};
inline constexpr Color kInk = Color::Rgba8(0x1B, 0x1B, 0x1B);
inline constexpr Color kPrimary = Color::Rgba8(0xF2, 0x9F, 0x05);
inline constexpr Color kSecondary = Color::Rgba8(0xFF, 0xFF, 0xFF);
inline constexpr Color kSecondaryBorder = Color::Rgba8(0xD0, 0xD0, 0xD0);

inline constexpr float kPanelRadius = 24;
inline constexpr float kButtonRadius = 18;
inline constexpr float kChipRadius = 24;

inline constexpr float kPanelTitleSize = 40;
inline constexpr float kButtonTextSize = 34;
inline constexpr float kBodySize = 28;
// The least a longer text may shrink to where its room is fixed.
inline constexpr float kMinPanelTitleSize = 26;
inline constexpr float kMinButtonTextSize = 26;
inline constexpr float kMinBodySize = 20;

} // namespace durak::look
