/*
 * Keeps a beam aimed, drawn and striking until its time runs out, its skill is stopped or its
 * caster is gone. InitData opens the per-frame work, in which OnFrame turns the beam and, at a
 * slower beat, has the target chosen again. Client battles search for that target locally; others
 * use the one stored by InitData or ChangeBulletTarget. Both ways meet in RefreshLineEffect, which
 * sets the drawn length and sends the effect.
 */
#include "battle/actors/warheads/WarHeadBaseOnRay.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffState.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/skills/Skill.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

void WarHeadBaseOnRay::OnActivated() {
  WarHead::OnActivated();
  NotificationCenter& center = NotificationCenter::GetInstance();
  // OnDeactivated builds its binding from the same method and object, so the two calls must be
  // changed together.
  center.AddEventHandler(Events::ROTATE_BULLET_BASE_ANGLE, EventHandler::Bind<&WarHeadBaseOnRay::RotateBulletBaseAngle>(this));
}

void WarHeadBaseOnRay::OnDeactivated() {
  WarHead::OnDeactivated();
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::ROTATE_BULLET_BASE_ANGLE, EventHandler::Bind<&WarHeadBaseOnRay::RotateBulletBaseAngle>(this));
}

void WarHeadBaseOnRay::Launch() {
  // Both flags are lowered before the base launch; lowering them afterwards would undo an InitData
  // that ran during it.
  _isLaunching = false;
  _isRotationBaseAngle = false;
  WarHead::Launch();
  if (IsEnded()) return;
  GetTransform().SetRotation(InitialRotation);
  SpawnHitMark(_explosion);
  RefreshWarheadPosition();
  // The refresh just above ends the warhead when the caster is missing or dead, so the life
  // routine is not started blindly.
  if (!IsEnded()) StartRoutine(TimeToDestroyWarHead());
}

void WarHeadBaseOnRay::InitData() {
  _isLaunching = true;
  _serverTarget = Target;
  _refreshTimer = 0;
  _lockedTargets.clear();
}

zarn::engine::Routine WarHeadBaseOnRay::TimeToDestroyWarHead() {
  co_await zarn::engine::WaitSeconds(DestroyWarHeadTimePoint);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnRay::TurnYaw(float degrees) {
  const Vector3 e = GetTransform().Rotation().EulerAngles();
  GetTransform().SetEulerAngles(Vector3(e.x, e.y + degrees, e.z));
}

void WarHeadBaseOnRay::OnFrame() {
  if (!_isLaunching || IsEnded()) return;
  const float dt = zarn::engine::Time::DeltaTime();
  _refreshTimer += dt;
  if (_refreshTimer >= _checkTargetStateTimer) {
    // The overshoot is dropped, not carried over: with frames of 0.04 s the 0.1 s interval is
    // reached at 0.12 s and counting restarts from 0.
    _refreshTimer = 0;
    RefreshWarheadPosition();
    if (IsEnded()) return;
  }
  Actor* owner = OwnerActor();
  const ActorBuffState* buffs = owner ? owner->BuffState() : nullptr;
  if (!buffs || !buffs->IsCanNotMove()) {
    if (!_isRotationBaseAngle) {
      if (const float speed = buffs ? buffs->BulletRotationSpeed() : 0; speed != 0) TurnYaw(speed * dt);
    } else {
      // A turn of 90 degrees over 0.5 s runs at 180 degrees a second, so a 0.02 s frame turns 3.6
      // and leaves 86.4. Comparing absolute values lets negative angles work alike, and the last
      // frame turns by the exact remainder, so the sum equals the commanded angle.
      const float step = _rotationBaseAngleSpeed * dt;
      if (std::abs(_rotationAngle) > std::abs(step)) {
        _rotationAngle -= step;
        TurnYaw(step);
      } else {
        TurnYaw(_rotationAngle);
        _rotationAngle = 0;
        _isRotationBaseAngle = false;
      }
    }
  }
  // This stands outside the movement check, so the caster takes the beam's facing even while a
  // buff forbids turning.
  if (owner) owner->GetTransform().SetEulerAngles(GetTransform().Rotation().EulerAngles());
}

void WarHeadBaseOnRay::RefreshWarheadPosition() {
  Actor* owner = OwnerActor();
  if (!owner || owner->IsDead()) {
    DestoryWarHead(GetTransform().Position(), true, 0);
    return;
  }
  Actor* target = nullptr;
  if (Actor::Services().Battle->IsClientBattle()) {
    _lockedTargets.clear();
    if (FindAttackTargetsAI* search = owner->GetFindAttackTargetsAI(); search && CurrentSkill)
      target = search->FindTargetsByRayBullet(owner, _lockedTargets, GetTransform(), Width, Length,
                                              static_cast<BattleSide>(CurrentSkill->Item->TargetSide));
  } else {
    target = _serverTarget.Get();
  }
  RefreshLineEffect(target);
}

void WarHeadBaseOnRay::RefreshLineEffect(Actor* target) {
  const zarn::engine::Transform* launch = LaunchPointTrans();
  const bool fixed = CurrentSkill && CurrentSkill->Item->NeedFixedBulletPos;
  const Vector3 start = fixed || !launch ? GetTransform().Position() : launch->Position();
  const Vector3 forward = GetTransform().Forward();
  float length = Length;
  if (target) {
    const zarn::engine::Transform* part = target->GetActorPartByIndex(2);
    // Only the length comes from the target; the direction stays the warhead's own. A target 3
    // away in x and 4 in z gives a beam of 5 along the facing, which need not end exactly on the
    // target.
    length = ZarnAux::CtrlUtilities::DistanceForXZ(start, part ? part->Position() : target->GetTransform().Position());
  }
  _beamEnd = start + forward * length;
  for (zarn::engine::LineDrawer* line : Object().GetComponentsInChildren<zarn::engine::LineDrawer>(true)) line->SetPositions({start, _beamEnd});
  if (target) SendCommonEffect(target);
}

void WarHeadBaseOnRay::OnStopSkillAttack(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!StopSkillAttackMatches(e) || IsEnded()) return;
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnRay::RotateBulletBaseAngle(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e) return;
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const float* angle = e->Data().Get(ArgKeys::angle);
  const float* duration = e->Data().Get(ArgKeys::duration);
  const Actor* owner = OwnerActor();
  // The notification names its actor by id, and a ray whose caster is another one ignores it.
  if (!actorId || !angle || !owner || *actorId != owner->ActorId) return;
  _rotationAngle = *angle;
  _isRotationBaseAngle = true;
  // Without a positive duration the speed is set so that one fixed step covers the whole angle;
  // shorter frames need several to finish it.
  _rotationBaseAngleSpeed = duration && *duration > 0 ? *angle / *duration : *angle / zarn::engine::Time::kFixedDeltaTime;
}

void WarHeadBaseOnRay::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    // Only the stored target is dropped here; the beam keeps its drawn length until the next
    // refresh.
    _serverTarget = nullptr;
    return;
  }
  _lockedTargets.clear();
  for (const int id : actorIds)
    if (Actor* a = Actor::Services().Battle->GetActorByActorId(id)) _lockedTargets.push_back(a);
  _serverTarget = Actor::Services().Battle->GetActorByActorId(actorIds.front());
  RefreshLineEffect(_serverTarget.Get());
}

void WarHeadBaseOnRay::ReturnSpawned() {
  _isLaunching = false;
  StoreObject(_explosion.Get(), 0);
  // Emptying the handle keeps a later call from handing the same object back twice.
  _explosion.Reset();
}

}  // namespace ZarnGamePlay
