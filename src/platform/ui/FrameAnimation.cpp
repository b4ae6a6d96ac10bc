/*
 * Chains two scale tweens, then flips through numbered sprite names. The first frame starts the
 * growing tween, its finish handler starts the settling one, and that one's handler sets _play,
 * without which OnFrame does nothing. If either tween cannot be begun, the frames never start.
 */
#include "platform/ui/FrameAnimation.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"

namespace zarn::ui {

ZARN_COMPONENT(FrameAnimation);

namespace {

TweenScale* Pop(engine::SceneObject& object, float from, float to) {
  TweenScale* tween = UITweener::Begin<TweenScale>(object, FrameAnimation::kPopDuration);
  if (!tween) return nullptr;
  tween->from = engine::Vector3(from, from, from);
  tween->to = engine::Vector3(to, to, to);
  tween->Sample(0.0f, false);
  return tween;
}

}  // namespace

void FrameAnimation::OnFirstFrame() {
  TweenScale* grow = Pop(Object(), 0.5f, 2.0f);
  if (!grow) return;
  // The handlers hold a handle rather than `this`, since the component may be gone when a tween
  // ends.
  grow->onFinished.emplace_back([self = engine::Handle<FrameAnimation>(this)] {
    FrameAnimation* me = self.Get();
    if (!me) return;
    TweenScale* settle = Pop(me->Object(), 2.0f, 1.0f);
    if (!settle) return;
    settle->onFinished.emplace_back([self] {
      if (FrameAnimation* again = self.Get()) again->_play = true;
    });
  });
}

void FrameAnimation::OnFrame() {
  if (!_play) return;
  if (i < ImageCount) {
    const double now = engine::Time::Now();
    if (now > nextFire) {
      // Counted from now, not from the missed due time, so a slow frame delays the later images
      // instead of skipping any.
      nextFire = now + FireRate;
      if (auto* sprite = GetComponent<UISprite>()) sprite->spriteName = CommonName + std::to_string(i + 1);
      ++i;
    }
  } else {
    i = 0;
  }
}

void FrameAnimation::Deserialize(const zarn::io::Json& json) {
  const Fields f(json, "FrameAnimation");
  f.Read("FireRate", FireRate);
  f.Read("ImageCount", ImageCount);
  f.Read("CommonName", CommonName);
}

}  // namespace zarn::ui
