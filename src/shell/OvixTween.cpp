/*
 * Evaluates easing curves: start value b, change c and elapsed time t within duration d give the
 * value at that moment. TweenRun is the entry; it turns the direction into a Form, settles
 * durations of 0 or less itself, caps t at d and calls the helper for the curve. The helpers
 * therefore divide by d unchecked. Nothing is kept between calls, so the caller passes the whole
 * time since the start, not a step.
 */
#include "shell/OvixTween.h"

#include <cmath>

namespace ZarnAux {
namespace {

using Type = OvixTween::Type;
enum class Form { In, Out, InOut };
constexpr float kPi = OvixTween::PI;

float Pow2(float x) { return std::pow(2.0f, x); }

// In runs from b + c down to b, and InOut climbs to b + c at half time and returns to b. With b =
// 0, c = 10, d = 4, InOut gives 5, 10 and 5 at t = 1, 2 and 3.
float Linear(Form f, float t, float b, float c, float d) {
  switch (f) {
    case Form::In: return (1.0f - t / d) * c + b;
    case Form::Out: return t / d * c + b;
    case Form::InOut: {
      const float h = d / 2.0f;
      if (t <= h) return t / h * c + b;  // the midpoint belongs to the rise
      return b + c - (t - h) / h * c;
    }
  }
  return b;
}

// Polynomial curves of degree n (quad to quint) share one shape.
float Power(int n, Form f, float t, float b, float c, float d) {
  auto pw = [n](float x) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
  };
  // Out and the later half of InOut raise a number between -1 and 0, whose power is negative for
  // odd n only, hence the two signs. Cubic Out at half time gives (-0.5)^3 + 1 = 0.875 of c.
  const bool odd = n % 2 == 1;
  switch (f) {
    case Form::In: return c * pw(t / d) + b;
    case Form::Out: {
      const float u = t / d;
      if (n == 2) return -c * u * (u - 2.0f) + b;
      return odd ? c * (pw(u - 1.0f) + 1.0f) + b : -c * (pw(u - 1.0f) - 1.0f) + b;
    }
    case Form::InOut: {
      const float v = t / (d / 2.0f);
      if (v < 1.0f) return c / 2.0f * pw(v) + b;
      if (n == 2) return -c / 2.0f * ((v - 1.0f) * (v - 3.0f) - 1.0f) + b;
      return odd ? c / 2.0f * (pw(v - 2.0f) + 2.0f) + b : -c / 2.0f * (pw(v - 2.0f) - 2.0f) + b;
    }
  }
  return b;
}

float Sine(Form f, float t, float b, float c, float d) {
  switch (f) {
    case Form::In: return -c * std::cos(t / d * (kPi / 2.0f)) + c + b;
    case Form::Out: return c * std::sin(t / d * (kPi / 2.0f)) + b;
    case Form::InOut: return -c / 2.0f * (std::cos(kPi * t / d) - 1.0f) + b;
  }
  return b;
}

float Expo(Form f, float t, float b, float c, float d) {
  switch (f) {
    // 2^-10 is about 0.001, not 0, so without the exact test the curve would start slightly off b.
    case Form::In: return t == 0.0f ? b : c * Pow2(10.0f * (t / d - 1.0f)) + b;
    case Form::Out: return t == d ? b + c : c * (1.0f - Pow2(-10.0f * t / d)) + b;
    case Form::InOut: {
      if (t == 0.0f) return b;
      if (t == d) return b + c;
      const float v = t / (d / 2.0f);
      if (v < 1.0f) return c / 2.0f * Pow2(10.0f * (v - 1.0f)) + b;
      return c / 2.0f * (2.0f - Pow2(-10.0f * (v - 1.0f))) + b;
    }
  }
  return b;
}

// With t between 0 and d the roots stay real; a t far enough past d would give NaN, so the cap in
// TweenRun matters here.
float Circle(Form f, float t, float b, float c, float d) {
  switch (f) {
    case Form::In: {
      const float u = t / d;
      return -c * (std::sqrt(1.0f - u * u) - 1.0f) + b;
    }
    case Form::Out: {
      const float u = t / d - 1.0f;
      return c * std::sqrt(1.0f - u * u) + b;
    }
    case Form::InOut: {
      float v = t / (d / 2.0f);
      if (v < 1.0f) return -c / 2.0f * (std::sqrt(1.0f - v * v) - 1.0f) + b;
      v -= 2.0f;
      return c / 2.0f * (std::sqrt(1.0f - v * v) + 1.0f) + b;
    }
  }
  return b;
}

float Elastic(Form f, float t, float b, float c, float d) {
  const float twoPi = kPi + kPi;
  switch (f) {
    case Form::In: {
      if (t == 0.0f) return b;
      if (t / d == 1.0f) return b + c;
      const float p = 0.3f * d;
      // A quarter period: at w = 0 the sine is then sin(-pi / 2) = -1, so the swing arrives at b +
      // c.
      const float s = p / 4.0f;
      const float w = t / d - 1.0f;
      return b - c * Pow2(10.0f * w) * std::sin((w * d - s) * twoPi / p);
    }
    case Form::Out: {
      if (t == 0.0f) return b;
      const float u = t / d;
      if (u == 1.0f) return b + c;
      const float p = 0.3f * d;
      const float s = p / 4.0f;
      return c * Pow2(-10.0f * u) * std::sin((u * d - s) * twoPi / p) + c + b;
    }
    case Form::InOut: {
      if (t == 0.0f) return b;
      const float v = t / (d / 2.0f);
      if (v == 2.0f) return b + c;
      const float p = 0.45000002f * d;
      const float s = p / 4.0f;
      const float w = v - 1.0f;
      if (v < 1.0f) return b - 0.5f * c * Pow2(10.0f * w) * std::sin((w * d - s) * twoPi / p);
      return 0.5f * c * Pow2(-10.0f * w) * std::sin((w * d - s) * twoPi / p) + c + b;
    }
  }
  return b;
}

// The result leaves the range from b to b + c: In first dips behind b, Out overshoots b + c before
// settling. In at half time gives 0.25 * (1.35079 - 1.70158), about -0.088 of c.
float Back(Form f, float t, float b, float c, float d) {
  switch (f) {
    case Form::In: {
      const float u = t / d;
      return c * u * u * (2.70158f * u - 1.70158f) + b;
    }
    case Form::Out: {
      const float u = t / d - 1.0f;
      return c * (u * u * (2.70158f * u + 1.70158f) + 1.0f) + b;
    }
    case Form::InOut: {
      float v = t / (d / 2.0f);
      if (v < 1.0f) return c / 2.0f * (v * v * (3.5949094f * v - 2.5949094f)) + b;
      v -= 2.0f;
      return c / 2.0f * (v * v * (3.5949094f * v + 2.5949094f) + 2.0f) + b;
    }
  }
  return b;
}

// Four arcs of one parabola, each raised so that it meets its neighbour at 1, the full change. At
// u = 0.5 the second arc gives 7.5625 * 0.0455^2 + 0.75, about 0.766.
float BounceOut(float t, float b, float c, float d) {
  if (t > d) t = d;
  float u = t / d;
  float k;
  if (u < 0.36363637f) {
    k = 7.5625f * u * u;
  } else if (u < 0.72727275f) {
    u -= 0.54545456f;
    k = 7.5625f * u * u + 0.75f;
  } else if (u < 0.90909094f) {
    u -= 0.8181818f;
    k = 7.5625f * u * u + 0.9375f;
  } else {
    u -= 0.95454544f;
    k = 7.5625f * u * u + 0.984375f;
  }
  return k * c + b;
}

float BounceIn(float t, float b, float c, float d) {
  if (t > d) t = d;
  return c - BounceOut(d - t, 0.0f, c, d) + b;
}

float Bounce(Form f, float t, float b, float c, float d) {
  switch (f) {
    case Form::In: return BounceIn(t, b, c, d);
    case Form::Out: return BounceOut(t, b, c, d);
    case Form::InOut:
      // b goes in as 0 and is added after the halving, so that only the change is halved.
      if (t < d / 2.0f) return BounceIn(t * 2.0f, 0.0f, c, d) * 0.5f + b;
      return BounceOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
  }
  return b;
}

}  // namespace

float OvixTween::TweenRun(Type type, Direction dir, float t, float b, float c, float d, float, float) noexcept {
  const Form form = dir == Direction::EASEOUT ? Form::Out : dir == Direction::EASEIN ? Form::In : Form::InOut;
  if (d <= 0.0f) {
    // No duration: the change is complete. Linear in and in-out return to b.
    if (type == Type::LINEAR && form != Form::Out) return b;
    // A type outside the enumeration gives b, as it does with a positive duration. BOUNCE is the
    // upper bound, so a curve added after it has to move this check.
    const int code = static_cast<int>(type);
    return code >= 0 && code <= static_cast<int>(Type::BOUNCE) ? b + c : b;
  }
  if (t > d) t = d;
  switch (type) {
    case Type::LINEAR: return Linear(form, t, b, c, d);
    case Type::QUAD: return Power(2, form, t, b, c, d);
    case Type::CUBIC: return Power(3, form, t, b, c, d);
    case Type::QUART: return Power(4, form, t, b, c, d);
    case Type::QUINT: return Power(5, form, t, b, c, d);
    case Type::SINE: return Sine(form, t, b, c, d);
    case Type::EXPO: return Expo(form, t, b, c, d);
    case Type::CIRCLE: return Circle(form, t, b, c, d);
    case Type::ELASTIC: return Elastic(form, t, b, c, d);
    case Type::BACK: return Back(form, t, b, c, d);
    case Type::BOUNCE: return Bounce(form, t, b, c, d);
  }
  return b;
}

}  // namespace ZarnAux
