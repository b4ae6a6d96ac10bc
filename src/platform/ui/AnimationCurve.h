#pragma once
// A curve of keys (time, value, in tangent, out tangent) evaluated as cubic
// Hermite segments: between keys a and b, with d = b.time - a.time and
// s = (t - a.time) / d, the value is
//   h00(s) a.value + h10(s) d a.outTangent + h01(s) b.value + h11(s) d b.inTangent
// (h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2,
// h11 = s^3 - s^2). Before the first key it holds the first value, after the
// last the last value; an empty curve is 0 everywhere. Keys are kept sorted by
// time (equal times keep the order they were given in).
#include <algorithm>
#include <cstddef>
#include <vector>

namespace zarn::ui {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys);
  // The straight line from (0, 0) to (1, 1).
  [[nodiscard]] static AnimationCurve Linear();

  [[nodiscard]] float Evaluate(float t) const noexcept;
  [[nodiscard]] const std::vector<CurveKey>& Keys() const noexcept { return keys_; }
  [[nodiscard]] bool Empty() const noexcept { return keys_.empty(); }

private:
  // Curves of at most this many keys are scanned for the segment of a time.
  static constexpr std::size_t kScanKeys = 8;

  std::vector<CurveKey> keys_;
};

// Inline: the HUD evaluates a few curves per floating text every frame.
inline float AnimationCurve::Evaluate(float t) const noexcept {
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
