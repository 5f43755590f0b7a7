#pragma once
// Three-component vectors for the tween settings, which are written as x, y, z although the
// element tree is flat: positions and scales use x and y, rotations use z.

#include "platform/geometry.h"

namespace durak {

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr bool operator==(Vec3, Vec3) = default;

  constexpr Vec2 xy() const { return {x, y}; }
};

} // namespace durak
