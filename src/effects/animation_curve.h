#pragma once
// Easing curves: keyframes joined by cubic Hermite segments. Each key has a value and the slopes
// of the curve arriving at it (inTangent) and leaving it (outTangent), in value per unit time.

#include <vector>

namespace durak {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
public:
  // No keys: Evaluate is 0 everywhere.
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // (0, 0) to (1, 1) with both tangents 1: the identity on [0, 1], the tweens' default.
  static AnimationCurve Linear() { return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

  const std::vector<Keyframe>& keys() const { return keys_; }
  void AddKey(Keyframe key);

  // Before the first key and after the last the curve holds their values.
  float Evaluate(float time) const;

private:
  std::vector<Keyframe> keys_;
};

} // namespace durak
