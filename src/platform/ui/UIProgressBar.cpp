/*
 * Turns a value into what a bar's foreground and thumb show, and a pointer position back into a
 * value. Code and pointer input both go through SetValue, which clamps, snaps, redraws with
 * ForceUpdate and then runs onChange. Subclasses alter the drawing through ShownRange and the
 * pointer measuring through Track. Paths read by Deserialize stay plain strings until ForceUpdate
 * resolves them.
 */
#include "platform/ui/UIProgressBar.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIWidget.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

ZARN_COMPONENT(UIProgressBar);
ZARN_COMPONENT(UISlider);
ZARN_COMPONENT(UIScrollBar);

namespace {
UIProgressBar* currentBar = nullptr;
}

UIProgressBar* UIProgressBar::Current() noexcept { return currentBar; }

// Each path is looked up once and then cleared, found or not, so later updates do not search the
// scene again and a failed path is not retried.
void UIProgressBar::Resolve() {
  if (!foregroundPath_.empty()) {
    if (auto* o = ResolvePath(Object(), foregroundPath_)) foreground_ = o->GetComponent<UIWidget>();
    foregroundPath_.clear();
  }
  if (!thumbPath_.empty()) {
    thumb_ = ResolvePath(Object(), thumbPath_);
    thumbPath_.clear();
  }
}

UIWidget* UIProgressBar::Foreground() const { return foreground_.Get(); }

void UIProgressBar::SetForeground(UIWidget* widget) {
  // A path still pending would make Resolve, called from ForceUpdate, overwrite the widget set
  // here. SetThumb clears its path for the same reason.
  foregroundPath_.clear();
  foreground_ = widget;
  ForceUpdate();
}

void UIProgressBar::SetThumb(engine::SceneObject* thumb) {
  thumbPath_.clear();
  thumb_ = thumb;
  ForceUpdate();
}

void UIProgressBar::SetValue(float value) {
  value = Mathf::Clamp01(value);
  // With 5 steps the value snaps to quarters: 0.3 * 4 = 1.2 rounds to 1, giving 0.25. The test for
  // more than one step also avoids dividing by zero.
  if (numberOfSteps > 1) value = std::round(value * (numberOfSteps - 1)) / (numberOfSteps - 1);
  // Compared after snapping, so a drag that stays within one step runs no handlers.
  if (value == value_) return;
  value_ = value;
  // Redrawn before the handlers run, so they find the bar already showing the new value.
  ForceUpdate();
  // Saved and restored because a handler may set another bar's value, which runs that bar's
  // handlers inside this call.
  UIProgressBar* previous = currentBar;
  currentBar = this;
  ExecuteAll(onChange, Object());
  currentBar = previous;
}

void UIProgressBar::ForceUpdate() {
  Resolve();
  const bool inverted = fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  const bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  UIWidget* fg = foreground_.Get();
  const FillRange shown = ShownRange();
  auto* sprite = dynamic_cast<UISprite*>(fg);
  // A fill amount can express only a range that starts at 0; a scroll bar part-way along its track
  // takes the draw region branch instead.
  if (sprite && sprite->type == UISprite::Type::Filled && shown.from == 0.0f) {
    sprite->SetFillAmount(shown.to);
    sprite->invert = inverted;
  } else if (fg) {
    // Inverted directions mirror the range: 0 to 0.3 becomes 0.7 to 1, so the bar grows from the
    // far end.
    const float a = inverted ? 1 - shown.to : shown.from;
    const float b = inverted ? 1 - shown.from : shown.to;
    fg->SetDrawRegion(horizontal ? engine::Vector4{a, 0, b, 1} : engine::Vector4{0, a, 1, b});
  }
  engine::SceneObject* thumb = thumb_.Get();
  if (!fg || !thumb) return;
  const auto corners = fg->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
  const float t = inverted ? 1 - value_ : value_;
  // The thumb moves along the centre line, between the midpoints of the left and right edges, or
  // of the bottom and top edges for a vertical bar.
  const Vector3 from = horizontal ? (corners[0] + corners[1]) * 0.5f : (corners[0] + corners[3]) * 0.5f;
  const Vector3 to = horizontal ? (corners[2] + corners[3]) * 0.5f : (corners[1] + corners[2]) * 0.5f;
  thumb->GetTransform().SetPosition(Vector3::Lerp(from, to, t));
}

const UIWidget* UIProgressBar::Track() const {
  if (const UIWidget* w = foreground_.Get()) return w;
  return GetComponent<UIWidget>();
}

float UIProgressBar::ValueAtScreenPoint(Vector2 point) const {
  const UIWidget* w = Track();
  const UICamera* cam = UICamera::FindCameraForLayer(Object().Layer());
  if (!w || !cam) return value_;
  const auto corners = w->WorldCorners();
  const Vector3 lo = cam->WorldToScreenPoint(corners[0]);
  const Vector3 hi = cam->WorldToScreenPoint(corners[2]);
  const bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  // Two opposite corners give the extent on both axes. With edges at x 100 and 300, a pointer at
  // 150 gives 0.25, or 0.75 when inverted.
  const float t = horizontal ? Mathf::InverseLerp(lo.x, hi.x, point.x) : Mathf::InverseLerp(lo.y, hi.y, point.y);
  const bool inverted = fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  return inverted ? 1 - t : t;
}

void UIProgressBar::OnCreated() { ForceUpdate(); }

void UIProgressBar::DumpDetails(std::string& out) const { out += " value=" + FormatForDump(value_); }

void UIProgressBar::ReadBarFields(const Fields& f) {
  // Written directly rather than through SetValue, so loading a bar runs no change handlers.
  f.Read("value", value_);
  value_ = Mathf::Clamp01(value_);
  f.Read("foregroundWidget", foregroundPath_);
  f.Read("thumb", thumbPath_);
  f.ReadEnum("fillDirection", fillDirection, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  f.Read("numberOfSteps", numberOfSteps);
  ReadDelegates(f, "onChange", onChange);
  ReadDelegates(f, "onDragFinished", onDragFinished);
}

void UIProgressBar::Deserialize(const zarn::io::Json& json) { ReadBarFields(Fields(json, TypeName())); }

void UISlider::OnPress(bool pressed) {
  if (pressed) SetValue(ValueAtScreenPoint(UICamera::PointerPosition()));
  else ExecuteAll(onDragFinished, Object());
}

// The drag delta is ignored: reading the pointer's absolute position each time keeps snapping from
// adding up to a drift between pointer and bar.
void UISlider::OnDrag(Vector2) { SetValue(ValueAtScreenPoint(UICamera::PointerPosition())); }

FillRange UIScrollBar::ShownRange() const noexcept {
  // Scaling by the free part of the track keeps the range inside it: size 0.2 at value 0.5 shows
  // 0.4 to 0.6, and at value 1 shows 0.8 to 1.
  const float start = Value() * (1 - barSize_);
  return {start, start + barSize_};
}

// Reverses the base class's preference: the bar's own widget is measured first, and the foreground
// only when there is none.
const UIWidget* UIScrollBar::Track() const {
  if (const UIWidget* w = GetComponent<UIWidget>()) return w;
  return Foreground();
}

void UIScrollBar::DumpDetails(std::string& out) const {
  UIProgressBar::DumpDetails(out);
  out += " size=" + FormatForDump(barSize_);
}

void UIScrollBar::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIScrollBar");
  ReadBarFields(f);
  float size = barSize_;
  f.Read("barSize", size);
  // SetBarSize clamps the size but does not redraw; the next ForceUpdate shows it.
  SetBarSize(size);
}

void UIScrollBar::OnPress(bool pressed) {
  if (pressed) SetValue(ValueAtScreenPoint(UICamera::PointerPosition()));
  else ExecuteAll(onDragFinished, Object());
}

void UIScrollBar::OnDrag(Vector2) { SetValue(ValueAtScreenPoint(UICamera::PointerPosition())); }

}  // namespace zarn::ui
