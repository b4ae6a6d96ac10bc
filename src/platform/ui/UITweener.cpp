/*
 * Drives timed changes of position, scale, rotation, alpha, colour and sprite fill. OnFrame
 * advances a factor between 0 and 1, Shape eases it, and the OnUpdate of the concrete tween turns
 * the result into a value on its object. The static Begin functions read the present value as the
 * start, take a reset tween from UITweener::Begin, fill in both ends and finish at once when the
 * duration is not positive. Enabling is what makes a tween run, and a Once tween disables itself
 * at its end.
 */
#include "platform/ui/UITweener.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIWidget.h"

#include <cmath>

namespace zarn::ui {

using engine::Mathf;
using engine::Vector3;

ZARN_COMPONENT(TweenPosition);
ZARN_COMPONENT(TweenScale);
ZARN_COMPONENT(TweenTransform);
ZARN_COMPONENT(TweenRotation);
ZARN_COMPONENT(TweenAlpha);
ZARN_COMPONENT(TweenColor);
ZARN_COMPONENT(TweenFill);

namespace {

UITweener* currentTween = nullptr;

// Four parabolas joined end to end; the later three dip to 0.75, 0.9375 and 0.984375, so each
// rebound is smaller. For v = 0.5 the second gives 7.5625 * 0.045454² + 0.75, about 0.766, and v =
// 1 lands on 1.
float Bounce(float v) noexcept {
  if (v < 0.363636f) return 7.5685f * v * v;
  if (v < 0.727272f) {
    v -= 0.545454f;
    return 7.5625f * v * v + 0.75f;
  }
  if (v < 0.90909f) {
    v -= 0.818181f;
    return 7.5625f * v * v + 0.9375f;
  }
  v -= 0.9545454f;
  return 7.5625f * v * v + 0.984375f;
}

// Does not clamp v, so a curve can overshoot: from 0 to 10 at v = 1.2 gives 12.
Vector3 Blend(const Vector3& a, const Vector3& b, float v) noexcept { return a * (1.0f - v) + b * v; }

}  // namespace

UITweener* UITweener::Current() noexcept { return currentTween; }

// Only the incoming factor is clamped; the curve has the last word and may leave 0 to 1. At 0.5,
// EaseIn gives about 0.293 and EaseOut about 0.707.
float UITweener::Shape(float factor) const noexcept {
  float v = Mathf::Clamp01(factor);
  constexpr float kPi = Mathf::PI;
  switch (method) {
    case Method::Linear: break;
    case Method::EaseIn: v = 1.0f - std::sin(0.5f * kPi * (1.0f - v)); break;
    case Method::EaseOut: v = std::sin(0.5f * kPi * v); break;
    case Method::EaseInOut: v = v - std::sin(v * 2.0f * kPi) / (2.0f * kPi); break;
    case Method::BounceIn: v = 1.0f - Bounce(1.0f - v); break;
    case Method::BounceOut: v = Bounce(v); break;
  }
  return animationCurve.Empty() ? v : animationCurve.Evaluate(v);
}

// Leaves factor_ and forward_ alone, so a running tween goes on from its old place on the next
// frame.
void UITweener::Sample(float factor, bool finished) { OnUpdate(Shape(factor), finished); }

// Keeps started_, so a delay already counted is not counted again. A Once tween resting at factor
// 1 and played forward finishes again on its next frame.
void UITweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void UITweener::ResetToBeginning() {
  started_ = false;
  factor_ = forward_ ? 0.0f : 1.0f;
  Sample(factor_, false);
}

// At factor 0 there is nothing to play back, so it goes forward whatever the last direction was.
void UITweener::Toggle() { Play(factor_ > 0.0f ? !forward_ : true); }

// Resets the timing, style, curve and handlers, but keeps method, ignoreTimeScale and the ends
// from an earlier run. Nothing is shown until the next sample.
void UITweener::Restart(float newDuration, float newDelay) {
  duration = newDuration;
  delay = newDelay;
  style = Style::Once;
  // Copied into the curve's own storage, which two keys fit once it has
  // held any curve of two keys or more.
  static const AnimationCurve linear = AnimationCurve::Linear();
  animationCurve = linear;
  // Handlers of the previous run must not fire for this one, so callers add theirs after Begin.
  onFinished.clear();
  factor_ = 0.0f;
  forward_ = true;
  started_ = false;
  SetEnabled(true);
}

// Samples `to`, so it must come after the ends are set. The finished handlers do not run on this
// path, and factor_ stays where it was.
void UITweener::EndNowIfInstant() {
  if (duration > 0.0f) return;
  Sample(1.0f, true);
  SetEnabled(false);
}

void UITweener::OnFrame() {
  float dt = ignoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
  if (!started_) {
    started_ = true;
    delayLeft_ = delay;
  }
  if (delayLeft_ > 0.0f) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0.0f) return;
    // The part of the frame beyond the delay moves the factor: a delay of 0.1 and a frame of 0.25
    // leave 0.15.
    dt = -delayLeft_;
    delayLeft_ = 0.0f;
  }
  // A step of 2 crosses the whole range from either end, so a Once run without duration ends in
  // this frame and nothing is divided by zero.
  const float step = duration > 0.0f ? dt / duration : 2.0f;
  factor_ += forward_ ? step : -step;
  const bool pastEnd = forward_ ? factor_ >= 1.0f : factor_ <= 0.0f;
  if (style == Style::Once && pastEnd) {
    factor_ = Mathf::Clamp01(factor_);
    Sample(factor_, true);
    // Disabled before the handlers run, so a handler that starts this tween again leaves it
    // enabled.
    SetEnabled(false);
    // Saved and restored so that a tween finishing inside a handler does not lose the outer
    // Current().
    UITweener* previous = currentTween;
    currentTween = this;
    ExecuteAll(onFinished, Object());
    currentTween = previous;
    return;
  }
  if (style == Style::Loop) {
    // floor wraps both directions: 1.25 becomes 0.25, and -0.25 becomes 0.75 when playing
    // backward.
    factor_ -= std::floor(factor_);
  } else if (style == Style::PingPong) {
    if (factor_ > 1.0f) {
      // Reflects the excess back into the range: 1.25 becomes 0.75 going backward, and below,
      // -0.25 becomes 0.25 going forward. Whole extra lengths from a long frame are dropped.
      factor_ = 1.0f - (factor_ - std::floor(factor_));
      forward_ = false;
    } else if (factor_ < 0.0f) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      forward_ = true;
    }
  }
  Sample(factor_, false);
}

void UITweener::Deserialize(const zarn::io::Json& json) {
  Fields f(json, TypeName());
  f.ReadEnum("method", method, {"Linear", "EaseIn", "EaseOut", "EaseInOut", "BounceIn", "BounceOut"});
  f.ReadEnum("style", style, {"Once", "Loop", "PingPong"});
  f.Read("ignoreTimeScale", ignoreTimeScale);
  f.Read("delay", delay);
  f.Read("duration", duration);
  f.Read("tweenGroup", tweenGroup);
  f.Read("animationCurve", animationCurve);
  ReadDelegates(f, "onFinished", onFinished);
  // The base class does not know the type of the ends, so each kind reads its own.
  ReadEnds(f);
}

void TweenPosition::OnUpdate(float v, bool) {
  auto& t = GetTransform();
  if (worldSpace) t.SetPosition(Blend(from, to, v));
  else t.SetLocalPosition(Blend(from, to, v));
}

void TweenPosition::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
  f.Read("worldSpace", worldSpace);
}

void TweenTransform::OnCreated() {
  // An empty path leaves the handle as it is.
  if (!fromPath_.empty()) from = ResolvePath(Object(), fromPath_);
  if (!toPath_.empty()) to = ResolvePath(Object(), toPath_);
}

// Both end poses are read afresh on each sample, so the tween follows objects that move while it
// runs.
void TweenTransform::OnUpdate(float v, bool) {
  const engine::SceneObject* target = to.Get();
  if (!target) return;
  auto& t = GetTransform();
  if (const engine::SceneObject* start = from.Get()) {
    const auto& s = start->GetTransform();
    startPosition_ = s.Position();
    startRotation_ = s.Rotation();
    startScale_ = s.LocalScale();
  } else if (!hasStart_) {
    startPosition_ = t.Position();
    startRotation_ = t.Rotation();
    startScale_ = t.LocalScale();
    hasStart_ = true;
  }
  const auto& end = target->GetTransform();
  t.SetPosition(Blend(startPosition_, end.Position(), v));
  t.SetRotation(engine::Quaternion::Slerp(startRotation_, end.Rotation(), v));
  t.SetLocalScale(Blend(startScale_, end.LocalScale(), v));
}

void TweenTransform::ReadEnds(const Fields& f) {
  f.Read("from", fromPath_);
  f.Read("to", toPath_);
}

TweenPosition* TweenPosition::Begin(engine::SceneObject& object, float duration, const Vector3& position, bool world) {
  auto& t = object.GetTransform();
  // Read in the same space that OnUpdate will write, or the first frame would jump.
  const Vector3 start = world ? t.Position() : t.LocalPosition();
  auto* tween = UITweener::Begin<TweenPosition>(object, duration);
  if (!tween) return nullptr;
  tween->worldSpace = world;
  tween->from = start;
  tween->to = position;
  tween->EndNowIfInstant();
  return tween;
}

void TweenScale::OnUpdate(float v, bool) { GetTransform().SetLocalScale(Blend(from, to, v)); }

void TweenScale::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
}

TweenScale* TweenScale::Begin(engine::SceneObject& object, float duration, const Vector3& scale) {
  const Vector3 start = object.GetTransform().LocalScale();
  auto* tween = UITweener::Begin<TweenScale>(object, duration);
  if (!tween) return nullptr;
  tween->from = start;
  tween->to = scale;
  tween->EndNowIfInstant();
  return tween;
}

// Plain blending does not look for the short way round: from 350 to 10 passes through 180, not
// 360.
void TweenRotation::OnUpdate(float v, bool) { GetTransform().SetLocalEulerAngles(Blend(from, to, v)); }

void TweenRotation::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
}

TweenRotation* TweenRotation::Begin(engine::SceneObject& object, float duration, const Vector3& euler) {
  const Vector3 start = object.GetTransform().LocalEulerAngles();
  auto* tween = UITweener::Begin<TweenRotation>(object, duration);
  if (!tween) return nullptr;
  tween->from = start;
  tween->to = euler;
  tween->EndNowIfInstant();
  return tween;
}

namespace {

// Looks for a widget before a panel, as TweenAlpha::OnUpdate does, so the start comes from the
// component that will be changed.
float CurrentAlpha(const engine::SceneObject& o) {
  if (auto* w = o.GetComponent<UIWidget>()) return w->Alpha();
  if (auto* p = o.GetComponent<UIPanel>()) return p->Alpha();
  return 1.0f;
}

}  // namespace

void TweenAlpha::OnUpdate(float v, bool) {
  // An overshooting curve can take this outside 0 to 1; a widget clamps it when it is set.
  const float alpha = Mathf::LerpUnclamped(from, to, v);
  if (auto* w = GetComponent<UIWidget>()) w->SetAlpha(alpha);
  else if (auto* p = GetComponent<UIPanel>()) p->SetAlpha(alpha);
}

void TweenAlpha::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
}

TweenAlpha* TweenAlpha::Begin(engine::SceneObject& object, float duration, float alpha) {
  const float start = CurrentAlpha(object);
  auto* tween = UITweener::Begin<TweenAlpha>(object, duration);
  if (!tween) return nullptr;
  tween->from = start;
  tween->to = alpha;
  tween->EndNowIfInstant();
  return tween;
}

void TweenColor::OnUpdate(float v, bool) {
  // Does nothing on an object without a widget, though the tween still runs and finishes.
  if (auto* w = GetComponent<UIWidget>()) w->SetColor(from * (1.0f - v) + to * v);
}

void TweenColor::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
}

TweenColor* TweenColor::Begin(engine::SceneObject& object, float duration, const engine::Color& color) {
  const auto* w = object.GetComponent<UIWidget>();
  const engine::Color start = w ? w->GetColor() : engine::Color::White();
  auto* tween = UITweener::Begin<TweenColor>(object, duration);
  if (!tween) return nullptr;
  tween->from = start;
  tween->to = color;
  tween->EndNowIfInstant();
  return tween;
}

void TweenFill::OnUpdate(float v, bool) {
  // SetFillAmount clamps, so an overshoot shows as a full or empty sprite.
  if (auto* s = GetComponent<UISprite>()) s->SetFillAmount(Mathf::LerpUnclamped(from, to, v));
}

void TweenFill::ReadEnds(const Fields& f) {
  f.Read("from", from);
  f.Read("to", to);
}

TweenFill* TweenFill::Begin(engine::SceneObject& object, float duration, float fill) {
  const auto* s = object.GetComponent<UISprite>();
  const float start = s ? s->FillAmount() : 1.0f;
  auto* tween = UITweener::Begin<TweenFill>(object, duration);
  if (!tween) return nullptr;
  tween->from = start;
  tween->to = fill;
  tween->EndNowIfInstant();
  return tween;
}

}  // namespace zarn::ui
