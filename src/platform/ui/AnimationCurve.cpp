#include "platform/ui/AnimationCurve.h"

#include <algorithm>

namespace zarn::ui {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  const auto earlier = [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; };
  // Keys given in order (the usual case) need no sort, and so no sort buffer.
  if (!std::is_sorted(keys_.begin(), keys_.end(), earlier)) std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

AnimationCurve AnimationCurve::Linear() { return AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}); }

}  // namespace zarn::ui
