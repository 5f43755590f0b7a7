/*
 * Builds the menu's controls as trees of named elements, layering plates, captions and marks in
 * the order they are drawn. The switch and the drop-down pass through TallTarget once their parts
 * are in place, which enlarges the press area and leaves the drawing as it was. The drop-down also
 * carries a hidden list sheet, which it moves to the middle of the canvas on opening. Row labels
 * and round button captions start in the current language and carry a localization component that
 * holds both wordings.
 */
#include "screens/menu/menu_widgets.h"

#include "effects/look.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "text/localization.h"

namespace durak::menu_widgets {

using panel_kit::Caption;
using panel_kit::Place;
using panel_kit::Stretch;

namespace {

constexpr Color kRowDivider = Color::Rgba8(0xEC, 0xE6, 0xDA);
constexpr Color kChosenRow = Color::Rgba8(0xFD, 0xEE, 0xD2);
constexpr Color kDim = look::kBackdrop;
constexpr float kKnob = 52;
// Far enough past the list's edges to cover any screen the list opens on.
constexpr float kDimReach = 4000;

// `x` is measured from the track's centre, negative to the left. The shade is added before the
// face, so the face hides all of it but the soft edge and the 2 units by which it hangs lower.
void Knob(Element& track, float x) {
  Element& knob = Place(track, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {kKnob, kKnob});
  Element& shade = Place(knob, "Shade", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {kKnob, kKnob});
  RoundedImage::Build(shade, look::kShadow.WithAlpha(0.18f), kKnob / 2, 2);
  Element& face = Place(knob, "Face", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kKnob, kKnob});
  RoundedImage::Build(face, kOnWhite, kKnob / 2);
}

// The list sheet: a dim layer over the screen, a white card with its rows, and the row template
// with its label and the chosen row's plate and tick.
void BuildListTemplate(Element& dropdown, size_t options) {
  // The extra 32 is the 16 unit inset of Content at the top and at the bottom, so the rows fit
  // exactly: 3 options give 3 * 84 + 32 = 284.
  const float height = static_cast<float>(options) * kListRow + 32;
  Element& sheet =
      Place(dropdown, "Template", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kListWidth, height});
  // Added first, so that it lies behind the card and the rows.
  Element& dim = sheet.AddChild("Dim");
  Stretch(dim, {-kDimReach, -kDimReach}, {kDimReach, kDimReach});
  // Presses on the dim layer go through it to the shade under the list, which closes it.
  dim.AddComponent<Image>(Picture{}, kDim).raycastTarget = false;
  panel_kit::SoftShadow(sheet, look::kPanelRadius);
  RoundedImage::Build(panel_kit::Fill(sheet, "Body"), look::kPanel.WithAlpha(1),
                      look::kPanelRadius);

  Element& content = sheet.AddChild("Content");
  Stretch(content, {16, 16}, {-16, -16});
  // One row stands for all the options; it hangs from the top edge of Content and takes its full
  // width.
  Element& item = content.AddChild("Item");
  item.SetAnchors({0, 1}, {1, 1});
  item.pivot = {0.5f, 1};
  item.sizeDelta = {0, kListRow};
  item.AddComponent<Button>();
  Element& check = item.AddChild("Checkmark");
  // The plate is added before the label so that the chosen row's colour lies under its text. The
  // tick is its child, and so shows and hides with it.
  Stretch(check, {4, 4}, {-4, -4});
  RoundedImage::Build(check, kChosenRow, 16);
  Element& tick = Place(check, "Tick", {1, 0.5f}, {1, 0.5f}, {-20, 0}, {48, 48});
  Caption(tick, "\u2713", 32, look::kPrimary, true, TextAlignH::Center);
  Element& label = item.AddChild("Label");
  // The 80 units kept free at the right hold the tick, 48 wide and 20 from the edge, so a long
  // option does not run into it.
  Stretch(label, {28, 0}, {-80, 0});
  Caption(label, "", 30, look::kInk, false, TextAlignH::Left).minFontSize = look::kMinBodySize;
  sheet.SetActive(false);
}

Dropdown& BuildDropDown(Element& parent, std::string name, std::vector<std::string> options) {
  Element& control = parent.AddChild(std::move(name));
  control.sizeDelta = kDropSize;
  control.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  panel_kit::BorderedFace(control, look::kSecondaryBorder, look::kSecondary, 16);
  Element& caption = control.AddChild("Label");
  Stretch(caption, {22, 0}, {-56, 0});
  Caption(caption, "", 28, look::kInk, true, TextAlignH::Left).minFontSize = look::kMinBodySize;
  Element& arrow = Place(control, "Arrow", {1, 0.5f}, {1, 0.5f}, {-14, 0}, {40, 40});
  Caption(arrow, "\u25BE", 30, panel_kit::kMuted, true, TextAlignH::Center);
  BuildListTemplate(control, options.size());
  // Must follow the children, since it adjusts those already present. The height goes from 80 to
  // 96; the stretched label is inset by 8 at both ends, while the arrow and the list sheet,
  // anchored at a point, keep their size.
  TallTarget(control);
  auto& dropdown = control.AddComponent<CentredDropdown>();
  dropdown.options = std::move(options);
  // The caption was built empty, so it is refreshed once the options are in.
  dropdown.RefreshShownValue();
  return dropdown;
}

} // namespace

// The sheet is moved by the distance from where it now stands to the canvas centre: at (500, 300)
// on a 720x1280 canvas it moves by (-140, 340). Measuring afresh on each opening keeps earlier
// shifts from adding up. An open list is not moved. The sheet's pivot must stay at its centre, and
// a scaled parent would upset the sum.
void CentredDropdown::Activate() {
  if (!expanded()) {
    if (Element* sheet = element().Find(templatePath)) {
      const Vec2 middle = canvas().size() * 0.5f;
      sheet->anchoredPosition = sheet->anchoredPosition + (middle - sheet->WorldPosition());
    }
  }
  Dropdown::Activate();
}

Toggle& Switch(Element& parent, std::string name) {
  Element& control = parent.AddChild(std::move(name));
  control.sizeDelta = kSwitchSize;
  // Clear, but the whole pill takes the press.
  control.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  // How far the knob's centre goes from the middle, leaving 6 units between knob and pill end:
  // (112 - 52) / 2 - 6 = 24.
  const float travel = (kSwitchSize.x - kKnob) / 2 - 6;
  Element& off = control.AddChild("Track");
  Stretch(off);
  RoundedImage::Build(off, kTrackOff, kSwitchSize.y / 2);
  Knob(off, -travel);
  // The lit pill has the same size as the grey one and comes after it, so it covers the grey pill
  // and its knob completely while shown.
  Element& on = control.AddChild("Checkmark");
  Stretch(on);
  RoundedImage::Build(on, look::kPrimary, kSwitchSize.y / 2);
  Knob(on, travel);
  // The pills are inset by (96 - 64) / 2 = 16 at top and bottom, so they stay 64 high. The knobs
  // hang on the pills and are not touched.
  TallTarget(control);
  return control.AddComponent<Toggle>();
}

Dropdown& DropDown(Element& parent, std::string name, Localization* localization,
                   const std::vector<TextPair>& options) {
  std::vector<std::string> texts;
  std::vector<LocalizationDrop::Local> locals;
  // Both lists are filled in the same order, so an option's index means the same in either. The
  // Russian text is the starting one, and it stays when `localization` is null.
  for (const TextPair& option : options) {
    texts.emplace_back(option.ru);
    locals.push_back({option});
  }
  Dropdown& dropdown = BuildDropDown(parent, std::move(name), std::move(texts));
  if (localization) dropdown.element().AddComponent<LocalizationDrop>(*localization, locals);
  return dropdown;
}

Dropdown& DropDown(Element& parent, std::string name, const std::vector<std::string>& options) {
  return BuildDropDown(parent, std::move(name), options);
}

Button& RoundButton(Element& parent, std::string name, Localization& localization,
                    std::string_view glyph, const std::string& picture, TextPair caption) {
  Element& button = parent.AddChild(std::move(name));
  // The height is shared by the disc, 104 at the top, and the caption, 36 at the bottom, with 8
  // between them.
  button.sizeDelta = {kRoundButton + 40, kRoundButton + 44};
  Button& press = button.AddComponent<Button>();
  Element& disc = Place(button, "Disc", {0.5f, 1}, {0.5f, 1}, {}, {kRoundButton, kRoundButton});
  Element& shadow = disc.AddChild("Shadow");
  // The shadow is 108 across and its centre 4 units lower than the disc's, so its radius is the
  // disc's plus 2. Changing one inset alone would stop it being a circle.
  Stretch(shadow, {-2, -6}, {2, -2});
  RoundedImage::Build(shadow, Color{0, 0, 0, 0.25f}, kRoundButton / 2 + 2, 2);
  Element& face = disc.AddChild("Face");
  Stretch(face);
  RoundedImage::Build(face, look::kPanel.WithAlpha(1), kRoundButton / 2);
  Element& mark = Place(disc, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {64, 64});
  // A picture wins over the glyph, which is then not used at all.
  if (!picture.empty()) {
    Image& image = mark.AddComponent<Image>(Picture{picture});
    image.preserveAspect = true;
    image.raycastTarget = false;
  } else {
    Caption(mark, std::string(glyph), 44, look::kPrimary, true, TextAlignH::Center);
  }
  Element& text = Place(button, "Caption", {0.5f, 0}, {0.5f, 0}, {}, {kRoundButton + 40, 36});
  Text& label = Caption(text, std::string(caption.In(localization.selectlang())),
                        panel_kit::kNoteSize, kOnWhite, true, TextAlignH::Center);
  label.minFontSize = look::kMinBodySize;
  text.AddComponent<LocalizationController>(localization, caption);
  // The path names the elements made above; renaming Disc or Face means changing it too.
  button.AddComponent<panel_kit::PressLook>().shapes = {{"Disc/Face", look::kPanel.WithAlpha(1)}};
  return press;
}

// The row hangs from the parent's top edge at full width, and its vertical position is left to the
// caller. With the default `controlRoom` of 360, a row 656 wide leaves its label 656 - 32 - 360 =
// 264.
Element& Row(Element& parent, std::string name, Localization& localization, TextPair label,
             float controlRoom) {
  Element& row = parent.AddChild(std::move(name));
  row.SetAnchors({0, 1}, {1, 1});
  row.pivot = {0.5f, 1};
  row.sizeDelta = {0, kRowHeight};
  Element& text = row.AddChild("Label");
  Stretch(text, {32, 0}, {-controlRoom, 0});
  Text& caption = Caption(text, std::string(label.In(localization.selectlang())), look::kBodySize,
                          look::kInk, false, TextAlignH::Left);
  caption.minFontSize = look::kMinBodySize;
  text.AddComponent<LocalizationController>(localization, label);
  Element& line = row.AddChild("Divider");
  line.SetAnchors({0, 0}, {1, 0});
  line.pivot = {0.5f, 0};
  line.sizeDelta = {-48, 2};
  line.AddComponent<Image>(Picture{}, kRowDivider).raycastTarget = false;
  return row;
}

void TallTarget(Element& control) {
  // Reads sizeDelta.y as the real height, so the control must be anchored at a point vertically. A
  // control already tall enough is left alone, which also makes a second call harmless.
  const float extra = (kTouchHeight - control.sizeDelta.y) / 2;
  if (extra <= 0) return;
  control.sizeDelta.y = kTouchHeight;
  for (size_t k = 0; k < control.ChildCount(); ++k) {
    Element& child = control.Child(k);
    // Children stretched over the control would grow with it; those placed at a point keep.
    if (child.anchorMin.y == 0 && child.anchorMax.y == 1) {
      child.SetOffsetMin({child.offsetMin().x, child.offsetMin().y + extra});
      child.SetOffsetMax({child.offsetMax().x, child.offsetMax().y - extra});
    }
  }
}

void AtRight(Element& control, float margin) {
  // With anchor and pivot both on the right edge, the margin holds whatever the control's width.
  control.SetAnchors({1, 0.5f}, {1, 0.5f});
  control.pivot = {1, 0.5f};
  control.anchoredPosition = {-margin, 0};
}

} // namespace durak::menu_widgets
