/*
 * Runs one projectile launch from start to end. Launch resolves the owner, filters contacts,
 * starts the guidance at once or after DelayTime, and asks for a warning marker. Frame checks,
 * contacts, a time limit and battle events then lead to DestoryWarHead, which does the ending
 * once. _launched and _ended gate those paths, while _generation marks which launch a spawned copy
 * belongs to. The public configuration fields must be filled before Launch, because it reads them
 * straight away.
 */
#include "battle/actors/warheads/WarHead.h"

#include "render/PellumarRenderMasterControlAgent.h"

#include "battle/actors/Actor.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHeadEventRelay.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Transform.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

void WarHead::OnCreated() {
  _guidanceSystem = GetComponent<GuidanceSystem>();
  _attackBehaviour = GetComponent<AttackBehaviour>();
}

void WarHead::OnActivated() {
  std::shared_ptr<WarHeadEventRelay> relay = Actor::Services().Warheads->EventRelay();
  // The slot can change while the warhead is active, through MoveRelaySlot, so it is kept as a
  // member and OnDeactivated passes its current value.
  _relaySlot = relay->Join(*this);
  _relay = relay;
}

void WarHead::OnDeactivated() {
  // The relay is held weakly: if it has gone before this object is deactivated, there is nothing
  // to leave.
  if (std::shared_ptr<WarHeadEventRelay> relay = _relay.lock()) relay->Leave(_relaySlot, *this);
  _relay.reset();
}

zarn::engine::Transform* WarHead::LaunchPointTrans() const {
  SceneObject* point = LaunchPoint.Get();
  return point ? &point->GetTransform() : nullptr;
}

void WarHead::Launch() {
  // Raised before anything below can spawn, so the copies asked for in this launch carry the new
  // number. Clearing _ended re-arms DestoryWarHead for a reused object.
  ++_generation;
  _launched = true;
  _ended = false;
  // Remembered because a null Target is ambiguous later: OnFrame may end a warhead whose target
  // vanished, but must leave alone one launched without a target.
  _hadTarget = Target.Get() != nullptr;
  SceneObject* owner = Owner.Get();
  _OwnerActor = owner ? owner->GetComponent<Actor>() : nullptr;
  _bodyPartFlag = CurrentSkill ? CurrentSkill->Item->ShowPostion : kDefaultBodyPart;
  FilterContacts();
  GSLaunch();
  // LifeLimit counts from the start of the flight, so the delay is added: DelayTime 0.5 and a
  // limit of 3 end the warhead 3.5 seconds after Launch. The base returns -1, which starts no
  // timer.
  if (const float limit = LifeLimit(); limit > 0) StartRoutine(EndAtTheLatest(DelayTime + limit));
  if (!TargetWarningTemplate.empty() && _guidanceSystem) {
    const Actor* ownerActor = _OwnerActor.Get();
    Spawn(TargetWarningTemplate, _guidanceSystem->OldTargetPostion, GetTransform().Rotation(), nullptr, !ownerActor || ownerActor->CanBeRenderer(),
          [this](SceneObject* copy) { _targetWarningSceneObj = copy; });
  }
}

void WarHead::FilterContacts() {
  using zarn::engine::ContactVolume;
  constexpr std::uint32_t warheads = 1u << kWarheadContactLayer;
  // Clearing one bit keeps other kinds from asking for contacts with warheads. A CollideDisappear
  // one keeps the bit, since OnContactEntered ends it on such a contact.
  const std::uint32_t wants = ColliderType == WarHeadColliderType::CollideDisappear ? ContactVolume::kAllContactLayers
                                                                                    : ContactVolume::kAllContactLayers & ~warheads;
  auto filter = [wants](const SceneObject& object) {
    // Walked in place: a launch makes no list of them.
    for (const auto& component : object.Components()) {
      auto* volume = dynamic_cast<ContactVolume*>(component.get());
      if (!volume) continue;
      volume->SetContactLayer(kWarheadContactLayer);
      volume->SetContactMask(wants);
    }
  };
  // Covers this object and its direct children; volumes nested deeper keep the layer and mask they
  // had.
  filter(Object());
  for (const SceneObject* child : Object().Children()) filter(*child);
}

void WarHead::GSLaunch() {
  // Without a delay the flight starts inside Launch itself, so an override of DoGSLaunchJob can
  // run before Launch returns.
  if (DelayTime <= 0) DoGSLaunchJob();
  else StartRoutine(WaitForGsLaunch());
}

zarn::engine::Routine WarHead::WaitForGsLaunch() {
  co_await WaitSeconds(DelayTime);
  DoGSLaunchJob();
}

zarn::engine::Routine WarHead::EndAtTheLatest(float seconds) {
  co_await WaitSeconds(seconds);
  // Does nothing if another path ended this launch first. DestoryWarHead also stops this routine,
  // so the limit does not reach into the next launch.
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHead::DoGSLaunchJob() {
  if (_guidanceSystem) _guidanceSystem->Launch(LaunchPointTrans(), Target.Get(), _bodyPartFlag);
}

bool WarHead::TargetHasLeftTheField() const {
  const Actor* target = Target.Get();
  return !target || (target->IsDead() && !target->Avatar());
}

void WarHead::OnFrame() {
  if (!_launched || _ended || !_hadTarget || !NeedsTargetsBody() || !TargetHasLeftTheField()) return;
  // A kind with a next target flies on to it from here; others end.
  if (Actor* next = NextTarget()) {
    // _hadTarget stays set, so the same check applies to the new target and the warhead can move
    // on more than once.
    Target = next;
    if (_guidanceSystem) _guidanceSystem->Launch(nullptr, next, _bodyPartFlag);
    return;
  }
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHead::OnContactEntered(zarn::engine::ContactVolume& other) {
  SceneObject* parent = other.Object().Parent();
  // The volume may sit on a child of the actor's object, so the parent is preferred. Each contact
  // overwrites the last one, with null when no Actor is found there.
  _triggerActor = (parent ? parent : &other.Object())->GetComponent<Actor>();
  if (ColliderType != WarHeadColliderType::CollideDisappear) return;
  const WarHead* touched = other.Object().GetComponent<WarHead>();
  if (touched && touched->ColliderType == WarHeadColliderType::CollideNormal) DestoryWarHead(GetTransform().Position(), true, 0);
}

// Both flags change first, so a nested request to end returns at once. The explosion and effects
// come before the objects are stored, while position and target are still those of this launch.
// The delay applies to the particles and the return to the pool; the warhead itself counts as
// ended immediately, and OnFrame ignores it meanwhile.
void WarHead::DestoryWarHead(const Vector3& point, bool isNeedDisEffect, float delay) {
  if (_ended) return;  // every end path may run again; only the first counts
  _ended = true;
  _launched = false;
  ResetData();
  InstantiateExplosionTemplate(point);
  if (isNeedDisEffect) HandleWarHeadDisEffects();
  ReturnSpawned();  // while the visual object is still there
  if (_guidanceSystem) _guidanceSystem->ResetData();
  if (_attackBehaviour) {
    _attackBehaviour->ClearParticles(delay);
    _attackBehaviour->StopPlayingAudios();
  }
  StoreObject(_targetWarningSceneObj.Get(), delay);
  _targetWarningSceneObj.Reset();
  RemoveControlEntry();
  StoreObject(&Object(), delay);
  if (CurrentSkill && CurrentSkill->Item->CanTrigger) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::skillId, CurrentSkill->InstanceID());
    const Actor* owner = _OwnerActor.Get();
    // Listeners get actorId 0 when the owner actor is gone.
    args.Data().Add(ArgKeys::actorId, owner ? owner->ActorId : 0);
    NotificationCenter::GetInstance().PostNotification(Events::WARHEAD_WAS_DETONATED, nullptr, &args);
  }
  // Cancels a waiting flight start, the life limit and running pulses, so none carries over into a
  // later launch of this pooled object.
  StopAllRoutines();
  if (IsNeedShakeCamera) {
    zarn::engine::Presentation::Camera().RecordShake(ShakeRange, ShakeDuration);
    if (auto* facade = ZarnRender::PellumarRenderMasterControlAgent::OnMainCamera()) facade->ShakeCamera(ShakeRange, ShakeDuration);
  }
}

void WarHead::RemoveControlEntry() {
  if (!_hasControlKey) return;
  _hasControlKey = false;
  Actor::Services().Warheads->ForgetControlled(_controlKey, *this);
}

void WarHead::InstantiateExplosionTemplate(const Vector3& point) {
  if (ExplosionTemplate.empty()) return;
  Vector3 at = point;
  // A zero vector stands for "no point given" and moves the explosion to the target, which is how
  // the chain warhead uses it. If the target is gone too, the explosion stays at the origin.
  if (at == Vector3::Zero()) {
    const Actor* target = Target.Get();
    if (target) at = target->GetTransform().Position();
  }
  const Actor* owner = _OwnerActor.Get();
  // The explosion outlives the warhead: it is not tied to this launch.
  if (ActorAvatarSource* source = Actor::Services().Avatars.get())
    source->Instantiate(ExplosionTemplate, at, GetTransform().Rotation(), nullptr, !owner || owner->CanBeRenderer(),
                        [](SceneObject* copy) { StoreObject(copy, kExplosionLife); });
  if (_attackBehaviour) _attackBehaviour->PlayExplosionAudio();
}

void WarHead::HandleWarHeadDisEffects() {
  if (!CurrentSkill || CurrentSkill->WarheadDisEffect.empty()) return;
  Actor* owner = _OwnerActor.Get();
  SkillEffectManager* effects = owner ? owner->GetComponent<SkillEffectManager>() : nullptr;
  if (effects) effects->SendSkillBuff(CurrentSkill, Target.Get(), ExplosionFlag, &Object(), SkillEffectiveTimeTypes::Warhead_Disappear, 0);
}

void WarHead::SendCommonEffect(Actor* target, int count) {
  Actor* owner = _OwnerActor.Get();
  SkillEffectManager* effects = owner ? owner->GetComponent<SkillEffectManager>() : nullptr;
  if (effects) effects->SendSkillBuff(CurrentSkill, target, ExplosionFlag, &Object(), SkillEffectiveTimeTypes::Common, count);
}

// A missing argument, skill or owner counts as no match. The skillId is compared with the item's
// ItemID, not with the skill's InstanceID.
bool WarHead::StopSkillAttackMatches(const ZarnNotification::ZarnEventArgs* e) const {
  if (!e || !CurrentSkill) return false;
  const int* skillId = e->Data().Get(ArgKeys::skillId);
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const Actor* owner = _OwnerActor.Get();
  return skillId && actorId && owner && *skillId == CurrentSkill->Item->ItemID && *actorId == owner->ActorId;
}

// An empty handle means no routine was started: there is no skill, or the effect went out at once.
// With EffectCount 3 and an interval of 0.2, indices 0, 1 and 2 go out 0.2 seconds apart.
zarn::engine::RoutineHandle WarHead::PulseEffect(Actor* target) {
  if (!CurrentSkill) return {};
  if (!CurrentSkill->Item->IsBulletCountLimit) {
    SendCommonEffect(target);
    return {};
  }
  const Actor* owner = _OwnerActor.Get();
  const float interval = owner ? owner->GetSkillEffectIntervalRate(*CurrentSkill) : 0;
  return StartRoutine(Pulses(target, CurrentSkill->EffectCount, interval));
}

zarn::engine::Routine WarHead::Pulses(zarn::engine::Handle<Actor> target, int count, float interval) {
  for (int i = 0; i < count; ++i) {
    // Target and owner are looked up again for each pulse, since either can vanish during the
    // wait. A lost target ends the series; a lost owner just skips the send.
    Actor* x = target.Get();
    if (!x || x->IsDead()) co_return;
    Actor* owner = _OwnerActor.Get();
    if (SkillEffectManager* effects = owner ? owner->GetComponent<SkillEffectManager>() : nullptr)
      effects->SendSkillBuff(CurrentSkill, x, i, &Object(), SkillEffectiveTimeTypes::Common, 0);
    co_await WaitSeconds(interval);
  }
}

void WarHead::ResetData() {
  _ejectCount = 0;
  ExistedDuration = 0;
  _needSelfRotating = false;
  _needRevolutionRotate = false;
}

// Ends with the disappear effects, unlike play-again and clear, which suppress them but still set
// off the explosion.
void WarHead::OnStartDetonateWarhead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e || !CurrentSkill || !_launched) return;
  const int* skillId = e->Data().Get(ArgKeys::skillId);
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const Actor* owner = _OwnerActor.Get();
  if (!skillId || !actorId || !owner || *skillId != CurrentSkill->Item->ItemID || *actorId != owner->ActorId) return;
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHead::OnPlayAgain(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (_launched) DestoryWarHead(GetTransform().Position(), false, 0);
}

void WarHead::OnClearWarhead(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (_launched) DestoryWarHead(GetTransform().Position(), false, 0);
}

// The slot is captured by reference and filled when the copy arrives, so it must be a member that
// lives as long as the warhead, not a local.
void WarHead::SpawnHitMark(zarn::engine::Handle<SceneObject>& slot) {
  Actor* target = Target.Get();
  if (ExplosionTemplate.empty() || !target) return;
  zarn::engine::Transform* part = target->GetActorPartByIndex(_bodyPartFlag);
  zarn::engine::Transform& at = part ? *part : target->GetTransform();
  const Actor* owner = _OwnerActor.Get();
  Spawn(ExplosionTemplate, at.Position(), GetTransform().Rotation(), &at.Object(), !owner || owner->CanBeRenderer(),
        [&slot](SceneObject* copy) { slot = copy; });
}

void WarHead::Spawn(const std::string& url, const Vector3& pos, const Quaternion& rot, SceneObject* parent, bool visible,
                    std::function<void(SceneObject*)> arrived) {
  Actor::Services().Warheads->SpawnFor(*this, _generation, url, pos, rot, parent, visible, std::move(arrived));
}

// Null is ignored, so callers can pass a handle's object without checking it. Without an avatar
// source the object is left as it is.
void WarHead::StoreObject(SceneObject* object, float delay) {
  if (!object) return;
  if (ActorAvatarSource* source = Actor::Services().Avatars.get()) source->Store(object, delay);
}

}  // namespace ZarnGamePlay
