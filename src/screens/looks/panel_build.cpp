/*
 * Makes the pieces of a panel as children of a given element and returns a reference to what the
 * caller goes on to set up. Place and Stretch do all the positioning apart from the card's own,
 * and the larger pieces nest them: a button is a placed element with an Image that takes presses,
 * an inset "Inner" area and a Label inside it. Call Backdrop before PanelCard, so that the card
 * lies over it and keeps its own presses.
 */
#include "screens/looks/panel_build.h"

#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/dialogs/look.h"
#include "screens/dialogs/rounded_image.h"
#include "text/localization.h"

namespace durak::panel_build {

// The anchor doubles as the pivot, so the element hangs from the matching point of its parent
// whatever its size: anchor {0.5, 1} with position {0, -20} puts its top edge 20 below the
// parent's.
Element& Place(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  Element& element = parent.AddChild(std::move(name));
  element.SetAnchors(anchor, anchor);
  element.pivot = anchor;
  element.anchoredPosition = position;
  element.sizeDelta = size;
  return element;
}

Element& Stretch(Element& parent, std::string name, Vec2 insetMin, Vec2 insetMax) {
  Element& element = parent.AddChild(std::move(name));
  element.SetAnchors({0, 0}, {1, 1});
  element.sizeDelta = {0, 0};
  element.SetOffsetMin(insetMin);
  // Insets count inwards, while the max offset counts outwards from the top right corner, hence
  // the sign: {20, 8} becomes {-20, -8}. A negative inset makes the child larger than its parent.
  element.SetOffsetMax(Vec2{0, 0} - insetMax);
  return element;
}

Button& Backdrop(Element& panel) {
  Element& backdrop = Stretch(panel, "ButtonBG");
  // The same Image dims the screen and gives the Button its area to be pressed.
  backdrop.AddComponent<Image>(Picture{}, look::kBackdrop);
  return backdrop.AddComponent<Button>();
}

Element& PanelCard(Element& panel, Vec2 position, Vec2 size) {
  Element& card = panel.AddChild("Card");
  card.anchoredPosition = position;
  card.sizeDelta = size;
  // Transparent, but presses on the card stop here instead of reaching the backdrop.
  card.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  // Each layer grows by 4 more and sits 8 lower. The third has grow 12: 12 past the sides, 20
  // below the bottom edge, but only 4 above the top. The radius grows along with it to keep the
  // corners parallel, and the step of 2 halves the strips and leaves out the smoothing fringe.
  for (int layer = 1; layer <= 3; ++layer) {
    const float grow = 4.0f * static_cast<float>(layer);
    Element& shadow = Stretch(card, "Shadow", {-grow, -grow - 8}, {-grow, -grow + 8});
    RoundedImage::Build(shadow, look::kShadow, look::kPanelRadius + grow, 2);
  }
  Element& body = Stretch(card, "Body");
  // Opaque: these cards cover the menu's title and card show, which would show through.
  RoundedImage::Build(body, look::kPanel.WithAlpha(1), look::kPanelRadius);
  return card;
}

Text& Label(Element& element, std::string name, const TextPair& text, float size, Color color,
            bool bold, Localization* localization) {
  Element& holder = Stretch(element, std::move(name));
  Text& label = holder.AddComponent<Text>(std::string(text.ru), size, color);
  label.bold = bold;
  label.alignH = TextAlignH::Center;
  label.alignV = TextAlignV::Middle;
  // Never below the smallest size the design allows.
  label.minFontSize = 20;
  if (localization) holder.AddComponent<LocalizationController>(*localization, text);
  return label;
}

Button& PrimaryButton(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                      const TextPair& text, Localization* localization) {
  Element& button = Place(parent, std::move(name), anchor, position, size);
  button.AddComponent<Image>(Picture{"themes/0/button"}, look::kPrimary);
  Element& inner = Stretch(button, "Inner", {20, 8}, {20, 8});
  Text& label = Label(inner, "Label", text, look::kButtonTextSize, look::kInk, true, localization);
  // One line only: a long label shrinks, down to the minimum set in Label, rather than breaking.
  label.wrap = false;
  return button.AddComponent<Button>();
}

Button& SecondaryButton(Element& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                        const TextPair& text, Localization* localization) {
  Element& button = Place(parent, std::move(name), anchor, position, size);
  // Transparent: the border and face below are the look; this takes the presses.
  button.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Element& border = Stretch(button, "Border");
  RoundedImage::Build(border, look::kSecondaryBorder, look::kButtonRadius);
  Element& face = Stretch(border, "Face", {2, 2}, {2, 2});
  // The radius is smaller by the same 2 units as the inset, so the border keeps its width round
  // the corners.
  RoundedImage::Build(face, look::kSecondary, look::kButtonRadius - 2);
  Element& inner = Stretch(button, "Inner", {20, 8}, {20, 8});
  Text& label = Label(inner, "Label", text, look::kButtonTextSize, look::kInk, true, localization);
  label.wrap = false;
  return button.AddComponent<Button>();
}

} // namespace durak::panel_build
