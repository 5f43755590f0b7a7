/*
 * Builds the common pieces of panels and dialogs: stretched and anchored elements, shadows, cards,
 * labels and buttons. Each builder adds children to the element it is given, and later children
 * lie over earlier ones, so shadows come before faces and faces before labels. Most buttons are
 * made by RoundedButton from a border and a face. PressLook then finds those shapes by child path
 * and tints them as the button's state changes, so the child names used here must agree with the
 * paths given to it.
 */
#include "screens/kit/panel_kit.h"

#include "effects/look.h"
#include "effects/tweens.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "screens/kit/rounded_image.h"
#include "text/localization.h"

#include <utility>

namespace durak::panel_kit {

namespace {

constexpr Color kCloseFace = Color::Rgba8(0xEE, 0xEE, 0xEE);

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
  // Added before the caption so that the text lies on top of the face.
  BorderedFace(button, border, face, radius);
  Text& caption = LocalLabel(button, "Label", localization, label, textSize, look::kInk, boldLabel);
  // Keeps the text 12 units off both sides, so a 300-unit button leaves 276 for it.
  caption.element().SetOffsetMin({12, 0});
  caption.element().SetOffsetMax({-12, 0});
  caption.minFontSize = look::kMinButtonTextSize;
  auto& looks = button.AddComponent<PressLook>();
  // The paths are the names BorderedFace gives its two shapes. The colours are the untinted ones,
  // from which PressLook works out each state.
  looks.shapes = {{"Border", border}, {"Border/Face", face}};
  return press;
}

} // namespace

// Clears whatever placement the element had, then sets its corners relative to the parent's.
// Positive values in offsetMin and negative ones in offsetMax move the edges inwards: {12, 0} and
// {-12, 0} make it 24 narrower than the parent.
void Stretch(Element& element, Vec2 offsetMin, Vec2 offsetMax) {
  element.SetAnchors({0, 0}, {1, 1});
  element.pivot = {0.5f, 0.5f};
  element.anchoredPosition = {};
  element.sizeDelta = {};
  element.SetOffsetMin(offsetMin);
  element.SetOffsetMax(offsetMax);
}

// Assumes a parent that covers the whole canvas. On a 1080 by 1920 canvas with a safe area from y
// 40, 1800 high, the offsets are {0, 40} and {0, -80}. They are worked out once, so call this
// again when the safe area changes.
void FitSafeArea(Element& element, const Canvas& canvas) {
  const Rect safe = canvas.safeArea();
  const Vec2 size = canvas.size();
  Stretch(element, {safe.x, safe.y}, {safe.x + safe.width - size.x, safe.y + safe.height - size.y});
}

Element& Fill(Element& parent, std::string name, Vec2 offsetMin, Vec2 offsetMax) {
  Element& element = parent.AddChild(std::move(name));
  Stretch(element, offsetMin, offsetMax);
  return element;
}

Element& Place(Element& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position,
               Vec2 size) {
  Element& element = parent.AddChild(std::move(name));
  // Both anchors are the same point, so sizeDelta is the element's real size and doesn't follow
  // the parent's.
  element.SetAnchors(anchor, anchor);
  element.pivot = pivot;
  element.anchoredPosition = position;
  element.sizeDelta = size;
  return element;
}

// Leaves sizeDelta alone. With the anchors in one point it is read as the full size, so an element
// that was stretched before needs a real size set.
void AtBottom(Element& element, float margin) {
  element.SetAnchors({0.5f, 0}, {0.5f, 0});
  element.pivot = {0.5f, 0};
  element.anchoredPosition = {0, margin};
}

// The band is anchored across the parent's width, so its x size is a difference: an inset of 100
// on a 900-unit card leaves 700. The distance top counts downwards from the parent's top edge.
Element& TopBand(Element& parent, std::string name, float top, float height, float inset) {
  Element& band = parent.AddChild(std::move(name));
  band.SetAnchors({0, 1}, {1, 1});
  band.pivot = {0.5f, 1};
  band.anchoredPosition = {0, -top};
  band.sizeDelta = {-2 * inset, height};
  return band;
}

// Comes back hidden, and its backdrop has no button; Backdrop makes one that can be pressed.
Element& ScreenPanel(Element& parent, std::string name) {
  Element& panel = Fill(parent, std::move(name));
  Fill(panel, "Backdrop").AddComponent<Image>(Picture{}, look::kBackdrop);
  panel.SetActive(false);
  return panel;
}

// Call it before adding the panel's content, or the full-size backdrop will lie over it. The
// caller attaches the action to the returned button.
Button& Backdrop(Element& panel) {
  Element& backdrop = Fill(panel, "Backdrop");
  backdrop.AddComponent<Image>(Picture{}, look::kBackdrop);
  return backdrop.AddComponent<Button>();
}

// Three shapes grow by 4, 8 and 12 units and are shifted 8 down, so the largest reaches 20 below
// the element and 4 above it. The radius grows by the same amount to keep the corners parallel. A
// raise lifts only the top edge. Call it before adding the body, which has to cover the shadow.
void SoftShadow(Element& element, float radius, float raise) {
  for (int layer = 1; layer <= 3; ++layer) {
    const float grow = 4.0f * static_cast<float>(layer);
    Element& shadow = Fill(element, "Shadow", {-grow, -grow - 8}, {grow, grow - 8 + raise});
    RoundedImage::Build(shadow, look::kShadow, radius + grow, 2);
  }
}

// The border is a full shape, and the face on it leaves a rim of 2 units visible. The face's
// radius is 2 smaller so that the rim keeps its width round the corners; radius must therefore be
// at least 2. The inset shortens the shape at the top and bottom only.
void BorderedFace(Element& element, Color border, Color face, float radius, float inset) {
  Element& edge = Fill(element, "Border", {0, inset}, {0, -inset});
  RoundedImage::Build(edge, border, radius);
  RoundedImage::Build(Fill(edge, "Face", {2, 2}, {-2, -2}), face, radius - 2);
}

Element& PanelCard(Element& panel, Vec2 size) {
  Element& card = panel.AddChild("Card");
  card.sizeDelta = size;
  // Transparent, but presses on the card stop here instead of reaching the backdrop.
  card.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  SoftShadow(card, look::kPanelRadius);
  // Made opaque because the shadow's layers also lie under the card and would show through.
  RoundedImage::Build(Fill(card, "Body"), look::kPanel.WithAlpha(1), look::kPanelRadius);
  return card;
}

// Puts the text on the holder itself, while Label makes a stretched child for it. Wrapping is off,
// so text that may be too long needs a minFontSize from the caller, as the buttons set.
Text& Caption(Element& holder, std::string text, float size, Color color, bool bold,
              TextAlignH alignH) {
  Text& label = holder.AddComponent<Text>(std::move(text), size, color);
  label.bold = bold;
  label.alignH = alignH;
  label.alignV = TextAlignV::Middle;
  label.wrap = false;
  return label;
}

Text& Label(Element& parent, std::string name, std::string_view text, float size, Color color,
            bool bold, TextAlignH alignH) {
  // The view is copied into a string, so the caller's text only has to live through the call.
  return Caption(Fill(parent, std::move(name)), std::string(text), size, color, bold, alignH);
}

Text& LocalLabel(Element& parent, std::string name, Localization& localization, TextPair text,
                 float size, Color color, bool bold, TextAlignH alignH) {
  return LocalLabel(parent, std::move(name), &localization, text, size, color, bold, alignH);
}

// Without a localization the label takes the Russian text once and gets no controller, so it never
// changes language.
Text& LocalLabel(Element& parent, std::string name, Localization* localization, TextPair text,
                 float size, Color color, bool bold, TextAlignH alignH) {
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  Text& label = Label(parent, std::move(name), text.In(language), size, color, bold, alignH);
  if (localization) label.element().AddComponent<LocalizationController>(*localization, text);
  return label;
}

// Border and face share a colour, so no rim is seen, but both shapes are there and the paths in
// PressLook still hold.
Button& PrimaryButton(Element& parent, std::string name, Localization& localization, TextPair label,
                      Vec2 size) {
  return RoundedButton(parent, std::move(name), &localization, label, size, look::kPrimary,
                       look::kPrimary, true, look::kButtonRadius, look::kButtonTextSize);
}

// For text already resolved by the caller. The label fills both halves of the pair, so the choice
// LocalLabel makes without a localization doesn't matter.
Button& PrimaryButton(Element& parent, std::string name, std::string_view label, Vec2 size) {
  return RoundedButton(parent, std::move(name), nullptr, TextPair{label, label}, size,
                       look::kPrimary, look::kPrimary, true, look::kButtonRadius,
                       look::kButtonTextSize);
}

Button& SecondaryButton(Element& parent, std::string name, Localization& localization,
                        TextPair label, Vec2 size) {
  return SecondaryButton(parent, std::move(name), &localization, label, size);
}

Button& SecondaryButton(Element& parent, std::string name, Localization* localization,
                        TextPair label, Vec2 size) {
  return RoundedButton(parent, std::move(name), localization, label, size, look::kSecondaryBorder,
                       look::kSecondary, true, look::kButtonRadius, look::kButtonTextSize);
}

// Its face is one picture and not rounded shapes, so PressLook isn't used. The inner element keeps
// the label 20 off the sides and 8 off the top and bottom.
Button& ThemedButton(Element& parent, std::string name, Localization* localization, TextPair label,
                     Vec2 size) {
  Element& button = parent.AddChild(std::move(name));
  button.sizeDelta = size;
  button.AddComponent<Image>(Picture{"themes/0/button"}, look::kPrimary);
  Element& inner = Fill(button, "Inner", {20, 8}, {-20, -8});
  LocalLabel(inner, "Label", localization, label, look::kButtonTextSize, look::kInk, true)
      .minFontSize = look::kMinButtonTextSize;
  // The button's own look darkens and fades its picture.
  return button.AddComponent<Button>();
}

Button& CloseButton(Element& parent, std::string name) {
  // The round face is smaller than the 96-unit target so it sits inside the card's corner.
  Element& target = Place(parent, std::move(name), {1, 1}, {1, 1}, {-8, -8}, {96, 96});
  Button& press = target.AddComponent<Button>();
  Element& face = target.AddChild("Face");
  face.sizeDelta = {64, 64};
  // The radius is half of the 64-unit side, which makes the face a circle.
  RoundedImage::Build(face, kCloseFace, 32);
  Label(face, "Label", "\u2715", 30, look::kInk, true);
  target.AddComponent<PressLook>().shapes = {{"Face", kCloseFace}};
  return press;
}

// Adds to the actions the button already has, so calling it twice for one button runs both.
void OnClick(Button& button, std::function<void()> action) {
  button.onClick.Add(std::move(action));
}

void FadesIn(Element& panel) {
  auto& fader = panel.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.2f;
  fader.autofadein = true;
}

// The same inset of 100 on both sides keeps the title centred on the card and leaves room at the
// right for CloseButton.
Text& TitleLabel(Element& card, Localization* localization, TextPair text) {
  Text& title = LocalLabel(TopBand(card, "Title", 18, 72, 100), "text", localization, text,
                           kTitleSize, kTitleInk, true);
  title.minFontSize = look::kMinPanelTitleSize;
  return title;
}

// Reads the state on each update but repaints only when the tint differs from the one last shown.
// An element without a Selectable counts as normal. New entries in shapes therefore show no tint
// until the state next changes.
void PressLook::Update() {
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
  if (tint == shownTint_) return;
  shownTint_ = tint;
  for (const Shape& shape : shapes) {
    Element* found = element().Find(shape.path);
    if (auto* rounded = found ? found->GetComponent<RoundedImage>() : nullptr)
      rounded->SetColor(Times(shape.color, tint));
  }
}

} // namespace durak::panel_kit
