#pragma once
// World-space placement for the effects: the element tree derives world positions and rotations
// from the local fields, and these set the local fields so the derived values come out as asked.

#include "platform/element.h"

namespace durak {

// Moves the element's pivot to `world` (canvas units), changing its anchored position only.
void SetWorldPosition(Element& element, Vec2 world);
// Sets the local z rotation so that the world rotation becomes `degrees`.
void SetWorldRotation(Element& element, float degrees);

} // namespace durak
