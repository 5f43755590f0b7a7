/*
 * Builds the common pieces of the panels: stretched and anchored boxes, the dimmed screen, the
 * card with its shadow, labels, titles and buttons. Each builder adds a child under the given
 * parent and returns a reference to the element or component, which the caller can adjust further.
 * The filled buttons share RoundedButton, and a label given a Localization also gets a
 * LocalizationController. Buttons carry a PressLook, which checks the button's state on each
 * Update and recolours the named shapes when it changes.
 */
#include "screens/results/panel_kit.h"

#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "screens/dialogs/look.h"
#include "screens/dialogs/rounded_image.h"
#include "text/localization.h"

#include <utility>

namespace durak::panel_kit {

namespace {

constexpr Color kCloseFace = Color::Rgba8(0xEE, 0xEE, 0xEE);

// White, {1, 1, 1, 1}, is the neutral tint and gives the shape's own colour back.
Color Times(Color color, Color tint) {
  return color * tint;
}

// Relabelled on language changes when a localization is given.
Button& RoundedButton(Element& parent, std::string name, Localization* localization, TextPair label,
                      Vec2 size, Color border, Color face, bool boldLabel, float radius,
                      float textSize) {
  Element& button = parent.AddChild(std::move(name));
  button.sizeDelta = size;
  Button& press = button.AddComponent<Button>();
  Element& edge = button.AddChild("Border");
  Stretch(edge);
  RoundedImage::Build(edge, border, radius);
  Element& inner = edge.AddChild("Face");
  // The face is inset by 2 units on each side, so the border shows as a 2-unit ring; taking 2 off
  // the radius as well keeps the ring even round the corners. When both colours are the same, as
  // on a primary button, the ring disappears.
  Stretch(inner, {2, 2}, {-2, -2});
  RoundedImage::Build(inner, face, radius - 2);
  Element& text = button.AddChild("Label");
  Stretch(text, {12, 0}, {-12, 0});
  // The caption starts in Russian even when a localization is given; setting the current language
  // is left to the controller added below.
  Text& caption = text.AddComponent<Text>(std::string(label.ru), textSize, look::kInk);
  caption.bold = boldLabel;
  caption.alignH = TextAlignH::Center;
  caption.alignV = TextAlignV::Middle;
  caption.wrap = false;
  caption.minFontSize = look::kMinButtonTextSize;
  if (localization) text.AddComponent<LocalizationController>(*localization, label);
  auto& looks = button.AddComponent<PressLook>();
  // The paths are looked up from the button's element and must match the child names above. A
  // shape that is not found is skipped silently and keeps its resting colour.
  looks.shapes = {{"Border", border}, {"Border/Face", face}};
  return press;
}

} // namespace

// The offsets are added to the parent's lower left and upper right corners, so an inset has a
// positive minimum and a negative maximum: {12, 0} and {-12, 0} leave 12 units free at the left
// and right. Zero offsets cover the parent exactly.
void Stretch(Element& element, Vec2 offsetMin, Vec2 offsetMax) {
  element.SetAnchors({0, 0}, {1, 1});
  element.pivot = {0.5f, 0.5f};
  element.anchoredPosition = {};
  element.sizeDelta = {};
  element.SetOffsetMin(offsetMin);
  element.SetOffsetMax(offsetMax);
}

// Both anchors are the same point, so the size stays fixed when the parent's changes. The position
// runs from that point to the element's pivot: anchor and pivot {1, 1} with {-8, -8} put the top
// right corner 8 units inside the parent's.
Element& Place(Element& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position,
               Vec2 size) {
  Element& element = parent.AddChild(std::move(name));
  element.SetAnchors(anchor, anchor);
  element.pivot = pivot;
  element.anchoredPosition = position;
  element.sizeDelta = size;
  return element;
}

// The top is measured downwards from the parent's upper edge, hence the minus sign, and the width
// follows the parent less the inset on both sides. With top 18, height 72 and inset 100, a
// 600-unit card gets a band 400 wide, from 18 to 90 units below its top.
Element& TopBand(Element& parent, std::string name, float top, float height, float inset) {
  Element& band = parent.AddChild(std::move(name));
  band.SetAnchors({0, 1}, {1, 1});
  band.pivot = {0.5f, 1};
  band.anchoredPosition = {0, -top};
  band.sizeDelta = {-2 * inset, height};
  return band;
}

// Comes back hidden, so the caller can fill it before showing it. The backdrop is the first child,
// so whatever is added afterwards lies over it.
Element& ScreenPanel(Element& parent, std::string name) {
  Element& panel = parent.AddChild(std::move(name));
  Stretch(panel);
  Element& backdrop = panel.AddChild("Backdrop");
  Stretch(backdrop);
  backdrop.AddComponent<Image>(Picture{}, look::kBackdrop);
  panel.SetActive(false);
  return panel;
}

Element& PanelCard(Element& panel, Vec2 size) {
  Element& card = panel.AddChild("Card");
  card.sizeDelta = size;
  // Transparent, but presses on the card stop here instead of reaching the backdrop.
  card.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  // The layers grow by 4, 8 and 12 units and are all shifted 8 down. The first reaches 4 units
  // past the sides and 12 below the card, while its top stays 4 units under the card's top edge.
  for (int layer = 1; layer <= 3; ++layer) {
    const float grow = 4.0f * static_cast<float>(layer);
    Element& shadow = card.AddChild("Shadow");
    Stretch(shadow, {-grow, -grow - 8}, {grow, grow - 8});
    RoundedImage::Build(shadow, look::kShadow, look::kPanelRadius + grow, 2);
  }
  // Added after the shadows so that it covers them; the caller's content comes later still and
  // lies on top of the body.
  Element& body = card.AddChild("Body");
  Stretch(body);
  RoundedImage::Build(body, look::kPanel, look::kPanelRadius);
  return card;
}

// The label fills its parent, so the parent's size decides where the text is aligned. The text is
// copied, so the view need not outlive the call.
Text& Label(Element& parent, std::string name, std::string_view text, float size, Color color,
            bool bold, TextAlignH alignH) {
  Element& holder = parent.AddChild(std::move(name));
  Stretch(holder);
  Text& label = holder.AddComponent<Text>(std::string(text), size, color);
  label.bold = bold;
  label.alignH = alignH;
  label.alignV = TextAlignV::Middle;
  label.wrap = false;
  return label;
}

Text& LocalLabel(Element& parent, std::string name, Localization& localization, TextPair text,
                 float size, Color color, bool bold, TextAlignH alignH) {
  Text& label =
      Label(parent, std::move(name), text.In(localization.selectlang()), size, color, bold, alignH);
  // The text above is already in the current language; the controller is there for later changes.
  label.element().AddComponent<LocalizationController>(localization, text);
  return label;
}

Button& PrimaryButton(Element& parent, std::string name, Localization& localization, TextPair label,
                      Vec2 size) {
  return RoundedButton(parent, std::move(name), &localization, label, size, look::kPrimary,
                       look::kPrimary, true, look::kButtonRadius, look::kButtonTextSize);
}

// With no localization there is no controller, and the caption stays as given until the caller
// changes it. Both languages of the pair hold the same text, so it does not matter which one
// RoundedButton reads.
Button& PrimaryButton(Element& parent, std::string name, std::string_view label, Vec2 size) {
  return RoundedButton(parent, std::move(name), nullptr, TextPair{label, label}, size,
                       look::kPrimary, look::kPrimary, true, look::kButtonRadius,
                       look::kButtonTextSize);
}

Button& SecondaryButton(Element& parent, std::string name, Localization& localization,
                        TextPair label, Vec2 size) {
  return RoundedButton(parent, std::move(name), &localization, label, size, look::kSecondaryBorder,
                       look::kSecondary, true, look::kButtonRadius, look::kButtonTextSize);
}

Button& CloseButton(Element& parent, std::string name) {
  // The round face is smaller than the 96-unit target so it sits inside the card's corner.
  Element& target = Place(parent, std::move(name), {1, 1}, {1, 1}, {-8, -8}, {96, 96});
  Button& press = target.AddComponent<Button>();
  Element& face = target.AddChild("Face");
  // The radius of 32 is half of the side, which makes the square a circle. The Button sits on the
  // larger parent, so presses beside the circle count as well.
  face.sizeDelta = {64, 64};
  RoundedImage::Build(face, kCloseFace, 32);
  Label(face, "Label", "\u2715", 30, look::kInk, true);
  // Only the circle is listed, so the cross keeps its ink colour in each state.
  target.AddComponent<PressLook>().shapes = {{"Face", kCloseFace}};
  return press;
}

// The localization may be null: the title is then Russian and does not follow language changes.
Text& TitleLabel(Element& card, Localization* localization, TextPair text) {
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  Text& title = Label(TopBand(card, "Title", 18, 72, 100), "text", text.In(language), kTitleSize,
                      kTitleInk, true);
  title.minFontSize = look::kMinPanelTitleSize;
  if (localization) title.element().AddComponent<LocalizationController>(*localization, text);
  return title;
}

void PressLook::Update() {
  // Looked up as Selectable, so controls other than Button can use this too. Without one the tint
  // stays white.
  const auto* press = element().GetComponent<Selectable>();
  Color tint{1, 1, 1, 1};
  if (press) {
    switch (press->look()) {
    case Selectable::Look::Pressed:
      tint = Selectable::kPressedTint;
      break;
    case Selectable::Look::Disabled:
      tint = Selectable::kDisabledTint;
      break;
    case Selectable::Look::Normal:
      break;
    }
  }
  // Most frames end here, before any lookup by path. It also means that shapes replaced while the
  // state stays the same are not coloured until the next change of tint.
  if (tint == shownTint_) return;
  shownTint_ = tint;
  // The tint is applied to the colour stored in the shape, not to the one on screen, so repeated
  // presses do not darken it step by step and release restores it exactly.
  for (const Shape& shape : shapes) {
    Element* found = element().Find(shape.path);
    if (auto* rounded = found ? found->GetComponent<RoundedImage>() : nullptr)
      rounded->SetColor(Times(shape.color, tint));
  }
}

} // namespace durak::panel_kit
