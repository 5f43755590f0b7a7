/*
 * Keeps keyframes sorted by time and blends the two around a given time. The constructor and
 * AddKey maintain the order that Evaluate's binary search relies on.
 */
#include "effects/animation_curve.h"

#include <algorithm>

namespace durak {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}
} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys at equal times keep their given order, which decides the two sides of a step.
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

void AnimationCurve::AddKey(Keyframe key) {
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey), key);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Written as a negation so that a NaN time also ends here.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key later than `time`; keys at equal times make a step, taken at the later key.
  const auto next =
      std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time, 0, 0, 0}, EarlierKey);
  // The checks above guarantee a key on both sides and k0.time <= time < k1.time, so the span is
  // never 0.
  const Keyframe& k0 = *(next - 1);
  const Keyframe& k1 = *next;
  const float span = k1.time - k0.time;
  const float s = (time - k0.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per unit time, hence the factor `span`. Linear() at 0.5 gives 0.125 + 0.5 - 0.125
  // = 0.5.
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

} // namespace durak
