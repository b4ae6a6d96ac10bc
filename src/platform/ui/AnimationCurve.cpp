#include "platform/ui/AnimationCurve.h"

#include <algorithm>

namespace zarn::ui {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear() { return AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}); }

float AnimationCurve::Evaluate(float t) const noexcept {
  if (keys_.empty()) return 0.0f;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  const auto b = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const auto a = b - 1;
  const float d = b->time - a->time;
  if (d <= 0.0f) return b->value;
  const float s = (t - a->time) / d, s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a->value + (s3 - 2 * s2 + s) * d * a->outTangent + (-2 * s3 + 3 * s2) * b->value +
         (s3 - s2) * d * b->inTangent;
}

}  // namespace zarn::ui
