#pragma once
// A viewport (this element) over a larger content element, its child, moved by dragging and by
// the wheel and kept clamped: content larger than the viewport always covers it, smaller
// content sits at the top (and left). Presses outside the viewport never reach the content.
// The content is measured without rotation, in the viewport's units.

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/input.h"

#include <string>

namespace durak {

class Element;

class ScrollView : public Cloneable<ScrollView>, public PointerHandler, public ScrollHandler {
public:
  // By path from this element.
  std::string contentPath = "Content";
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40; // units per wheel notch

  Element* content() const;
  // The content's anchoredPosition.
  Vec2 ContentPosition() const;
  // Clamped.
  void SetContentPosition(Vec2 position);
  // Moves the content back into its limits, as every frame does (its size may have changed).
  void Clamp();

  bool WantsDrag() const override { return true; }
  bool ClipsChildren() const override { return true; }
  void OnDrag(const PointerData& data) override;
  void OnScroll(Vec2 notches) override;

protected:
  void Update() override { Clamp(); }

private:
  // Moves the content by a step in the viewport's units along the enabled axes.
  void MoveBy(Vec2 step);
};

} // namespace durak
