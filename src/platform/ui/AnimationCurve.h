#pragma once
// A curve of keys (time, value, in tangent, out tangent) evaluated as cubic
// Hermite segments: between keys a and b, with d = b.time - a.time and
// s = (t - a.time) / d, the value is
//   h00(s) a.value + h10(s) d a.outTangent + h01(s) b.value + h11(s) d b.inTangent
// (h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2,
// h11 = s^3 - s^2). Before the first key it holds the first value, after the
// last the last value; an empty curve is 0 everywhere. Keys are kept sorted by
// time (equal times keep the order they were given in).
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
  std::vector<CurveKey> keys_;
};

}  // namespace zarn::ui
