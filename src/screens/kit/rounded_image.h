#pragma once
// A rectangle with rounded corners drawn from plain-colour strips. Pictures stretch with their
// element, so a rounded picture would smear its corners on panels whose height changes; strips
// anchored to the edges keep the radius whatever the size. One-unit strips get a partly covered
// fringe per row, which smooths the curve the way antialiasing would.

#include "platform/color.h"
#include "platform/component.h"

#include <vector>

namespace durak {

class Element;

class RoundedImage : public Cloneable<RoundedImage> {
public:
  // Builds the strips in a child "Shape" stretched over `element` and adds the component. Strips
  // never take pointer hits; give the element its own transparent Image where presses must stop.
  static RoundedImage& Build(Element& element, Color color, float radius, float step = 1);

  Color color() const { return color_; }
  void SetColor(Color color);

private:
  Color color_;
  // Per strip, in the order of Shape's children: the share of the colour's alpha it draws with.
  std::vector<float> coverage_;
};

} // namespace durak
