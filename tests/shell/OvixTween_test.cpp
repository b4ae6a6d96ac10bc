/*
 * Checks OvixTween::TweenRun, which maps a time, a start value, a change and a duration onto an
 * easing curve. A table pins each curve and direction at its start, half and end. The loop over
 * that table then checks scaling and clamping against further calls of the same function. The
 * later tests cover what the table can't show: exact ends, types and directions outside the enums,
 * the optional elastic arguments, the first break of the bounce and durations that are not
 * positive.
 */
#include "shell/OvixTween.h"

#include <gtest/gtest.h>

#include <cmath>

using ZarnAux::OvixTween;
using T = OvixTween::Type;
using D = OvixTween::Direction;

namespace {

struct Case {
  T type;
  D dir;
  float atStart, atHalf, atEnd;  // with b = 0, c = 1, d = 1
};

// The LINEAR rows follow a pattern of their own: EASEIN falls from 1 to 0, and EASEINOUT peaks at
// 1 halfway. Elsewhere EASEOUT mirrors EASEIN, so QUAD gives 0.5 * 0.5 = 0.25 at the half one way
// and 1 - 0.25 = 0.75 the other.
const Case kCases[] = {
    {T::LINEAR, D::EASEIN, 1, 0.5f, 0},         {T::LINEAR, D::EASEOUT, 0, 0.5f, 1},
    {T::LINEAR, D::EASEINOUT, 0, 1, 0},         {T::QUAD, D::EASEIN, 0, 0.25f, 1},
    {T::QUAD, D::EASEOUT, 0, 0.75f, 1},         {T::QUAD, D::EASEINOUT, 0, 0.5f, 1},
    {T::CUBIC, D::EASEIN, 0, 0.125f, 1},        {T::CUBIC, D::EASEOUT, 0, 0.875f, 1},
    {T::CUBIC, D::EASEINOUT, 0, 0.5f, 1},       {T::QUART, D::EASEIN, 0, 0.0625f, 1},
    {T::QUART, D::EASEOUT, 0, 0.9375f, 1},      {T::QUART, D::EASEINOUT, 0, 0.5f, 1},
    {T::QUINT, D::EASEIN, 0, 0.03125f, 1},      {T::QUINT, D::EASEOUT, 0, 0.96875f, 1},
    {T::QUINT, D::EASEINOUT, 0, 0.5f, 1},       {T::SINE, D::EASEIN, 0, 0.2928932f, 1},
    {T::SINE, D::EASEOUT, 0, 0.7071068f, 1},    {T::SINE, D::EASEINOUT, 0, 0.5f, 1},
    {T::EXPO, D::EASEIN, 0, 0.03125f, 1},       {T::EXPO, D::EASEOUT, 0, 0.96875f, 1},
    {T::EXPO, D::EASEINOUT, 0, 0.5f, 1},        {T::CIRCLE, D::EASEIN, 0, 0.1339746f, 1},
    {T::CIRCLE, D::EASEOUT, 0, 0.8660254f, 1},  {T::CIRCLE, D::EASEINOUT, 0, 0.5f, 1},
    {T::ELASTIC, D::EASEIN, 0, -0.015625f, 1},  {T::ELASTIC, D::EASEOUT, 0, 1.015625f, 1},
    {T::ELASTIC, D::EASEINOUT, 0, 0.5f, 1},     {T::BACK, D::EASEIN, 0, -0.0876975f, 1},
    {T::BACK, D::EASEOUT, 0, 1.0876975f, 1},    {T::BACK, D::EASEINOUT, 0, 0.5f, 1},
    {T::BOUNCE, D::EASEIN, 0, 0.234375f, 1},    {T::BOUNCE, D::EASEOUT, 0, 0.765625f, 1},
    {T::BOUNCE, D::EASEINOUT, 0, 0.5f, 1},
};

}  // namespace

TEST(OvixTween, ValuesAtStartHalfAndEndOfEveryCurve) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " dir " << int(c.dir));
    EXPECT_NEAR(OvixTween::TweenRun(c.type, c.dir, 0, 0, 1, 1), c.atStart, 1e-5);
    EXPECT_NEAR(OvixTween::TweenRun(c.type, c.dir, 0.5f, 0, 1, 1), c.atHalf, 1e-5);
    EXPECT_NEAR(OvixTween::TweenRun(c.type, c.dir, 1, 0, 1, 1), c.atEnd, 1e-5);
    // Every curve is affine in its start and change, and a time past the
    // duration is evaluated at the duration.
    const float scaled = OvixTween::TweenRun(c.type, c.dir, 1.0f, 2.0f, 3.0f, 2.0f);
    // Time 1 of duration 2 is the same point as time 0.5 of duration 1. QUAD with EASEIN gives 2 +
    // 3 * 0.25 = 2.75. The tolerance is wider than above because the change of 3 magnifies
    // rounding.
    EXPECT_NEAR(scaled, 2.0f + 3.0f * OvixTween::TweenRun(c.type, c.dir, 0.5f, 0, 1, 1), 1e-4);
    EXPECT_EQ(OvixTween::TweenRun(c.type, c.dir, 4.0f, 2.0f, 3.0f, 2.0f),
              OvixTween::TweenRun(c.type, c.dir, 2.0f, 2.0f, 3.0f, 2.0f));
  }
}

TEST(OvixTween, ExactEndsOfExponentialAndElastic) {
  for (T type : {T::EXPO, T::ELASTIC}) {
    for (D dir : {D::EASEIN, D::EASEOUT, D::EASEINOUT}) {
      // Compared exactly, unlike the table: a plain power such as 2^(10(t/d - 1)) is still 2^-10
      // at time 0, so a small remainder would show here.
      EXPECT_EQ(OvixTween::TweenRun(type, dir, 0, 5, 7, 3), 5.0f);
      EXPECT_EQ(OvixTween::TweenRun(type, dir, 3, 5, 7, 3), 12.0f);
    }
  }
}

TEST(OvixTween, OutOfRangeTypeAndDirection) {
  // An unknown type stays at the start value, 4, whatever the time. An unknown direction is
  // treated as EASEINOUT.
  EXPECT_EQ(OvixTween::TweenRun(static_cast<T>(11), D::EASEIN, 0.3f, 4, 1, 1), 4.0f);
  EXPECT_EQ(OvixTween::TweenRun(T::QUAD, static_cast<D>(5), 0.3f, 0, 1, 1),
            OvixTween::TweenRun(T::QUAD, D::EASEINOUT, 0.3f, 0, 1, 1));
}

TEST(OvixTween, ElasticParametersChangeNothing) {
  EXPECT_EQ(OvixTween::TweenRun(T::ELASTIC, D::EASEOUT, 0.3f, 0, 1, 1, 5, 9),
            OvixTween::TweenRun(T::ELASTIC, D::EASEOUT, 0.3f, 0, 1, 1));
}

TEST(OvixTween, BounceOutIsContinuousAtFirstBreak) {
  // The two times are neighbouring floats on either side of 1 / 2.75, where the first parabola,
  // 7.5625 * t * t, reaches 1. A jump between the pieces would show in one of them.
  const float before = OvixTween::TweenRun(T::BOUNCE, D::EASEOUT, 0.36363635f, 0, 1, 1);
  const float after = OvixTween::TweenRun(T::BOUNCE, D::EASEOUT, 0.36363637f, 0, 1, 1);
  EXPECT_NEAR(before, 1.0f, 1e-5);
  EXPECT_NEAR(after, 1.0f, 1e-5);
}

TEST(OvixTween, ZeroOrNegativeDurationGivesTheEndValue) {
  // Such a duration counts as already finished, so the result is the curve's end: 2 + 3 = 5.
  // LINEAR with EASEIN ends at 0, which leaves 2 + 3 * 0 = 2. Time 0 with duration 0 would be 0 /
  // 0 if it were divided, hence the NaN check.
  for (float d : {0.0f, -1.0f}) {
    EXPECT_EQ(OvixTween::TweenRun(T::CUBIC, D::EASEINOUT, 0.5f, 2, 3, d), 5.0f);
    EXPECT_EQ(OvixTween::TweenRun(T::ELASTIC, D::EASEIN, 0.5f, 2, 3, d), 5.0f);
    EXPECT_EQ(OvixTween::TweenRun(T::LINEAR, D::EASEOUT, 0.5f, 2, 3, d), 5.0f);
    EXPECT_EQ(OvixTween::TweenRun(T::LINEAR, D::EASEIN, 0.5f, 2, 3, d), 2.0f);
    EXPECT_FALSE(std::isnan(OvixTween::TweenRun(T::BOUNCE, D::EASEINOUT, 0, 2, 3, d)));
  }
}
