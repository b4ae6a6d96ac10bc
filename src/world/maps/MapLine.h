#pragma once
// Laying a map line between two end points: the sprite is as wide as the
// distance (rounded down), sits at the midpoint and is turned about z towards
// the second end. Shared by the secret-area and the talent-tree lines.
#include "platform/engine/Vector3.h"

namespace zarn::engine {
class SceneObject;
}

namespace ZarnAux {

struct MapLineLayout {
  int width = 0;
  zarn::engine::Vector3 midpoint;
  float angleDegrees = 0.0f;
};

// The layout from the ends' local positions (the distance over all three
// axes, the angle in the x-y plane).
[[nodiscard]] MapLineLayout LayMapLine(const zarn::engine::Vector3& p1, const zarn::engine::Vector3& p2);
// Places the line object (its local position, its world rotation) and sets
// the width of its sprite, when it has one.
void ApplyMapLine(zarn::engine::SceneObject& line, const MapLineLayout& layout);

}  // namespace ZarnAux
