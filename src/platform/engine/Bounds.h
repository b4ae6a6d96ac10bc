/*
 * Keeps a box as its centre and half size, and derives the two corners on demand to test
 * containment and overlap and to grow the box.
 */
#pragma once
// Axis-aligned 3D box from its centre and half size (extents).
#include "platform/engine/Vector3.h"

namespace zarn::engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() noexcept = default;
  // Takes the full size: a size of 4 gives extents of 2.
  constexpr Bounds(const Vector3& c, const Vector3& size) noexcept : center(c), extents(size * 0.5f) {}

  [[nodiscard]] constexpr Vector3 Size() const noexcept { return extents * 2.0f; }
  [[nodiscard]] constexpr Vector3 Min() const noexcept { return center - extents; }
  [[nodiscard]] constexpr Vector3 Max() const noexcept { return center + extents; }
  void SetMinMax(const Vector3& min, const Vector3& max) noexcept {
    // The extents come first because the centre is measured with them: min 2 and max 6 give
    // extents 2, then centre 4.
    extents = (max - min) * 0.5f;
    center = min + extents;
  }
  // Faces count as inside.
  [[nodiscard]] constexpr bool Contains(const Vector3& p) const noexcept {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Boxes that only touch count as intersecting; a gap along one axis is enough to fail.
  [[nodiscard]] constexpr bool Intersects(const Bounds& o) const noexcept {
    Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  void Encapsulate(const Vector3& p) noexcept { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
  void Encapsulate(const Bounds& b) noexcept {
    // Two opposite corners are enough, since both boxes share the same axes.
    Encapsulate(b.Min());
    Encapsulate(b.Max());
  }
  friend constexpr bool operator==(const Bounds& a, const Bounds& b) noexcept = default;
};

}  // namespace zarn::engine
