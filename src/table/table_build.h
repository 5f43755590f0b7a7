#pragma once
// Small helpers for building the table's elements in code: boxes, labels and chips.

#include "effects/look.h"
#include "platform/color.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"

#include <string>
#include <string_view>

namespace durak::table_build {

// Text on the table: white, as the table's labels are.
inline constexpr Color kTableText{1, 1, 1, 1};
inline constexpr Color kDarkText = look::kInk;

// A child centred on its parent's pivot at `position`, of the given size.
inline Element& Box(Element& parent, std::string name, Vec2 position, Vec2 size) {
  Element& box = parent.AddChild(std::move(name));
  box.anchoredPosition = position;
  box.sizeDelta = size;
  return box;
}

// A child that covers its parent.
inline Element& Fill(Element& parent, std::string name) {
  Element& box = parent.AddChild(std::move(name));
  box.SetAnchors({0, 0}, {1, 1});
  box.sizeDelta = {0, 0};
  return box;
}

inline Image& Decoration(Element& element, Picture picture, Color color) {
  Image& image = element.AddComponent<Image>(std::move(picture), color);
  image.raycastTarget = false;
  return image;
}

// A single centred line filling its parent.
inline Text& Label(Element& parent, std::string name, std::string_view text, float size,
                   Color color, bool bold = false) {
  Element& holder = Fill(parent, std::move(name));
  Text& label = holder.AddComponent<Text>(std::string(text), size, color);
  label.bold = bold;
  label.alignH = TextAlignH::Center;
  label.alignV = TextAlignV::Middle;
  label.wrap = false;
  return label;
}

// A round dark chip with a white number, legible on every board colour; the text child is named
// "text".
inline Text& CountChip(Element& parent, std::string name, float diameter) {
  Element& chip = Box(parent, std::move(name), {}, {diameter, diameter});
  Decoration(chip, Picture{"userempty"}, Color{0.08f, 0.08f, 0.08f, 0.88f});
  return Label(chip, "text", "", diameter * 0.56f, kTableText, true);
}

} // namespace durak::table_build
