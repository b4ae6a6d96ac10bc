/*
 * Shows a skill's icon in one of three ways and gives it back to the object pool when the display
 * ends. ConfigDisplayInfo stores the request and calls StartDisplay, which prepares the object and
 * any effect. The two moving kinds are then driven by OnFrame until time or distance ends them
 * through Finish, while the spread runs as a routine that books the object's return itself.
 * Because pooled objects are reused, each kind first resets some of what an earlier display
 * changed.
 */
#include "battle/hud/SkillIconFloating.h"

#include "battle/actors/ActorServices.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillItem.h"

namespace ZarnGameUI {

ZARN_COMPONENT(SkillIconFloating);

using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {
// Each frame covers only a part of the remaining way, so the icon may never land exactly on the
// slot; within this distance it counts as arrived.
constexpr float kArrivalDistance = 0.01f;
}  // namespace

void SkillIconFloating::OnCreated() {
  _widget = Object().GetComponent<zarn::ui::UIWidget>();
  _skillIcon = PartOf<zarn::ui::UITexture>(Object(), "SkillIcon");
  _skillBorder = PartOf<zarn::ui::UISprite>(Object(), "SkillBorder");
}

// Everything StartDisplay reads is stored before it runs, and the timer restarts so that a reused
// icon gets its full time. With the overload that passes no bar the target handles are empty, and
// FloatingToProgressBar would then finish on its first frame.
void SkillIconFloating::ConfigDisplayInfo(int skillId, const Vector3& startPos, SkillIconTarget progressBar,
                                          SkillIconFloatingType type) {
  _curFloatingType = type;
  _startPos = startPos;
  _progressBar = std::move(progressBar);
  _displayTimer = 0;
  const ZarnGamePlay::SkillItem skill = ZarnGamePlay::StaticConfigManager::GetInstance().GetSkillItemByItemID(skillId);
  if (zarn::ui::UITexture* icon = _skillIcon.Get()) icon->texture = skill->Icon;
  StartDisplay();
  _isDisplaying = true;
}

void SkillIconFloating::StartDisplay() {
  const HudView& view = *Hud::Services().View;
  zarn::engine::Transform& transform = GetTransform();
  switch (_curFloatingType) {
    case SkillIconFloatingType::FloatingOnActor:
      _startPosInScreen = view.SceneToWidgetWorld(_startPos);
      _endPosInScreen = _startPosInScreen + Vector3(0, 0.4f, 0);
      transform.SetPosition(_startPosInScreen);
      // The previous display may have ended in mid-turn.
      transform.SetRotation(Quaternion::Identity());
      break;
    case SkillIconFloatingType::FloatingToProgressBar:
      // This kind does not use _startPos: the flight begins wherever the object already stands.
      Hud::Pool().Instantiate(kTrailEffect, transform.Position(), Quaternion::Identity(), &Object(), true,
                              [self = Handle<SkillIconFloating>(this)](SceneObject* trail) {
                                if (!trail) return;
                                // The trail's return is booked before the icon is looked up, so it
                                // goes back even if the icon no longer exists when the callback
                                // runs.
                                Hud::Pool().Store(trail, 1);
                                SkillIconFloating* icon = self.Get();
                                if (!icon) return;
                                icon->GetTransform().SetLocalScale(Vector3::One());
                                if (auto* tween = zarn::ui::TweenScale::Begin(icon->Object(), 0.5f, Vector3(0.65f, 0.65f, 0.65f)))
                                  tween->from = Vector3::One();
                              });
      break;
    case SkillIconFloatingType::SpreadOnActor: {
      // A spread ends with the object faded to 0, so a reused one must be made opaque again.
      if (zarn::ui::UIWidget* widget = _widget.Get()) widget->SetAlpha(1);
      if (zarn::ui::UISprite* border = _skillBorder.Get()) border->SetAlpha(1);
      const Vector3 at = view.SceneToWidgetWorld(_startPos) + Vector3(0, 0.25f, 0);
      transform.SetPosition(at);
      Hud::Pool().Instantiate(kSpreadEffect, at, Quaternion::Identity(), nullptr, true,
                              [self = Handle<SkillIconFloating>(this)](SceneObject* effect) {
                                if (!effect) return;
                                Hud::Pool().Store(effect, 1);
                                // Starting the routine from the callback times the icon's growth
                                // from the arrival of the effect, not from the request.
                                if (SkillIconFloating* icon = self.Get()) icon->StartRoutine(icon->SpreadRoutine());
                              });
      break;
    }
    case SkillIconFloatingType::None:
      break;
  }
}

// The icon rests for 0.3 s, then doubles in size and fades out over 0.7 s. The return is booked 1
// s after the tweens begin, which leaves them 0.3 s to spare.
zarn::engine::Routine SkillIconFloating::SpreadRoutine() {
  co_await zarn::engine::WaitSeconds(0.3);
  if (auto* grow = zarn::ui::TweenScale::Begin(Object(), 0.7f, Vector3(2, 2, 2))) grow->from = Vector3::One();
  if (auto* fade = zarn::ui::TweenAlpha::Begin(Object(), 0.7f, 0)) fade->from = 1;
  Hud::Pool().Store(&Object(), 1);
}

void SkillIconFloating::Finish() {
  _isDisplaying = false;
  Hud::Pool().Store(&Object(), 0);
}

void SkillIconFloating::OnFrame() {
  if (!_isDisplaying) return;
  const float dt = zarn::engine::Time::DeltaTime();
  zarn::engine::Transform& transform = GetTransform();
  if (_curFloatingType == SkillIconFloatingType::FloatingOnActor) {
    _displayTimer += dt;
    // Moves by a share of the remaining way, so the rise slows down: at 0.02 s per frame the share
    // is 5 * 0.02 = 0.1.
    transform.SetPosition(Vector3::Lerp(transform.Position(), _endPosInScreen, _smooth1 * dt));
    const Quaternion current = transform.Rotation();
    // The goal is half a turn ahead of the current rotation, taken anew in each frame, so the icon
    // keeps turning instead of settling.
    const Quaternion turned = current * Quaternion::AngleAxis(180, Vector3::Up());
    transform.SetRotation(Quaternion::Lerp(current, turned, _smooth1 * dt));
    if (_displayTimer >= _displayDuration) Finish();
  } else if (_curFloatingType == SkillIconFloatingType::FloatingToProgressBar) {
    const SceneObject* slot = _progressBar.SkillIconContainer.Get();
    if (!slot) return Finish();  // the bar is gone: nothing to fly to
    // Read in each frame, so the flight follows a slot that moves. At 0.02 s per frame the
    // distance shrinks to 0.86 of itself, so a way of 1 unit takes 31 frames to fall below 0.01.
    const Vector3 target = slot->GetTransform().Position();
    transform.SetPosition(Vector3::Lerp(transform.Position(), target, _smooth2 * dt));
    if (Vector3::Distance(transform.Position(), target) < kArrivalDistance) {
      if (zarn::ui::UIWidget* bar = _progressBar.Widget.Get()) bar->SetAlpha(1);
      Finish();
    }
  }
}

}  // namespace ZarnGameUI
