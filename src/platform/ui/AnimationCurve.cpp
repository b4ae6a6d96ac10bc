#include "platform/ui/AnimationCurve.h"

#include <algorithm>

namespace zarn::ui {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear() { return AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}); }

}  // namespace zarn::ui
