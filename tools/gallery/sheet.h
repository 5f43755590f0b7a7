#pragma once
// What the gallery's sheets are made of: a sheet is a PNG file of a given design size built on a
// fresh canvas, and these helpers lay its parts out by eye, top-left corner first, y down.

#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"

#include <functional>
#include <string>
#include <vector>

namespace durak::gallery {

inline constexpr Color kFelt = Color::Rgba8(0x1E, 0x6B, 0x45);
inline constexpr Color kOnTable{1, 1, 1, 1};
inline constexpr Color kTableShadow{0, 0, 0, 0.35f};
inline constexpr Color kCaption = Color::Rgba8(0xFF, 0xFF, 0xFF, 0xB0);
inline constexpr Vec2 kCardSize{110, 154};

struct Sheet {
  std::string file;
  Vec2 size;
  // Builds the sheet on a canvas over the table colour; it may run the canvas's loop, so that
  // animations settle before the picture is taken.
  std::function<void(Canvas&)> build;
};

// An element by its top-left corner within the parent's top edge. The pivot stays in the middle
// so turning and scaling go about it.
Element& Place(Element& parent, const std::string& name, Vec2 topLeft, Vec2 size);

Element& PictureAt(Element& parent, const Picture& picture, Vec2 topLeft, Vec2 size,
                   bool preserveAspect = false);

// Text as the table shows it: white over a 2-unit shadow. `plain` is the same text without
// colour tags, for the shadow. Returns the white text.
Text& TableText(Element& parent, const std::string& tagged, const std::string& plain, float size,
                bool bold, Vec2 topLeft, float width, TextAlignH align = TextAlignH::Left);

void Caption(Element& parent, const std::string& text, Vec2 topLeft, float width);

// A hand of cards turned about a point far below it, left card first, so each lies over its left
// neighbour as they are held.
void Fan(Element& parent, const std::vector<Picture>& cards, Vec2 hub, float radius,
         float spreadDegrees, float scale);

} // namespace durak::gallery
