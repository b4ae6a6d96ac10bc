/*
 * Turns one pointer angle, or one shared value, into a value per group and hands them to the
 * materials in batches. Activation derives the spacing, clamp range and array size from the public
 * settings, so later changes to groupNum or softFactor reach those only at the next activation.
 * SetRotate and SetAllTheSame just choose the mode; OnFrame computes and uploads.
 */
#include "render/GroupedValueControl.h"

#include "shell/OvixTween.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

ZARN_COMPONENT(GroupedValueControl);

namespace {
constexpr float kHalfPi = 1.5707964f;
}

void GroupedValueControl::OnActivated() {
  timeElapsed_ = 0.0f;
  batchCount_ = static_cast<int>(groupedMaterials.size());
  pointer_ = 0.0f;
  const int groups = std::max(groupNum, 1);
  groupInterval_ = 360.0f / static_cast<float>(groups);
  range0_ = -softFactor * kHalfPi;
  range1_ = softFactor * kHalfPi;
  // Rounded up to whole batches because the upload reads eight values per material: 10 groups give
  // 17 / 8 * 8 = 16 slots.
  floatArray_.assign(static_cast<std::size_t>((groups + maxGroupCountPerBatch - 1) / maxGroupCountPerBatch * maxGroupCountPerBatch),
                     0.0f);
}

void GroupedValueControl::SetRotate(int destGroup, float duration) {
  int steps = destGroup - currentPointedGroup_;
  // The pointer only turns forward: from group 6 to group 2 of 8, -4 becomes 4 steps.
  if (steps < 0) steps += groupNum;
  timeElapsed_ = 0.0f;
  pointerStart_ = pointer_;
  pointerEnd_ = groupInterval_ * static_cast<float>(steps) + static_cast<float>(speed) * std::trunc(duration) * 360.0f;
  duration_ = duration;
  currentPattern = GroupedValueControlPattern::Rotate;
}

void GroupedValueControl::SetAllTheSame(float value) {
  allTheSameValue = value;
  currentPattern = GroupedValueControlPattern::AllTheSame;
}

void GroupedValueControl::ComputeRotateValues() {
  // Clamping before the division keeps the angle within ±pi/2, so the cosine does not go negative;
  // softFactor 10 puts the edge near 15.7 degrees.
  const auto lit = [this](float degrees) { return std::cos(std::clamp(degrees, range0_, range1_) / softFactor); };
  currentPointedGroup_ = static_cast<int>(pointer_ / groupInterval_);
  const int groups = std::min<int>(groupNum, static_cast<int>(floatArray_.size()));
  if (groups <= 0) return;
  // Group 0 lies at both 0 and 360: with 8 groups, a pointer at 350 counts as 10 degrees away, not
  // 350.
  floatArray_[0] = lit(pointer_ > 360.0f - groupInterval_ / 2.0f ? 360.0f - pointer_ : -pointer_);
  for (int i = 1; i < groups; ++i) floatArray_[static_cast<std::size_t>(i)] = lit(groupInterval_ * static_cast<float>(i) - pointer_);
}

void GroupedValueControl::OnFrame() {
  if (currentPattern == GroupedValueControlPattern::Rotate) {
    timeElapsed_ += zarn::engine::Time::DeltaTime();
    pointer_ = ZarnAux::OvixTween::TweenRun(ZarnAux::OvixTween::Type::CUBIC, ZarnAux::OvixTween::Direction::EASEINOUT,
                                            std::min(timeElapsed_, duration_), pointerStart_, pointerEnd_, duration_);
    while (pointer_ > 360.0f) pointer_ -= 360.0f;
    ComputeRotateValues();
  } else {
    const std::size_t groups = std::min<std::size_t>(static_cast<std::size_t>(std::max(groupNum, 0)), floatArray_.size());
    std::fill_n(floatArray_.begin(), groups, allTheSameValue);
  }
  static const int group0 = zarn::engine::Shader::PropertyToID("groupControl0");
  static const int group1 = zarn::engine::Shader::PropertyToID("groupControl1");
  for (int k = 0; k < batchCount_; ++k) {
    zarn::engine::Material* material = groupedMaterials[static_cast<std::size_t>(k)].get();
    const std::size_t base = static_cast<std::size_t>(k) * maxGroupCountPerBatch;
    if (!material || base + maxGroupCountPerBatch > floatArray_.size()) continue;
    const float* v = floatArray_.data() + base;
    material->SetColor(group0, {v[0], v[1], v[2], v[3]});
    material->SetColor(group1, {v[4], v[5], v[6], v[7]});
  }
}
