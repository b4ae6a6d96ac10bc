/*
 * Turns two end points into a width, midpoint and angle, then writes those onto a scene object.
 * The two steps share nothing but the layout struct, so the geometry can be worked out without a
 * scene.
 */
#include "world/maps/MapLine.h"

#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UISprite.h"

#include <cmath>

namespace ZarnAux {

using zarn::engine::Vector3;

MapLineLayout LayMapLine(const Vector3& p1, const Vector3& p2) {
  const Vector3 d = p2 - p1;
  const float distance = d.Magnitude();
  MapLineLayout layout;
  layout.width = static_cast<int>(std::floor(distance));
  // For ends (0,0,0) and (3,4,0) the distance is 5, giving width 5, midpoint (1.5,2,0) and an
  // angle of about 53.13 degrees.
  layout.midpoint = p1 + d.Normalized() * distance / 2.0f;
  layout.angleDegrees = std::atan2(d.y, d.x) * 180.0f / zarn::engine::Mathf::PI;
  return layout;
}

void ApplyMapLine(zarn::engine::SceneObject& line, const MapLineLayout& layout) {
  auto& t = line.GetTransform();
  t.SetLocalPosition(layout.midpoint);
  t.SetRotation(zarn::engine::Quaternion::Euler(Vector3(0.0f, 0.0f, layout.angleDegrees)));
  if (auto* sprite = line.GetComponent<zarn::ui::UISprite>()) sprite->SetWidth(layout.width);
}

}  // namespace ZarnAux
