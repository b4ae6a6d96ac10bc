/*
 * Drives three kinds of scene animation from frame hooks. The summon controller runs a timer with
 * a newly drawn wait after each attack and listens for actor deaths while it is active. The gear
 * controller compares the object's yaw with that of its last battle frame, turns the difference
 * into a sense of rotation and touches the animator only when that sense changes. The yaw
 * controller sets its rotation again on each battle frame.
 */
#include "battle/actors/BattleSceneControllers.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorServices.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <string>

namespace ZarnGamePlay {

using namespace ZarnNotification;

ZARN_COMPONENT(BossSummonAnimationController);
ZARN_COMPONENT(GargoyleAnimationController);
ZARN_COMPONENT(BossRotationController);

namespace {

// The object's own animator wins over those below it; null when there is none, so callers check
// before use.
zarn::engine::Animator* FindAnimator(const zarn::engine::SceneObject& object) {
  if (auto* own = object.GetComponent<zarn::engine::Animator>()) return own;
  const auto below = object.GetComponentsInChildren<zarn::engine::Animator>(true);
  return below.empty() ? nullptr : below.front();
}

float DrawInterval() {
  return zarn::engine::Random::Cosmetic().Range(BossSummonAnimationController::MIN_INTERVAL, BossSummonAnimationController::MAX_INTERVAL);
}

}  // namespace

// --- boss summon

void BossSummonAnimationController::OnFirstFrame() {
  _animator = FindAnimator(Object());
  _timer = 0;
  _interval = DrawInterval();
}

void BossSummonAnimationController::OnActivated() {
  // The flag pairs each registration with one removal, so a repeated activation cannot add the
  // handler twice.
  if (_listening) return;
  NotificationCenter::GetInstance().AddEventHandler(Events::ACTOR_IS_DEAD,
                                                    EventHandler::Bind<&BossSummonAnimationController::OnActorIsDead>(this));
  _listening = true;
}

void BossSummonAnimationController::OnDeactivated() {
  if (!_listening) return;
  // Bound to the same method and object as in OnActivated, since that is what identifies the
  // handler to remove.
  NotificationCenter::GetInstance().RemoveEventHandler(Events::ACTOR_IS_DEAD,
                                                       EventHandler::Bind<&BossSummonAnimationController::OnActorIsDead>(this));
  _listening = false;
}

void BossSummonAnimationController::OnFrame() {
  _timer += zarn::engine::Time::DeltaTime();
  if (_timer < _interval) return;
  // Restarts from zero rather than carrying the overshoot into the next wait.
  _timer = 0;
  _interval = DrawInterval();
  if (_animator) _animator->SetTrigger("Attack01");
}

void BossSummonAnimationController::OnActorIsDead(const std::any*, ZarnEventArgs* e) {
  const std::string* tag = e ? e->Data().Get(ArgKeys::tag) : nullptr;
  // The event may carry no data or no tag, and `_animator` is null until the first frame.
  if (tag && *tag == "Boss" && _animator) _animator->SetBool("Isdead", true);
}

// --- gargoyle gear

GargoyleAnimationController::RotateType GargoyleAnimationController::DirectionOf(float d) noexcept {
  // A step across 0 degrees shows up as a difference beyond 180 and means the opposite sense. From
  // 350 to 10, d is 340: clockwise by 20. From 10 to 350, d is -340: anticlockwise. Exactly 0 or
  // 180 either way gives None.
  if (d < -180 || (d > 0 && d < 180)) return RotateType::AntiClockwise;
  if ((d > -180 && d < 0) || d > 180) return RotateType::Clockwise;
  return RotateType::None;
}

void GargoyleAnimationController::OnFirstFrame() {
  // The starting pose is the base of the first difference; otherwise it would be measured from the
  // identity rotation.
  _oldRotation = GetTransform().Rotation();
  _animator = FindAnimator(Object());
}

void GargoyleAnimationController::OnFrame() {
  if (!Actor::Services().Battle->InBattle()) return;
  CalculateDiretion();
  PlayGearAnimation();
}

void GargoyleAnimationController::CalculateDiretion() {
  const zarn::engine::Quaternion now = GetTransform().Rotation();
  _rotateFlag = _oldRotation.EulerAngles().y - now.EulerAngles().y;
  _curRotateType = DirectionOf(_rotateFlag);
  _oldRotation = now;
}

void GargoyleAnimationController::PlayGearAnimation() {
  // Setting the trigger on every frame of a steady turn would keep starting the animation again.
  if (_curRotateType == _oldRotateType) return;
  _oldRotateType = _curRotateType;
  if (!_animator) return;
  // Clears a trigger that was set but not yet taken, so that it cannot fire after the new one.
  for (const char* trigger : {ANIMATION_ANTI_CLOCKWISW, ANIMATION_CLOCKWISW, ANIMATION_ROTATE_FAST}) _animator->ResetTrigger(trigger);
  // Undoes the speed 0 that a rest leaves behind.
  _animator->SetSpeed(1);
  switch (_curRotateType) {
    case RotateType::Clockwise:
      _animator->SetTrigger(ANIMATION_ANTI_CLOCKWISW);
      break;
    case RotateType::AntiClockwise:
      _animator->SetTrigger(ANIMATION_CLOCKWISW);
      _animator->Play(ANIMATION_CLOCKWISW);
      break;
    case RotateType::Fast:
      break;
    case RotateType::None:
      _animator->SetSpeed(0);
      break;
  }
}

// --- boss part yaw

void BossRotationController::OnFrame() {
  if (!Actor::Services().Battle->InBattle()) return;
  GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, RotationEulerY, 0));
}

void BossRotationController::Deserialize(const zarn::io::Json& fields) {
  // A template without the field keeps the present value.
  RotationEulerY = fields.value("RotationEulerY", RotationEulerY);
}

}  // namespace ZarnGamePlay
