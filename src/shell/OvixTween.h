#pragma once
// Easing curves for timed changes (camera shake, pointer controls). Stateless;
// every curve is evaluated in single precision like the engine's own tweens.

namespace ZarnAux {

class OvixTween {
public:
  static constexpr float PI = 3.1415927f;

  enum class Type { LINEAR = 0, QUAD, CUBIC, QUART, QUINT, SINE, EXPO, CIRCLE, ELASTIC, BACK, BOUNCE };
  enum class Direction { EASEIN = 0, EASEOUT = 1, EASEINOUT = 2 };

  // Value of the curve at time t of a change from b by c over duration d. A
  // time past d is evaluated at d; a type outside the enumeration gives b; a
  // direction other than in or out is in-out. `a` and `p` are accepted for
  // callers that pass an elastic amplitude and period, which are fixed here.
  // A duration of 0 or less gives the curve's end value instead of dividing by 0.
  [[nodiscard]] static float TweenRun(Type type, Direction dir, float t, float b, float c, float d,
                                      float a = 0.0f, float p = 0.0f) noexcept;
};

}  // namespace ZarnAux
