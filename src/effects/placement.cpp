#include "effects/placement.h"

namespace durak {

void SetWorldPosition(Element& element, Vec2 world) {
  const Element* parent = element.parent();
  if (!parent) return;
  const Affine2 toParent = parent->WorldTransform().Inverse();
  // LocalPosition is the anchor offset plus anchoredPosition; keep the offset, replace the rest.
  const Vec2 anchorOffset = element.LocalPosition() - element.anchoredPosition;
  element.anchoredPosition = toParent.Apply(world) - anchorOffset;
}

void SetWorldRotation(Element& element, float degrees) {
  const Element* parent = element.parent();
  element.localRotationZ = degrees - (parent ? parent->WorldRotation() : 0);
}

} // namespace durak
