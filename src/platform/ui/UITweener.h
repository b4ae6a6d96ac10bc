#pragma once
// Tweens: components that move a value from `from` to `to` over `duration`
// seconds, frame by frame. The time of each frame is the unscaled frame time
// when ignoreTimeScale is set (the default), otherwise the scaled one (so a
// time scale of 0 holds such a tween still).
//
// Timeline. The factor runs from 0 to 1 playing forward (1 to 0 backward).
// While the tween is enabled, each OnFrame first lets the delay run out
// (counted from the first frame after the tween was started or reset; the
// time left over after it goes to the factor), then adds frame time /
// duration to the factor. Style Once: the frame that takes the factor to its
// end (or past) clamps it, shows the end value, disables the tween and then
// runs the finished handlers (with Current() naming the tween). Loop: the
// factor wraps round to 0. PingPong: it turns back at either end. A duration
// of 0 or less ends on the first frame. Each frame shows
//   value = curve(ease(factor)) of the way from `from` to `to`,
// ease being the method (Linear; EaseIn 1 - sin(pi/2 (1 - f)); EaseOut
// sin(pi/2 f); EaseInOut f - sin(2 pi f) / (2 pi); BounceIn, BounceOut) and
// curve the animation curve (Hermite keys; linear by default), whose values
// may leave 0 to 1 to overshoot.
//
// Fields: "from", "to", "duration" (1), "delay", "style" (Once, Loop,
// PingPong), "method" (Linear, EaseIn, EaseOut, EaseInOut, BounceIn,
// BounceOut), "ignoreTimeScale" (true), "tweenGroup", "animationCurve"
// ([[time, value, in tangent, out tangent], ...]), "onFinished" (delegates);
// a position tween also "worldSpace". A tween enabled in a description plays
// forward from its first frame.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/UIEvents.h"

#include <string>
#include <vector>

namespace zarn::ui {

class UITweener : public engine::Component {
public:
  enum class Style { Once, Loop, PingPong };
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };

  Method method = Method::Linear;
  Style style = Style::Once;
  AnimationCurve animationCurve = AnimationCurve::Linear();
  bool ignoreTimeScale = true;
  float delay = 0.0f;
  float duration = 1.0f;
  int tweenGroup = 0;
  std::vector<UIEventDelegate> onFinished;

  [[nodiscard]] float Factor() const noexcept { return factor_; }
  [[nodiscard]] bool PlaysForward() const noexcept { return forward_; }

  // Plays from where the factor stands, in the given direction (enables).
  void Play(bool forward);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Back to the start of the current direction (factor 0 forward, 1
  // backward), showing that value; the delay counts again.
  void ResetToBeginning();
  // Turns the direction round and plays.
  void Toggle();
  // Shows the value of a factor now.
  void Sample(float factor, bool finished);

  // The tween whose finished handlers are running, or null.
  [[nodiscard]] static UITweener* Current() noexcept;
  // The tween of type T on the object (added when missing) set up for a new
  // run: style Once, linear curve, no handlers, factor 0, forward, enabled
  // (a run of 0 seconds or less then ends on its first frame). Null when the object cannot take a component (it is being destroyed).
  template <class T>
  static T* Begin(engine::SceneObject& object, float duration, float delay = 0.0f);
  // The tween Begin<T> uses on the object, added disabled (showing nothing)
  // when missing: a panel makes its fades as it is set up, so that playing
  // them takes nothing from the heap. Null as with Begin.
  template <class T>
  static T* Prepare(engine::SceneObject& object);

  // Applies the method and then the curve to a factor (0 to 1).
  [[nodiscard]] float Shape(float factor) const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  virtual void OnUpdate(float value, bool finished) = 0;
  virtual void ReadEnds(const Fields& fields) = 0;
  void OnFrame() override;
  // For a run of 0 seconds or less: shows the end and disables the tween now.
  void EndNowIfInstant();

private:
  template <class T>
  [[nodiscard]] static T* Reusable(const engine::SceneObject& object);
  void Restart(float duration, float delay);

  float factor_ = 0.0f;
  bool forward_ = true;
  bool started_ = false;
  float delayLeft_ = 0.0f;
};

class TweenPosition : public UITweener {
public:
  engine::Vector3 from;
  engine::Vector3 to;
  bool worldSpace = false;
  // Each kind's Begin runs from the current value to the one given; a run of
  // 0 seconds or less shows the end at once and stays disabled.
  static TweenPosition* Begin(engine::SceneObject& object, float duration, const engine::Vector3& position,
                              bool worldSpace = false);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

// Moves the object from the pose of one object to the pose of another: world
// position and rotation, local scale. Without a `from` the object's pose when
// the tween first samples is the start; without a `to` nothing moves. Fields:
// "from" and "to" are reference paths (see ResolvePath), resolved when created.
class TweenTransform : public UITweener {
public:
  engine::Handle<engine::SceneObject> from;
  engine::Handle<engine::SceneObject> to;

protected:
  void OnCreated() override;
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;

private:
  std::string fromPath_, toPath_;
  bool hasStart_ = false;
  engine::Vector3 startPosition_, startScale_;
  engine::Quaternion startRotation_;
};

class TweenScale : public UITweener {
public:
  engine::Vector3 from = engine::Vector3::One();
  engine::Vector3 to = engine::Vector3::One();
  static TweenScale* Begin(engine::SceneObject& object, float duration, const engine::Vector3& scale);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

// Euler angles in degrees, each blended on its own.
class TweenRotation : public UITweener {
public:
  engine::Vector3 from;
  engine::Vector3 to;
  static TweenRotation* Begin(engine::SceneObject& object, float duration, const engine::Vector3& eulerAngles);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

// The alpha of the object's widget, or of its panel when it has no widget.
class TweenAlpha : public UITweener {
public:
  float from = 1.0f;
  float to = 1.0f;
  static TweenAlpha* Begin(engine::SceneObject& object, float duration, float alpha);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

// The colour (alpha included) of the object's widget.
class TweenColor : public UITweener {
public:
  engine::Color from = engine::Color::White();
  engine::Color to = engine::Color::White();
  static TweenColor* Begin(engine::SceneObject& object, float duration, const engine::Color& color);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

// The fill amount of the object's sprite.
class TweenFill : public UITweener {
public:
  float from = 1.0f;
  float to = 1.0f;
  static TweenFill* Begin(engine::SceneObject& object, float duration, float fill);

protected:
  void OnUpdate(float value, bool finished) override;
  void ReadEnds(const Fields& fields) override;
};

template <class T>
T* UITweener::Reusable(const engine::SceneObject& object) {
  // The object's first tween of the type outside any group is reused: a
  // tween that plays again and again takes nothing from the heap.
  for (const auto& c : object.Components()) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->tweenGroup == 0) return t;
  }
  return nullptr;
}

template <class T>
T* UITweener::Prepare(engine::SceneObject& object) {
  if (T* tween = Reusable<T>(object)) return tween;
  T* tween = object.AddComponent<T>();
  if (tween) tween->SetEnabled(false);
  return tween;
}

template <class T>
T* UITweener::Begin(engine::SceneObject& object, float duration, float delay) {
  T* tween = Reusable<T>(object);
  if (!tween) tween = object.AddComponent<T>();
  if (tween) tween->Restart(duration, delay);
  return tween;
}

}  // namespace zarn::ui
