#pragma once
// World-space shapes of the contact volumes and the tests the physics world
// runs on them: overlap of two shapes (touching counts) and the distance along
// a ray to a shape. Plain maths, no engine state.
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

#include <optional>

namespace zarn::engine::detail {

struct WorldShape {
  enum class Kind { Sphere, Capsule, Box };
  Kind kind = Kind::Sphere;
  Vector3 center;       // sphere and box centre; capsule: the middle of its segment
  Vector3 a, b;         // capsule: ends of the core segment (equal for a sphere-like capsule)
  float radius = 0.0f;  // sphere and capsule
  Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};  // box: unit axes
  Vector3 halfExtents;  // box, along its axes
  Vector3 min, max;     // axis-aligned bounds
};

// Fills `min` and `max` from the rest of the shape.
void ComputeBounds(WorldShape& shape) noexcept;

[[nodiscard]] bool Overlaps(const WorldShape& s, const WorldShape& t) noexcept;

// Distance from the ray's origin to the first point of the shape along the ray
// (0 when the origin is inside); none when the ray misses. The direction need
// not be unit length: distances are in units of its length.
[[nodiscard]] std::optional<float> RayDistance(const Ray& ray, const WorldShape& shape) noexcept;

// Squared distance between two segments.
[[nodiscard]] float SegmentSegmentSqrDistance(const Vector3& p1, const Vector3& q1, const Vector3& p2,
                                              const Vector3& q2) noexcept;
[[nodiscard]] Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) noexcept;

}  // namespace zarn::engine::detail
