#include "platform/controls/scroll_view.h"

#include "platform/element.h"

namespace durak {

namespace {

// How far the content must move along one axis to stay within its limits.
float Correction(float contentMin, float contentMax, float viewMin, float viewMax, bool fromMax) {
  if (contentMax - contentMin >= viewMax - viewMin) {
    if (contentMin > viewMin) return viewMin - contentMin;
    if (contentMax < viewMax) return viewMax - contentMax;
    return 0;
  }
  return fromMax ? viewMax - contentMax : viewMin - contentMin;
}

} // namespace

Element* ScrollView::content() const {
  return element().Find(contentPath);
}

Vec2 ScrollView::ContentPosition() const {
  const Element* moved = content();
  return moved ? moved->anchoredPosition : Vec2{};
}

void ScrollView::SetContentPosition(Vec2 position) {
  Element* moved = content();
  if (!moved) return;
  moved->anchoredPosition = position;
  Clamp();
}

void ScrollView::Clamp() {
  Element* moved = content();
  if (!moved) return;
  const Vec2 viewSize = element().RectSize();
  const Vec2 viewMin = -(element().pivot * viewSize);
  const Vec2 viewMax = viewMin + viewSize;
  const Vec2 size = moved->RectSize() * moved->localScale;
  const Vec2 min = moved->LocalPosition() - moved->pivot * size;
  const Vec2 max = min + size;
  moved->anchoredPosition += {Correction(min.x, max.x, viewMin.x, viewMax.x, false),
                              Correction(min.y, max.y, viewMin.y, viewMax.y, true)};
}

void ScrollView::MoveBy(Vec2 step) {
  Element* moved = content();
  if (!moved) return;
  moved->anchoredPosition += {horizontal ? step.x : 0, vertical ? step.y : 0};
  Clamp();
}

void ScrollView::OnDrag(const PointerData& data) {
  // The pointer's step in canvas units, brought into the viewport's units.
  const Affine2 world = element().WorldTransform();
  const Affine2 linear{world.a, world.b, world.c, world.d, 0, 0};
  MoveBy(linear.Inverse().Apply(data.delta));
}

void ScrollView::OnScroll(Vec2 notches) {
  // Turning the wheel up (or right) brings earlier (later) content into view.
  MoveBy({-notches.x * scrollSensitivity, -notches.y * scrollSensitivity});
}

} // namespace durak
