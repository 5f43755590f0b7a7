// Hermite keyframe curves: values at the keys, between them and outside them.

#include "effects/animation_curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace durak {
namespace {

struct CurveCase {
  const char* name;
  std::vector<Keyframe> keys;
  float time;
  float expected;
};

class CurveEvaluate : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluate, GivesTheValue) {
  const CurveCase& c = GetParam();
  EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

const std::vector<Keyframe> kLinear = {{0, 0, 1, 1}, {1, 1, 1, 1}};
// Flat tangents at both ends: the smoothstep 3s^2 - 2s^3.
const std::vector<Keyframe> kEase = {{0, 0, 0, 0}, {1, 1, 0, 0}};
// A rise and a fall with a peak of 2 at 0.5; the middle key's own tangents are flat.
const std::vector<Keyframe> kPeak = {{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 0, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Keys, CurveEvaluate,
    ::testing::Values(
        CurveCase{"linear start", kLinear, 0, 0}, CurveCase{"linear middle", kLinear, 0.3f, 0.3f},
        CurveCase{"linear end", kLinear, 1, 1},
        CurveCase{"before the first key", kLinear, -0.5f, 0},
        CurveCase{"after the last key", kLinear, 1.5f, 1},
        CurveCase{"ease quarter", kEase, 0.25f, 0.15625f},
        CurveCase{"ease middle", kEase, 0.5f, 0.5f}, CurveCase{"middle key", kPeak, 0.5f, 2},
        CurveCase{"second segment", kPeak, 0.75f, 1},
        // The segment spans 0.5 s, so tangents scale by the span.
        CurveCase{"steep tangent on a short span", {{0, 0, 0, 4}, {0.5f, 0, 0, 0}}, 0.25f, 0.25f},
        CurveCase{"keys out of order", {{1, 1, 1, 1}, {0, 0, 1, 1}}, 0.5f, 0.5f},
        CurveCase{"single key", {{0.3f, 7, 0, 0}}, 0.9f, 7}, CurveCase{"no keys", {}, 0.5f, 0}),
    [](const ::testing::TestParamInfo<CurveCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
  AnimationCurve curve = AnimationCurve::Linear();
  curve.AddKey({0.5f, 3, 0, 0});
  ASSERT_EQ(curve.keys().size(), 3u);
  EXPECT_FLOAT_EQ(curve.keys()[1].time, 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3);
}

} // namespace
} // namespace durak
