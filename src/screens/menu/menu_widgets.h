#pragma once
// The controls of the menu's panels, made in code in the dialogs' palette: an on/off switch, a
// drop-down whose list opens as a sheet in the middle of the screen, a round icon button with a
// caption, the labelled row of a settings list and a waiting spinner.

#include "platform/color.h"
#include "platform/controls/dropdown.h"
#include "platform/geometry.h"
#include "text/localization_text.h"

#include <string>
#include <vector>

namespace durak {

class Button;
class Element;
class Localization;
class Toggle;

namespace menu_widgets {

inline constexpr float kRowHeight = 104;
// What a finger may press is at least this tall, whatever the control draws.
inline constexpr float kTouchHeight = 96;
inline constexpr Vec2 kSwitchSize{112, 64};
inline constexpr Vec2 kDropSize{300, 80};
inline constexpr float kListRow = 84;
inline constexpr float kListWidth = 520;
inline constexpr float kRoundButton = 104;
inline constexpr Color kTrackOff = Color::Rgba8(0xC9, 0xC9, 0xC9);
inline constexpr Color kOnWhite{1, 1, 1, 1};

// A drop-down whose list (its template) is put in the middle of the screen each time it opens,
// so a long list is seen whole wherever the control stands.
class CentredDropdown : public Cloneable<CentredDropdown, Dropdown> {
protected:
  void Activate() override;
};

// The switch: a grey pill with the knob at the left, or, through the toggle's check mark, an
// orange one with the knob at the right. Placed by its centre.
Toggle& Switch(Element& parent, std::string name);

// The control shows the chosen option; its list has one row per option, the chosen one marked.
// With a localization and pairs, the options follow the language; plain texts stay as given.
Dropdown& DropDown(Element& parent, std::string name, Localization* localization,
                   const std::vector<TextPair>& options);
Dropdown& DropDown(Element& parent, std::string name, const std::vector<std::string>& options);

// A round white button `kRoundButton` across with a glyph (or a picture when `picture` is set),
// and a caption under it that follows the language.
Button& RoundButton(Element& parent, std::string name, Localization& localization,
                    std::string_view glyph, const std::string& picture, TextPair caption);

// A full-width row `kRowHeight` high with its label at the left and a divider under it; the
// control goes in the returned row, placed at its right edge by the caller, and leaves the label
// all but `controlRoom` of the row.
Element& Row(Element& parent, std::string name, Localization& localization, TextPair label,
             float controlRoom = kDropSize.x + 60);
// Puts `control` at the right edge of `row`, centred in height.
void AtRight(Element& control, float margin = 24);
// Makes `control` kTouchHeight tall to the finger while its drawn children keep their height.
void TallTarget(Element& control);

} // namespace menu_widgets
} // namespace durak
