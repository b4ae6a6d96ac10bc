/*
 * Turns a sprite's fill amount into a clock: each frame takes its share of the duration off the
 * fill and derives the pointer's angle from the result. StartCountDown refills the sprite first,
 * so a running count starts over.
 */
#include "battle/hud/CountDownClock.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UISprite.h"

namespace ZarnGameUI {

ZARN_COMPONENT(CountDownClock);

void CountDownClock::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CountDownClock");
  f.Read("Progress", progressPath_);
  f.Read("Pointer", pointerPath_);
}

void CountDownClock::OnCreated() {
  if (!Progress && !progressPath_.empty()) {
    if (zarn::engine::SceneObject* o = zarn::ui::ResolvePath(Object(), progressPath_)) Progress = o->GetComponent<zarn::ui::UISprite>();
  }
  if (!Pointer && !pointerPath_.empty()) Pointer = zarn::ui::ResolvePath(Object(), pointerPath_);
  // Comes after the binding because Reset reads the sprite's invert flag and fills it.
  Reset();
}

void CountDownClock::Reset() {
  _isClockwise = Progress && Progress->invert;
  _isStart = false;
  if (Progress) Progress->SetFillAmount(1);
  _flag = _isClockwise ? -1.0f : 1.0f;
}

void CountDownClock::StartCountDown(float duration) {
  Reset();
  _isStart = true;
  _duration = duration;
}

void CountDownClock::OnFrame() {
  if (!_isStart) return;
  // Without a sprite the fill reads as 0 and the count ends on its first frame.
  float fill = Progress ? Progress->FillAmount() : 0.0f;
  // A duration of 0 or less ends at once.
  fill = _duration > 0 ? fill - zarn::engine::Time::DeltaTime() / _duration : 0.0f;
  if (fill <= 0) {
    fill = 0;
    _isStart = false;
  }
  if (Progress) Progress->SetFillAmount(fill);
  // At a fill of 0.95 the pointer stands at 342 degrees, or -342 when inverted.
  pointerAngle_ = fill * 360.0f * _flag;
  if (Pointer) Pointer->GetTransform().SetLocalEulerAngles({0, 0, pointerAngle_});
}

}  // namespace ZarnGameUI
