#pragma once
// Building blocks of the screens' full-screen panels, made in code: a dimmed backdrop, a solid
// white rounded card with a soft shadow, labels that follow the language, rounded primary and
// secondary buttons with a pressed look, themed picture buttons, and a round close button. The look
// follows the app's palette (effects/look.h), so a panel and a question over it read as
// one app.

#include "effects/look.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/text.h"
#include "text/localization_text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

class Button;
class Canvas;
class Element;
class Localization;

namespace panel_kit {

inline constexpr Color kMuted = Color::Rgba8(0x75, 0x75, 0x75);
inline constexpr Color kTitleInk = look::kInk;
// The zebra rows of lists; their opacity is what alternates.
inline constexpr Color kRowTint = Color::Rgba8(0xE3, 0xDA, 0xC9);
inline constexpr float kTitleSize = 40;
inline constexpr float kNoteSize = 22;
inline constexpr float kButtonHeight = 100;
inline constexpr float kGap = 16;

// Stretched over the parent, inset by the offsets of its corners.
void Stretch(Element& element, Vec2 offsetMin = {}, Vec2 offsetMax = {});
// Stretched over the part of the canvas that no notch or rounded corner covers, for an element
// whose parent spans the canvas.
void FitSafeArea(Element& element, const Canvas& canvas);
// A new child stretched the same way as Stretch.
Element& Fill(Element& parent, std::string name, Vec2 offsetMin = {}, Vec2 offsetMax = {});
// A child anchored at one point of its parent, placed by its pivot.
Element& Place(Element& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position,
               Vec2 size);
// Centred at the parent's bottom edge, `margin` above it.
void AtBottom(Element& element, float margin);
// The full-width band at the top of the parent, `height` high, `top` below the parent's top edge.
Element& TopBand(Element& parent, std::string name, float top, float height, float inset = 0);

// A full-screen panel root (stretched, hidden) with its backdrop: a 40% black layer that takes
// every press that misses the card, so nothing under the panel reacts.
Element& ScreenPanel(Element& parent, std::string name);
// The same 40% black layer over the whole panel, as a button: a tap beside the card presses it.
Button& Backdrop(Element& panel);
// The white card centred on the panel, with a soft shadow; it stops presses too. It is opaque:
// the panels stand over the busy menu and table, which would read through the card's rows.
Element& PanelCard(Element& panel, Vec2 size);
// The card's soft shadow under `element`: three faint rounded layers, each larger and lower,
// reaching `raise` above the element's top edge.
void SoftShadow(Element& element, float radius, float raise = 0);
// A rounded "Border" with its "Face" 2 units inside, as buttons and boxes are drawn; the
// border is `inset` in from the element's top and bottom.
void BorderedFace(Element& element, Color border, Color face, float radius, float inset = 0);

// A single-line text on `holder` itself, middle-aligned.
Text& Caption(Element& holder, std::string text, float size, Color color, bool bold = false,
              TextAlignH alignH = TextAlignH::Center);
Text& Label(Element& parent, std::string name, std::string_view text, float size, Color color,
            bool bold = false, TextAlignH alignH = TextAlignH::Center);
// A label fixed by the layout, relabelled when the language changes.
Text& LocalLabel(Element& parent, std::string name, Localization& localization, TextPair text,
                 float size, Color color, bool bold = false,
                 TextAlignH alignH = TextAlignH::Center);
// The same, in Russian and fixed when no localization is given.
Text& LocalLabel(Element& parent, std::string name, Localization* localization, TextPair text,
                 float size, Color color, bool bold = false,
                 TextAlignH alignH = TextAlignH::Center);

// A panel title in the card's top band, clear of the close button; it shrinks to fit the longer
// language. Relabelled on language changes when a localization is given.
Text& TitleLabel(Element& card, Localization* localization, TextPair text);

// Rounded buttons of the given size at the parent's centre; place them afterwards.
Button& PrimaryButton(Element& parent, std::string name, Localization& localization, TextPair label,
                      Vec2 size);
// With a label its owner sets.
Button& PrimaryButton(Element& parent, std::string name, std::string_view label, Vec2 size);
Button& SecondaryButton(Element& parent, std::string name, Localization& localization,
                        TextPair label, Vec2 size);
Button& SecondaryButton(Element& parent, std::string name, Localization* localization,
                        TextPair label, Vec2 size);
// A button on the first theme's picture, tinted with the primary colour, with a bold label. The
// theme controller repaints the picture and colour of such buttons, so it keeps an Image. The
// label is "Inner/Label", inside the picture's rim.
Button& ThemedButton(Element& parent, std::string name, Localization* localization, TextPair label,
                     Vec2 size);
// A 96-unit round "✕" in the parent's top-right corner.
Button& CloseButton(Element& parent, std::string name = "ButClose");
// Runs `action` on every click of the button.
void OnClick(Button& button, std::function<void()> action);
// The panel fades in, over 0.2 s, whenever it is shown.
void FadesIn(Element& panel);

// Darkens the rounded shapes of a button while it is held and fades them while it is disabled,
// as the plain buttons' own looks do for their pictures.
class PressLook : public Cloneable<PressLook> {
public:
  struct Shape {
    std::string path; // from this element
    Color color;      // its normal colour
  };
  std::vector<Shape> shapes;

protected:
  void Update() override;

private:
  Color shownTint_{1, 1, 1, 1};
};

} // namespace panel_kit
} // namespace durak
