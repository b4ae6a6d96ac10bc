#pragma once
// One launched projectile of a skill, from its launch to its end: the base of
// the sixteen warhead kinds. It lives on a pooled projectile template beside
// its launcher (AttackBehaviour), its flight (GuidanceSystem) and a contact
// volume. Launch waits out DelayTime and starts the flight; the kind decides
// when the skill's effect lists go out and for whom (always through the
// owner's SkillEffectManager, never applied here); DestoryWarHead ends it:
// explosion, disappear effects, the flight stopped, the visual object, the
// warning marker and the warhead itself back to the pool, the HUD told.
//
// Ending is idempotent: a warhead ends once per launch, however many paths
// ask (a touch, an event, a timer during the delayed return). Each kind ends
// by its own rules; what DestroyWarHeadTimePoint means is the kind's. While
// the object is active it hears the detonate, play-again, clear and
// skill-stop events (through the actors' WarHeadEventRelay). Main thread only.
#include "battle/actors/warheads/WarHeadTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "records/vocabulary/SkillEnum.h"

#include <any>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Actor;
class AttackBehaviour;
class GuidanceSystem;
class Skill;
class WarHeadEventRelay;

class WarHead : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  // Seconds an explosion stays before it goes back to the pool.
  static constexpr float kExplosionLife = 2.5f;
  static constexpr int kDefaultBodyPart = 2;  // Actor::Locators::Body_Bone

  // --- filled by the launcher before Launch
  zarn::engine::Handle<zarn::engine::SceneObject> Owner;  // the attacker's actor object
  zarn::engine::Handle<Actor> Target;
  std::shared_ptr<Skill> CurrentSkill;
  std::string ExplosionTemplate;
  zarn::engine::Handle<zarn::engine::SceneObject> LaunchPoint;  // its node is LaunchPointTrans
  int ExplosionFlag = 0;
  float DestroyWarHeadTimePoint = 0;
  float ExistedDuration = 0;
  std::string TargetWarningTemplate;
  bool IsNeedShakeCamera = false;
  float ShakeRange = 0.25f;
  float ShakeDuration = 0.8f;
  float DamageTimePoint = 0;
  RotationTypes SelfRotateType = RotationTypes::None;
  RotationTypes RevolutionRotateType = RotationTypes::None;
  float SelfRotateSpeed = 0;
  float RevolutionRotateSpeed = 0;
  int RotateValueInServer = 0;
  int RevolutionValueInServer = 0;
  float DelayTime = 0;
  float MoveDistance = 0;
  bool IsCanBeBlocked = false;
  bool TowardTarget = false;
  bool FollowTargetBeforeLanuch = false;
  bool IsBaseOnSkillExplosion = false;
  WarHeadColliderType ColliderType = WarHeadColliderType::None;

  // Starts the warhead after configuration: owner actor, body part, the
  // flight now or after DelayTime, the warning marker.
  virtual void Launch();
  void GSLaunch();
  // Starts the flight.
  virtual void DoGSLaunchJob();
  // Records the touched actor; a CollideDisappear warhead touching a
  // CollideNormal one ends.
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
  // Ends the warhead (once per launch): explosion at `point`, the disappear
  // effects when asked, everything back to the pool after `delay` seconds.
  void DestoryWarHead(const zarn::engine::Vector3& point, bool isNeedDisEffect, float delay);
  virtual void InstantiateExplosionTemplate(const zarn::engine::Vector3& point);
  void HandleWarHeadDisEffects();
  // A blockable warhead's effect found targets; the base does nothing.
  virtual void DestoryObj() {}
  // The server's new targets (server-driven battles); the base ignores them.
  virtual void ChangeBulletTarget(const std::vector<int>& actorIds) {}
  void ResetData();

  void OnStartDetonateWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  // STOP_SKILL_ATTACK (kinds that end with their caster's skill override it).
  virtual void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {}
  virtual void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  virtual void OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  [[nodiscard]] zarn::engine::Transform* LaunchPointTrans() const;
  [[nodiscard]] Actor* OwnerActor() const { return _OwnerActor.Get(); }
  [[nodiscard]] Actor* TriggerActor() const { return _triggerActor.Get(); }
  [[nodiscard]] int BodyPartFlag() const noexcept { return _bodyPartFlag; }
  [[nodiscard]] bool IsEnded() const noexcept { return _ended; }
  // Counts the launches of this (pooled) warhead: what one launch asked for
  // is not handed to the next.
  [[nodiscard]] std::uint64_t LaunchGeneration() const noexcept { return _generation; }
  [[nodiscard]] zarn::engine::SceneObject* TargetWarning() const { return _targetWarningSceneObj.Get(); }
  [[nodiscard]] GuidanceSystem* Guidance() const noexcept { return _guidanceSystem; }
  [[nodiscard]] AttackBehaviour* Launcher() const noexcept { return _attackBehaviour; }
  // The server-control key this warhead was registered under, if any.
  void SetControlKey(int key) noexcept { _controlKey = key; _hasControlKey = true; }
  // Its place among the warheads that hear the battle events.
  void MoveRelaySlot(std::size_t slot) noexcept { _relaySlot = slot; }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

  // Sends the skill's common effect list for `target` from this warhead.
  void SendCommonEffect(Actor* target, int count = 0);
  // A pooled copy of `url` handed to `arrived` while this launch lasts; a
  // copy that arrives after the end goes straight back.
  void Spawn(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent,
             bool visible, std::function<void(zarn::engine::SceneObject*)> arrived);
  // The explosion template as a hit mark on the target's body part, following it, into `slot`.
  void SpawnHitMark(zarn::engine::Handle<zarn::engine::SceneObject>& slot);
  static void StoreObject(zarn::engine::SceneObject* object, float delay);
  // Seconds after the flight starts by which the warhead must have ended;
  // none (negative) in the base.
  [[nodiscard]] virtual float LifeLimit() const { return -1; }
  // The kinds that end only by touching their target (contact, bouncing)
  // answer true while they fly to it. Once that target has died and its body
  // has left the field (its avatar back in the pool, or the actor gone) there
  // is nothing left to touch, and the warhead would fly on for ever: it then
  // ends with its disappear effects, or flies on to NextTarget. A dying
  // target whose body is still there is still touched as usual.
  [[nodiscard]] virtual bool NeedsTargetsBody() const { return false; }
  // The next target once the target's body has left; none in the base.
  [[nodiscard]] virtual Actor* NextTarget() { return nullptr; }
  [[nodiscard]] bool TargetHasLeftTheField() const;
  // Returns what the kind spawned itself (marks, links), on every end path.
  virtual void ReturnSpawned() {}
  // Whether STOP_SKILL_ATTACK of the owner's skill names this warhead's skill.
  [[nodiscard]] bool StopSkillAttackMatches(const ZarnNotification::ZarnEventArgs* e) const;
  // Sends the common effect for `target` once, or `EffectCount` pulses when
  // the skill limits its bullet count (pulse i as explosion index i, the
  // owner's effect interval apart, until the target dies); the pulses' routine, if any.
  zarn::engine::RoutineHandle PulseEffect(Actor* target);

  GuidanceSystem* _guidanceSystem = nullptr;
  AttackBehaviour* _attackBehaviour = nullptr;
  zarn::engine::Handle<Actor> _OwnerActor;
  int _bodyPartFlag = kDefaultBodyPart;
  int _ejectCount = 0;
  zarn::engine::Handle<Actor> _triggerActor;
  bool _needSelfRotating = false;
  bool _needRevolutionRotate = false;
  zarn::engine::Handle<zarn::engine::SceneObject> _targetWarningSceneObj;

private:
  zarn::engine::Routine WaitForGsLaunch();
  zarn::engine::Routine Pulses(zarn::engine::Handle<Actor> target, int count, float interval);
  zarn::engine::Routine EndAtTheLatest(float seconds);
  void RemoveControlEntry();
  // Puts the volumes whose contacts reach this warhead (its own object's and
  // its children's) on the warheads' contact layer, wanting the other layers
  // and, for a CollideDisappear warhead, the warheads' too.
  void FilterContacts();

  std::weak_ptr<WarHeadEventRelay> _relay;
  std::size_t _relaySlot = 0;
  bool _launched = false;
  bool _ended = false;
  bool _hadTarget = false;
  bool _hasControlKey = false;
  int _controlKey = 0;
  // Raised by every launch, so that a spawn of an earlier launch goes back.
  std::uint64_t _generation = 0;
};

}  // namespace ZarnGamePlay
