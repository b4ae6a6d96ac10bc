#include "platform/ui/AnimationCurve.h"

#include <algorithm>

namespace zarn::ui {

namespace {
// Curves of at most this many keys are scanned for the segment of a time.
constexpr std::size_t kScanKeys = 8;
}  // namespace

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear() { return AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}); }

float AnimationCurve::Evaluate(float t) const noexcept {
  const std::size_t n = keys_.size();
  if (n == 0) return 0.0f;
  const CurveKey* first = keys_.data();
  const CurveKey* last = first + (n - 1);
  if (t <= first->time) return first->value;
  if (t >= last->time) return last->value;
  // The segment's end b is the first key later than t (one exists: the last
  // key is). Curves hold a few keys, where a forward scan is cheaper than a
  // binary search; long ones are searched.
  const CurveKey* b = first + 1;
  if (n <= kScanKeys) {
    while (b->time <= t) ++b;
  } else {
    b = std::upper_bound(b, last, t, [](float x, const CurveKey& k) { return x < k.time; });
  }
  const CurveKey* a = b - 1;
  const float d = b->time - a->time;
  if (d <= 0.0f) return b->value;
  const float s = (t - a->time) / d, s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a->value + (s3 - 2 * s2 + s) * d * a->outTangent + (-2 * s3 + 3 * s2) * b->value +
         (s3 - s2) * d * b->inTangent;
}

}  // namespace zarn::ui
