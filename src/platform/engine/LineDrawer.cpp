/*
 * Keeps a line's points as they were given and converts them to world space only when
 * WorldPositions is asked.
 */
#include "platform/engine/LineDrawer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zarn::engine {

ZARN_COMPONENT(LineDrawer);

void LineDrawer::SetPositions(std::vector<Vector3> points) {
  points_ = std::move(points);
  Note();
}

void LineDrawer::SetPosition(int index, const Vector3& point) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineDrawer on '{}': no point {} of {}", Object().Name(), index, PositionCount());
    return;
  }
  points_[static_cast<std::size_t>(index)] = point;
  Note();
}

void LineDrawer::SetPositionCount(int count) {
  // A negative count empties the line; a larger one keeps the present points and appends default
  // ones.
  points_.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
  Note();
}

void LineDrawer::SetUseWorldSpace(bool worldSpace) {
  worldSpace_ = worldSpace;
  Note();
}

std::vector<Vector3> LineDrawer::WorldPositions() const {
  // World-space points are returned as stored, so the object's transform does not move them.
  if (worldSpace_) return points_;
  std::vector<Vector3> out;
  out.reserve(points_.size());
  for (const Vector3& p : points_) out.push_back(GetTransform().TransformPoint(p));
  return out;
}

void LineDrawer::Deserialize(const zarn::io::Json& fields) {
  worldSpace_ = fields.value("useWorldSpace", worldSpace_);
  if (fields.contains("positions")) {
    points_.clear();
    // The list replaces the earlier points; an entry with fewer than three numbers makes the JSON
    // library throw.
    for (const auto& p : fields.at("positions").get<std::vector<std::array<float, 3>>>()) points_.push_back({p[0], p[1], p[2]});
  }
}

}  // namespace zarn::engine
