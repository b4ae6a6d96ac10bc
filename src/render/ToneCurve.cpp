/*
 * Solves the two curve parameters from white point and mid-grey. Request tries the solution out
 * before it stores anything, and Prepare later puts the stored values in force and solves again.
 */
#include "render/ToneCurve.h"

#include "platform/engine/Log.h"

#include <cmath>

namespace ZarnRender {

ToneCurveParameters LottesToneCurve(float a, float d, float w, float m, float o) noexcept {
  const float wad = std::pow(w, a * d);
  const float mad = std::pow(m, a * d);
  const float ma = std::pow(m, a);
  // B and C make x^a / (x^(a*d) * B + C) give o at m and 1 at w. With a = d = 1, w = 4 and m = o =
  // 0.18, C is about 0.859 and B about 0.785.
  const float c = (wad * ma - std::pow(w, a) * mad * o) / (wad * o - mad * o);
  const float b = (ma - o * c) / (mad * o);
  return {b, c};
}

void ToneCurve::Request(float white, float midIn, float midOut) {
  const ToneCurveParameters p = LottesToneCurve(tmContrast, tmShoulder, white, midIn, midOut);
  if (!std::isfinite(p.b) || !std::isfinite(p.c)) {
    zarn::engine::Log::Error("tone curve: white {}, mid-grey in {} and out {} give no curve; the request is refused",
                             white, midIn, midOut);
    return;
  }
  tmHDRMaxToBeApplied = white;
  tmMidInToBeApplied = midIn;
  tmMidOutToBeApplied = midOut;
}

bool ToneCurve::Prepare() {
  if (tmHDRMaxToBeApplied == tmHDRMax && tmMidInToBeApplied == tmMidIn && tmMidOutToBeApplied == tmMidOut) {
    return false;
  }
  tmHDRMax = tmHDRMaxToBeApplied;
  tmMidIn = tmMidInToBeApplied;
  tmMidOut = tmMidOutToBeApplied;
  const ToneCurveParameters p = LottesToneCurve(tmContrast, tmShoulder, tmHDRMax, tmMidIn, tmMidOut);
  tmParameterB = p.b;
  tmParameterC = p.c;
  return true;
}

}  // namespace ZarnRender
