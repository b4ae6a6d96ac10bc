#pragma once
// The HDR tone curve of Lottes (2016) that the shaders apply: the requested
// white point and mid-grey values, those in force, and the two curve
// parameters derived from them. A request takes effect at the next frame's
// preparation; until the first change B and C stay 1.
namespace ZarnRender {

struct ToneCurveParameters {
  float b = 1;
  float c = 1;
};

// B and C of the curve with contrast a, shoulder d, white point w, mid-grey
// in m and mid-grey out o. Not finite where the curve is undefined (w equal
// to m, or o or m zero).
[[nodiscard]] ToneCurveParameters LottesToneCurve(float a, float d, float w, float m, float o) noexcept;

class ToneCurve {
public:
  // Stores the requested values. A request the curve is undefined for is
  // refused with an error in the log, keeping the previous request.
  void Request(float white, float midIn, float midOut);
  // When a requested value differs from the one in force, takes the three over
  // and recomputes B and C; true when it did.
  bool Prepare();

  float tmContrast = 1;  // the curve's shape; never changed
  float tmShoulder = 1;
  float tmHDRMax = 4;
  float tmMidIn = 0.18f;
  float tmMidOut = 0.18f;
  float tmHDRMaxToBeApplied = 4;
  float tmMidInToBeApplied = 0.18f;
  float tmMidOutToBeApplied = 0.18f;
  float tmParameterB = 1;
  float tmParameterC = 1;
};

}  // namespace ZarnRender
