#pragma once
// Where a finger sees a card among the drawn elements: the middle of the part of its rectangle
// that no sibling drawn after it covers. Found by sampling the elements as they are drawn, so it
// knows nothing of how the table picks a card.

#include <optional>
#include <vector>

#include "platform/element.h"
#include "platform/geometry.h"

namespace durak::test {

// The card is drawn at the point (canvas units) and no later sibling over it.
inline bool Visible(const Element& card, Vec2 point) {
  const Element* layer = card.parent();
  if (!layer || !card.ContainsWorldPoint(point)) return false;
  for (size_t i = card.SiblingIndex() + 1; i < layer->ChildCount(); ++i) {
    const Element& other = layer->Child(i);
    if (other.ActiveInHierarchy() && other.ContainsWorldPoint(point)) return false;
  }
  return true;
}

// Sample points of the card's rectangle (in canvas units) that no later sibling covers.
inline std::vector<Vec2> VisiblePoints(const Element& card) {
  const Element::Placement placement = card.WorldPlacement();
  const Vec2 size = card.RectSize();
  constexpr int kSteps = 48;
  std::vector<Vec2> seen;
  for (int i = 0; i < kSteps; ++i) {
    for (int j = 0; j < kSteps; ++j) {
      // Sample centres, kept off the very edge.
      const Vec2 fraction{(static_cast<float>(i) + 0.5f) / kSteps,
                          (static_cast<float>(j) + 0.5f) / kSteps};
      const Vec2 point = placement.transform.Apply((fraction - card.pivot) * size);
      if (Visible(card, point)) seen.push_back(point);
    }
  }
  return seen;
}

// The visible point nearest the centroid of the card's visible part (the centroid itself may lie
// on a neighbour when the visible part bends round a lifted card); none when it is all covered.
inline std::optional<Vec2> VisibleCentre(const Element& card) {
  const std::vector<Vec2> seen = VisiblePoints(card);
  if (seen.empty()) return std::nullopt;
  Vec2 centroid;
  for (Vec2 point : seen)
    centroid += point * (1.0f / static_cast<float>(seen.size()));
  Vec2 best = seen.front();
  auto distance = [&centroid](Vec2 p) {
    return (p.x - centroid.x) * (p.x - centroid.x) + (p.y - centroid.y) * (p.y - centroid.y);
  };
  for (Vec2 point : seen) {
    if (distance(point) < distance(best)) best = point;
  }
  return best;
}

} // namespace durak::test
