#pragma once
// Drives a ring of highlight values, one per group, into the colour
// properties "groupControl0" and "groupControl1" of its materials (eight
// values per material). Either every group has the same value, or a pointer
// turns around the ring to a group (ease in and out), lighting the groups near
// it with a cosine fall-off: 1 under the pointer, 0 beyond softFactor x pi/2
// degrees. Scene data or animations call SetRotate and SetAllTheSame.
#include "platform/engine/Component.h"

#include <memory>
#include <vector>

namespace zarn::engine {
class Material;
}

enum class GroupedValueControlPattern : int { AllTheSame = 0, Rotate = 1 };

class GroupedValueControl : public zarn::engine::Component {
public:
  static constexpr int maxGroupCountPerBatch = 8;

  GroupedValueControlPattern currentPattern = GroupedValueControlPattern::AllTheSame;
  float allTheSameValue = 1.0f;
  int speed = 1;        // extra full turns per whole second of duration
  int groupNum = 1;     // groups on the ring
  float softFactor = 10.0f;
  // At most ceil(groupNum / 8) materials are needed.
  std::vector<std::shared_ptr<zarn::engine::Material>> groupedMaterials;

  // Turns the pointer to the group over the duration (whole seconds of it add
  // `speed` full turns each).
  void SetRotate(int destGroup, float duration);
  void SetAllTheSame(float value);

  [[nodiscard]] float Pointer() const noexcept { return pointer_; }
  void SetPointer(float degrees) noexcept { pointer_ = degrees; }
  [[nodiscard]] int CurrentPointedGroup() const noexcept { return currentPointedGroup_; }
  [[nodiscard]] float PointerEnd() const noexcept { return pointerEnd_; }
  [[nodiscard]] const std::vector<float>& Values() const noexcept { return floatArray_; }
  // The values for the pointer where it stands (the frame's step after the turn).
  void ComputeRotateValues();

protected:
  void OnActivated() override;
  void OnFrame() override;

private:
  int batchCount_ = 0;
  float pointer_ = 0.0f;
  int currentPointedGroup_ = 0;
  float groupInterval_ = 360.0f;
  float range0_ = 0.0f;
  float range1_ = 0.0f;
  float pointerStart_ = 0.0f;
  float pointerEnd_ = 0.0f;
  float duration_ = 0.0f;
  float timeElapsed_ = 0.0f;
  std::vector<float> floatArray_;
};
