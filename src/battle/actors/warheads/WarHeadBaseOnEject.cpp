#include "battle/actors/warheads/WarHeadBaseOnEject.h"

#include "battle/actors/Actor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::SceneObject;

// --- eject

void WarHeadBaseOnEject::Launch() {
  _isEjecting = true;
  _isFinished = false;
  targetActors.clear();
  _oldTarget.Reset();
  WarHead::Launch();
}

void WarHeadBaseOnEject::OnContactEntered(zarn::engine::ContactVolume& other) {
  WarHead::OnContactEntered(other);
  ExcuteWarHeadEffect();
}

void WarHeadBaseOnEject::OnContactStaying(zarn::engine::ContactVolume& other) {
  // A target already inside the volume when the warhead turned to it is still hit.
  WarHead::OnContactEntered(other);
  const Actor* touched = _triggerActor.Get();
  if (touched && touched != _oldTarget.Get()) ExcuteWarHeadEffect();
}

void WarHeadBaseOnEject::ExcuteWarHeadEffect() {
  if (IsEnded() || !_isEjecting) return;
  const Actor* touched = _triggerActor.Get();
  if (!touched || touched != Target.Get() || !CurrentSkill) return;
  if (Actor::Services().Battle->IsClientBattle()) HandleEffectInClientBattle();
  else HandleEffectInServerBattle();
}

Actor* WarHeadBaseOnEject::FindNext(const ActorList* excluded) const {
  Actor* owner = OwnerActor();
  FindAttackTargetsAI* search = owner ? owner->GetFindAttackTargetsAI() : nullptr;
  if (!search || !CurrentSkill) return nullptr;
  return search->FindRandomTargetByRange(Target.Get(), static_cast<BattleSide>(CurrentSkill->Item->TargetSide), EjectRange, excluded);
}

void WarHeadBaseOnEject::HandleEffectInClientBattle() {
  ++_ejectCount;
  _oldTarget = Target;
  SendCommonEffect(Target.Get(), _ejectCount);
  Actor* next = FindNext(nullptr);
  if (_ejectCount >= TotalEjectCount || !next) {
    DestoryWarHead(GetTransform().Position(), true, 0);
    return;
  }
  Target = next;
  EjectWarheadReLaunch();
}

void WarHeadBaseOnEject::EjectWarheadReLaunch() {
  InstantiateExplosionTemplate(GetTransform().Position());
  if (!_guidanceSystem) return;
  _guidanceSystem->ResetData();
  _guidanceSystem->Launch(nullptr, Target.Get(), _bodyPartFlag);  // from where it stands
}

void WarHeadBaseOnEject::HandleEffectInServerBattle() {
  ++_ejectCount;
  _oldTarget = Target;
  if (MayContinue()) {
    if (!targetActors.empty()) {
      EjectWarheadRelaunchForServerBattle();
      return;
    }
    if (!_isFinished) {
      Target = nullptr;
      _isEjecting = false;
      if (_guidanceSystem) _guidanceSystem->ResetData();
      return;
    }
  }
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnEject::EjectWarheadRelaunchForServerBattle() {
  // Queued actors that have gone meanwhile are skipped.
  while (!targetActors.empty() && !targetActors.front().Get()) targetActors.pop_front();
  if (targetActors.empty()) return;
  _isEjecting = true;
  Target = targetActors.front();
  targetActors.pop_front();
  EjectWarheadReLaunch();
}

void WarHeadBaseOnEject::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    _isFinished = true;
    return;
  }
  targetActors.emplace_back(Actor::Services().Battle->GetActorByActorId(actorIds.front()));
  if (!_isEjecting) EjectWarheadRelaunchForServerBattle();
}

void WarHeadBaseOnEject::OnPhysicsStep() {
  if (IsEnded() || _isEjecting) return;
  if (const Actor* waitingOn = _oldTarget.Get()) {
    const zarn::engine::Transform* part = waitingOn->GetActorPartByIndex(_bodyPartFlag);
    GetTransform().SetPosition(part ? part->Position() : waitingOn->GetTransform().Position());
  }
  if (_isFinished && targetActors.empty()) EndWhileWaiting();
}

void WarHeadBaseOnEject::EndWhileWaiting() { DestoryWarHead(GetTransform().Position(), true, 0); }

Actor* WarHeadBaseOnEject::NextTarget() {
  if (!Actor::Services().Battle->IsClientBattle()) return nullptr;
  return _ejectCount < TotalEjectCount ? FindNext(nullptr) : nullptr;
}

// --- encircle

void WarHeadBaseOnEjectEncircle::Launch() {
  _isBackToOwner = false;
  _isPlayingEnd = false;
  WarHeadBaseOnEject::Launch();
  _lockedTargets.clear();
  _lockedTargets.reserve(kLockedTargetCapacity);
  if (Actor* target = Target.Get()) _lockedTargets.push_back(target);
}

void WarHeadBaseOnEjectEncircle::HandleEffectInClientBattle() {
  ++_ejectCount;
  _oldTarget = Target;
  SendCommonEffect(Target.Get(), _ejectCount);
  if (_isBackToOwner) {
    EndAtOwner();
    return;
  }
  Actor* next = FindNext(&_lockedTargets);
  if (_ejectCount >= TotalEjectCount || !next) {
    next = OwnerActor();
    _isBackToOwner = true;
  } else {
    _lockedTargets.push_back(next);
  }
  Target = next;
  EjectWarheadReLaunch();
}

void WarHeadBaseOnEjectEncircle::EndAtOwner() {
  if (_guidanceSystem) _guidanceSystem->ResetData();
  _isBackToOwner = false;
  if (DestroyWarHeadTimePoint > 0) {
    _isPlayingEnd = true;
    StartRoutine(TimeToDestroyWarHead());
  } else {
    DestoryWarHead(GetTransform().Position(), true, 0);
  }
}

void WarHeadBaseOnEjectEncircle::EndWhileWaiting() {
  _isEjecting = true;
  EndAtOwner();
}

zarn::engine::Routine WarHeadBaseOnEjectEncircle::TimeToDestroyWarHead() {
  InstantiateExplosionTemplate(GetTransform().Position());
  if (SceneObject* visual = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr)
    if (auto* animator = visual->GetComponent<zarn::engine::Animator>()) animator->SetTrigger("BulletEnd");
  co_await zarn::engine::WaitSeconds(DestroyWarHeadTimePoint);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnEjectEncircle::BackToOwnerActor() {
  _isBackToOwner = true;
  Target = OwnerActor();
  EjectWarheadReLaunch();
}

void WarHeadBaseOnEjectEncircle::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    _isFinished = true;
    return;
  }
  const Actor* owner = OwnerActor();
  if (owner && actorIds.front() == owner->ActorId) {
    targetActors.clear();
    targetActors.emplace_back(OwnerActor());
    EjectWarheadRelaunchForServerBattle();  // turns back at once, even in flight
    return;
  }
  targetActors.emplace_back(Actor::Services().Battle->GetActorByActorId(actorIds.front()));
  if (!_isEjecting) EjectWarheadRelaunchForServerBattle();
}

Actor* WarHeadBaseOnEjectEncircle::NextTarget() {
  if (!Actor::Services().Battle->IsClientBattle() || _isBackToOwner) return nullptr;
  Actor* next = _ejectCount < TotalEjectCount ? FindNext(&_lockedTargets) : nullptr;
  if (next) {
    _lockedTargets.push_back(next);
    return next;
  }
  _isBackToOwner = true;
  return OwnerActor();
}

}  // namespace ZarnGamePlay
