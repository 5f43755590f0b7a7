/*
 * Turns top-left, y-down coordinates into the anchored positions elements use. Place does that
 * conversion, and the other helpers build on it. New elements become children of the given parent,
 * so call order sets sibling order.
 */
#include "sheet.h"

namespace durak::gallery {

Element& Place(Element& parent, const std::string& name, Vec2 topLeft, Vec2 size) {
  Element& e = parent.AddChild(name);
  e.SetAnchors({0, 1}, {0, 1});
  e.sizeDelta = size;
  // The position is that of the element's middle, measured from the parent's top-left corner with
  // y up. A 100 by 40 element at {10, 20} gets {60, -40}.
  e.anchoredPosition = {topLeft.x + size.x / 2, -(topLeft.y + size.y / 2)};
  return e;
}

Element& PictureAt(Element& parent, const Picture& picture, Vec2 topLeft, Vec2 size,
                   bool preserveAspect) {
  Element& e = Place(parent, picture.name, topLeft, size);
  e.AddComponent<Image>(picture).preserveAspect = preserveAspect;
  return e;
}

Text& TableText(Element& parent, const std::string& tagged, const std::string& plain, float size,
                bool bold, Vec2 topLeft, float width, TextAlignH align) {
  const auto add = [&](const std::string& name, const std::string& text, Color color,
                       Vec2 offset) -> Text& {
    Element& e = Place(parent, name, topLeft + offset, {width, size * 3});
    Text& t = e.AddComponent<Text>(text, size, color);
    t.bold = bold;
    t.alignH = align;
    return t;
  };
  // Added before the text so that the white copy lies over it.
  add("shadow", plain, kTableShadow, {2, 2});
  return add("text", tagged, kOnTable, {0, 0});
}

void Caption(Element& parent, const std::string& text, Vec2 topLeft, float width) {
  Element& e = Place(parent, "caption", topLeft, {width, 40});
  e.AddComponent<Text>(text, 22, kCaption);
}

void Fan(Element& parent, const std::vector<Picture>& cards, Vec2 hub, float radius,
         float spreadDegrees, float scale) {
  const float step = cards.size() > 1 ? spreadDegrees / static_cast<float>(cards.size() - 1) : 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    // The arm is a point at the hub. The card hangs `radius` above it, so turning the arm swings
    // the card along an arc, and scaling it shrinks the radius too. Five cards over 40 degrees
    // stand at 20, 10, 0, -10 and -20.
    Element& arm = Place(parent, "arm", hub, {0, 0});
    arm.localRotationZ = spreadDegrees / 2 - step * static_cast<float>(i);
    arm.localScale = {scale, scale};
    Element& card = arm.AddChild(cards[i].name);
    card.sizeDelta = kCardSize;
    card.anchoredPosition = {0, radius};
    card.AddComponent<Image>(cards[i]);
  }
}

} // namespace durak::gallery
