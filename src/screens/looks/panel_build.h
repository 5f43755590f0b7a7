#pragma once
// Pieces the looks and coin panels are built from in code: a dimmed backdrop, a white card with
// its shadow, labels that follow the language, and the primary and secondary buttons.

#include "platform/color.h"
#include "platform/geometry.h"
#include "text/localization_text.h"

#include <string>

namespace durak {

class Button;
class Element;
class Localization;
class Text;

namespace panel_build {

inline constexpr Color kMutedInk = Color::Rgba8(0x6B, 0x6B, 0x6B);
inline constexpr Vec2 kWideButton{560, 110};

// Anchors and pivot at one point of the parent (0..1 each), placed at `position` from it.
Element& Place(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
// Covers the parent, with the edges moved in by `inset` (left, bottom) and (right, top).
Element& Stretch(Element& parent, std::string name, Vec2 insetMin = {}, Vec2 insetMax = {});

// A full-screen 40% black backdrop that takes every press; a tap on it presses the button it
// carries.
Button& Backdrop(Element& panel);
// The white card with rounded corners and a soft shadow, centred at `position`.
Element& PanelCard(Element& panel, Vec2 position, Vec2 size);

// A text in `element`'s rectangle, in the current language and relabelled on every change when
// a Localization is given (Russian otherwise).
Text& Label(Element& element, std::string name, const TextPair& text, float size, Color color,
            bool bold, Localization* localization);

// A themed button: the picture of the first theme tinted with the primary colour, a bold label.
Button& PrimaryButton(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                      const TextPair& text, Localization* localization);
// White with a grey border and a bold dark label.
Button& SecondaryButton(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                        const TextPair& text, Localization* localization);

} // namespace panel_build
} // namespace durak
