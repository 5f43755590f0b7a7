#include "screens/kit/rounded_image.h"

#include "platform/element.h"
#include "platform/image.h"

#include <algorithm>
#include <cmath>

namespace durak {

namespace {

Image& AddStrip(Element& shape, Vec2 anchorY, float pivotY, float y, float inset, float height) {
  Element& strip = shape.AddChild("Strip");
  strip.SetAnchors({0, anchorY.x}, {1, anchorY.y});
  strip.pivot = {0.5f, pivotY};
  strip.anchoredPosition = {0, y};
  strip.sizeDelta = {-2 * inset, height};
  Image& image = strip.AddComponent<Image>();
  image.raycastTarget = false;
  return image;
}

} // namespace

RoundedImage& RoundedImage::Build(Element& element, Color color, float radius, float step) {
  Element& shape = element.AddChild("Shape");
  shape.SetAnchors({0, 0}, {1, 1});
  shape.sizeDelta = {0, 0};
  RoundedImage& rounded = element.AddComponent<RoundedImage>();

  // The radius must not pass half the smaller side; callers size their elements for it.
  radius = std::max(radius, 0.0f);
  step = std::max(step, 0.5f);
  const bool fringe = step <= 1;
  const int rows = static_cast<int>(std::ceil(radius / step));

  // The middle band, between the corner rows.
  AddStrip(shape, {0, 1}, 0.5f, 0, 0, -2 * static_cast<float>(rows) * step);
  rounded.coverage_.push_back(1);
  for (int row = 0; row < rows; ++row) {
    // How far the curve stands in from the side at the middle of this row.
    const float dy = radius - (static_cast<float>(row) + 0.5f) * step;
    const float inset = radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
    const float full = fringe ? std::ceil(inset) : inset;
    for (int side = 0; side < 2; ++side) {
      const bool top = side == 0;
      const Vec2 anchorY = top ? Vec2{1, 1} : Vec2{0, 0};
      const float pivotY = top ? 1.0f : 0.0f;
      const float y = (top ? -1.0f : 1.0f) * static_cast<float>(row) * step;
      if (fringe && full > inset) {
        // One-unit pieces beside the row, not under it, so translucent colours never overlap.
        for (const float edge : {0.0f, 1.0f}) {
          Image& piece = AddStrip(shape, anchorY, pivotY, y, 0, step);
          Element& element = piece.element();
          element.SetAnchors({edge, anchorY.x}, {edge, anchorY.y});
          element.pivot = {edge, pivotY};
          element.anchoredPosition.x = (edge == 0 ? 1.0f : -1.0f) * (full - 1);
          element.sizeDelta.x = 1;
          rounded.coverage_.push_back(full - inset);
        }
      }
      AddStrip(shape, anchorY, pivotY, y, full, step);
      rounded.coverage_.push_back(1);
    }
  }
  rounded.SetColor(color);
  return rounded;
}

void RoundedImage::SetColor(Color color) {
  color_ = color;
  Element* shape = element().Find("Shape");
  if (!shape) return;
  const size_t count = std::min(shape->ChildCount(), coverage_.size());
  for (size_t i = 0; i < count; ++i) {
    if (auto* image = shape->Child(i).GetComponent<Image>())
      image->color = color.WithAlpha(color.a * coverage_[i]);
  }
}

} // namespace durak
