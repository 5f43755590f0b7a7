/*
 * Works out where a picture sits in its element's rectangle, measured from the pivot.
 */
#include "platform/image.h"

#include "platform/element.h"

namespace durak {

Rect Image::DrawRect(std::optional<Vec2> pictureSize) const {
  const Vec2 size = element().RectSize();
  const Vec2 min = -(size * element().pivot);
  Rect rect{min.x, min.y, size.x, size.y};
  if (!preserveAspect || !pictureSize || pictureSize->x <= 0 || pictureSize->y <= 0 ||
      size.x <= 0 || size.y <= 0)
    return rect;
  const float aspect = pictureSize->x / pictureSize->y;
  // A 2:1 picture in a 100 by 100 rectangle takes the else branch: height 50, y raised by 25.
  if (size.x / size.y > aspect) {
    rect.width = size.y * aspect;
    rect.x += (size.x - rect.width) / 2;
  } else {
    rect.height = size.x / aspect;
    rect.y += (size.y - rect.height) / 2;
  }
  return rect;
}

} // namespace durak
