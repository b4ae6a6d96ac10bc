#pragma once
// A half-line in world space: the picking ray a camera casts through a screen
// point, and what physics queries test against.
#include "platform/engine/Vector3.h"

namespace zarn::engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length when made by a camera

  [[nodiscard]] constexpr Vector3 GetPoint(float distance) const noexcept { return origin + direction * distance; }
};

}  // namespace zarn::engine
