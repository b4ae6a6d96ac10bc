#pragma once
// A line through points, as line and beam effects draw it: the points are in
// world space or in the object's own space (then they follow the object).
// Every change is kept in a bounded log for tests.
//
// Scene fields: "useWorldSpace" (default true), "positions" [[x, y, z], ...].
#include "platform/engine/Component.h"
#include "platform/engine/RecorderLog.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <vector>

namespace zarn::engine {

class LineDrawer final : public Component {
public:
  struct Snapshot {
    std::vector<Vector3> points;
    bool worldSpace = true;
  };

  void SetPositions(std::vector<Vector3> points);
  // An index outside the points is an error in the log and changes nothing.
  void SetPosition(int index, const Vector3& point);
  // Keeps the first points; new ones are at the origin.
  void SetPositionCount(int count);
  [[nodiscard]] int PositionCount() const noexcept { return static_cast<int>(points_.size()); }
  [[nodiscard]] const std::vector<Vector3>& Positions() const noexcept { return points_; }
  // The points in world space, through the object's pose now when they are local.
  [[nodiscard]] std::vector<Vector3> WorldPositions() const;
  [[nodiscard]] bool UseWorldSpace() const noexcept { return worldSpace_; }
  void SetUseWorldSpace(bool worldSpace);

  [[nodiscard]] const RecorderLog<Snapshot>& History() const noexcept { return log_; }

  void Deserialize(const zarn::io::Json& fields) override;

private:
  void Note() { log_.Record(Snapshot{points_, worldSpace_}); }

  std::vector<Vector3> points_;
  bool worldSpace_ = true;
  RecorderLog<Snapshot> log_{64};
};

}  // namespace zarn::engine
