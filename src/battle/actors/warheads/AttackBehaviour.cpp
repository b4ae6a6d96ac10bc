/*
 * Turns a template's attack events and settings into a running projectile. StartPerforming is the
 * entry, and the launch data must be set before it: it goes through the events, copies the
 * settings into the warhead and launches that last. The events come first because they choose the
 * visual, the explosion and the flight curve, and chain warheads receive the stored visual
 * template with their settings. A generation number ties visuals still on their way to the launch
 * that asked for them; ClearParticles raises it too, so late copies return to the pool.
 */
#include "battle/actors/warheads/AttackBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/AttackEvent.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHead.h"
#include "battle/actors/warheads/WarHeadBaseOnChain.h"
#include "battle/actors/warheads/WarHeadBaseOnEject.h"
#include "battle/actors/warheads/WarHeadBaseOnRay.h"
#include "battle/actors/warheads/WarHeadBaseOnSpecialFly.h"
#include "battle/skills/Skill.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "shell/Audio.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// Each field's present value serves as the default, so a key absent from the JSON leaves it
// unchanged. The enums are stored as integers, so renumbering them would change the meaning of
// existing templates. The two audio clips are not among the fields read here.
void AttackEvent::Deserialize(const zarn::io::Json& fields) {
  Type = static_cast<AttackEventTypes>(fields.value("Type", static_cast<int>(Type)));
  BallisticType = static_cast<BallisticCurveType>(fields.value("BallisticType", static_cast<int>(BallisticType)));
  WaitTime = fields.value("WaitTime", WaitTime);
  Volume = fields.value("Volume", Volume);
  IsLoop = fields.value("IsLoop", IsLoop);
  ParticleFXTemplate = fields.value("ParticleFXTemplate", ParticleFXTemplate);
  ExplosionFXTemplate = fields.value("ExplosionFXTemplate", ExplosionFXTemplate);
  ExplosionVolume = fields.value("ExplosionVolume", ExplosionVolume);
  ExplosionIsLoop = fields.value("ExplosionIsLoop", ExplosionIsLoop);
  FlyingSpeed = fields.value("FlyingSpeed", FlyingSpeed);
  Rotate = fields.value("Rotate", Rotate);
}

void AttackBehaviour::OnCreated() {
  _warHead = GetComponent<WarHead>();
  _gs = GetComponent<GuidanceSystem>();
  // A list that is already filled is kept; the search through the object and its children only
  // serves an empty one.
  if (AttackEventList.empty()) AttackEventList = Object().GetComponentsInChildren<AttackEvent>(true);
  _isPlayingAduios.reserve(kAudioCapacity);
  // The visuals a launch replaces and the one it ends with: room made with the
  // copy, not at its first launch in the fight.
  _replacedSceneObjects.reserve(kReplacedCapacity);
  // A launch takes its visual's and its explosion's templates from one of the
  // events: room for the longest, so that a copy's first launch copies in place.
  std::size_t visual = 0;
  std::size_t explosion = 0;
  for (const AttackEvent* e : AttackEventList) {
    if (!e) continue;
    // The two maxima are independent and may come from different events: visual names of 18 and 31
    // characters reserve 31, whichever event has the longer explosion name.
    visual = std::max(visual, e->ParticleFXTemplate.size());
    explosion = std::max(explosion, e->ExplosionFXTemplate.size());
  }
  _warHeadTemplate.reserve(visual);
  if (_warHead) _warHead->ExplosionTemplate.reserve(explosion);
}

void AttackBehaviour::StartPerforming() {
  // Raised before the events run, so that the visuals they request carry the new number and copies
  // for the previous launch no longer match.
  ++_generation;
  _isExcuting = true;
  SceneObject* attacker = Attacker.Get();
  _attackerActor = attacker ? attacker->GetComponent<Actor>() : nullptr;
  // Audio events only start a routine here, so their wait does not hold up the launch.
  for (AttackEvent* e : AttackEventList)
    if (e) ParseEvent(*e);
  // Must follow the events, which fill `_warHeadTemplate`, and precede Launch, so that the warhead
  // starts with this launch's settings.
  ConfigWarHeadInfo();
  if (_warHead) _warHead->Launch();
  else zarn::engine::Log::Error("projectile {}: the template carries no warhead", Object().Name());
}

void AttackBehaviour::ParseEvent(AttackEvent& e) {
  switch (e.Type) {
    case AttackEventTypes::PlayAudio: StartRoutine(EventFunction_PlayAudio(&e)); break;
    case AttackEventTypes::PlayParticleFX: EventFunction_PlayParticleFX(e); break;
    default: break;
  }
}

namespace {

// For these kinds EventFunction_PlayParticleFX spawns no visual. ConfigWarHeadInfo passes the
// template name to the warhead's WarHeadChainLinks instead.
bool IsChainKind(DamageJudgeTypes type) {
  return type == DamageJudgeTypes::BaseOnChain || type == DamageJudgeTypes::BaseOnSourcesChain ||
         type == DamageJudgeTypes::BaseOnSourceScatterChain || type == DamageJudgeTypes::WarHeadBaseOnChainBind;
}

}  // namespace

// Requests the visual of the launch and passes the event's flight and explosion settings on. With
// several particle events, the last one decides the template, the explosion and the curve type.
void AttackBehaviour::EventFunction_PlayParticleFX(AttackEvent& e) {
  _warHeadTemplate = e.ParticleFXTemplate;
  const SceneObject* launch = LaunchPoint.Get();
  // Without a launch point, or when it has died, the visual starts at the projectile's own
  // position.
  const Vector3 position = launch ? launch->GetTransform().Position() : GetTransform().Position();
  if (!IsChainKind(DamageJudgeType) && !e.ParticleFXTemplate.empty()) {
    // The earlier visual is only set aside here; ClearParticles returns it to the pool together
    // with the current one.
    if (SceneObject* earlier = _warHeadSceneObject.Get()) _replacedSceneObjects.emplace_back(earlier);
    _warHeadSceneObject.Reset();
    const Actor* attacker = _attackerActor.Get();
    // A copy for an earlier launch, or one that arrives after the end, goes back.
    const ActorWarheads::StillWanted launching = [](const zarn::engine::Component& owner, std::uint64_t generation) {
      return static_cast<const AttackBehaviour&>(owner)._generation == generation;
    };
    // Capturing `this` is sound because ActorWarheads::Spawned runs the callback only while this
    // component lives. With no attacker actor the visual is requested as visible.
    Actor::Services().Warheads->SpawnFor(*this, launching, _generation, e.ParticleFXTemplate, position, GetTransform().Rotation(),
                                         &Object(), !attacker || attacker->CanBeRenderer(), [this](SceneObject* copy) {
                                           // Checked again on arrival: two particle events of one
                                           // launch share a generation, so both copies are
                                           // accepted. The first to arrive is set aside when the
                                           // second comes, and ClearParticles still finds both.
                                           if (SceneObject* earlier = _warHeadSceneObject.Get()) _replacedSceneObjects.emplace_back(earlier);
                                           _warHeadSceneObject = copy;
                                         });
  }
  if (!_warHead) return;
  if (_gs) {
    // An event with curve None leaves speed and rotation as they were, but its None is still
    // written as the type below.
    if (e.BallisticType != BallisticCurveType::None) {
      _gs->Speed = e.FlyingSpeed;
      _gs->Rotate = e.Rotate;
    }
    _gs->BallisticType = e.BallisticType;
  }
  _warHead->ExplosionTemplate = e.ExplosionFXTemplate;
  _explosionAudioClip = e.ExplosionAudioClip;
  _explosionVolume = e.ExplosionVolume;
  _explosionIsLoop = e.ExplosionIsLoop;
}

// Waits the event's delay and then plays its clip. The event is held by a plain pointer across the
// wait, so it must live as long as the routine.
zarn::engine::Routine AttackBehaviour::EventFunction_PlayAudio(AttackEvent* e) {
  if (!e->AudioClip) co_return;
  co_await zarn::engine::WaitSeconds(e->WaitTime);
  // Looked up after the wait, so that the Audio object is one present when the sound starts.
  Audio* audio = SceneObject::FindObjectOfType<Audio>();
  if (!audio) co_return;
  // A null source means there is nothing to stop later; the others are remembered for
  // StopPlayingAudios.
  if (zarn::engine::AudioSource* source = audio->PlayAudioByClip(e->AudioClip, e->IsLoop, e->Volume, false, &_isPlayingAduios))
    _isPlayingAduios.emplace_back(source);
}

// Decides which warheads ConfigWarHeadInfo registers under a bullet key. The distance kind depends
// on the blockable flag; the other kinds listed are always registered outside a client battle.
bool AttackBehaviour::IsServerControlled(DamageJudgeTypes type, bool canBeBlocked) noexcept {
  switch (type) {
    case DamageJudgeTypes::BaseOnCollider_Distance: return canBeBlocked;
    case DamageJudgeTypes::BaseOnCollider_Eject:
    case DamageJudgeTypes::BaseOnChain:
    case DamageJudgeTypes::BaseOnSourcesChain:
    case DamageJudgeTypes::BaseOnRay:
    case DamageJudgeTypes::BaseOnCollider_EjectEncircle:
    case DamageJudgeTypes::BaseOnSourceScatterChain:
    case DamageJudgeTypes::WarHeadBaseOnSpecialFly:
    case DamageJudgeTypes::WarHeadBaseOnChainBind: return true;
    default: return false;
  }
}

bool AttackBehaviour::TakesDestroyWarHeadTimePoint(DamageJudgeTypes type) noexcept {
  switch (type) {
    case DamageJudgeTypes::BaseOnCollider_Distance:
    case DamageJudgeTypes::BaseOnCollider_Eject:
    case DamageJudgeTypes::BaseOnPosition:
    case DamageJudgeTypes::BaseOnSpread: return false;
    // The range test relies on the order of the enum: a kind added after WarHeadBaseOnChainBind
    // gives false until this bound moves. The four kinds above lie apart from it and keep the
    // warhead's own DestroyWarHeadTimePoint.
    default: return type >= DamageJudgeTypes::BaseOnCollider && type <= DamageJudgeTypes::WarHeadBaseOnChainBind;
  }
}

// Copies the launch data and the template's settings into the warhead: first what every kind
// takes, then what the damage kind needs. Settings of other kinds are not written, so the warhead
// keeps its previous values for them.
void AttackBehaviour::ConfigWarHeadInfo() {
  if (!_warHead) return;
  WarHead& w = *_warHead;
  w.LaunchPoint = LaunchPoint;
  w.Target = AttackTarget;
  w.Owner = Attacker;
  w.TargetWarningTemplate = TargetWarningTemplate;
  w.CurrentSkill = CurrentSkill;
  w.ExplosionFlag = ExplosionFlag;
  w.DelayTime = CastTime;
  w.ColliderType = ColliderType;
  w.IsNeedShakeCamera = IsNeedShakeCamera;
  w.ShakeRange = ShakeRange;
  w.ShakeDuration = ShakeDuration;
  if (TakesDestroyWarHeadTimePoint(DamageJudgeType)) w.DestroyWarHeadTimePoint = DestroyWarHeadTimePoint;
  if (_gs) {
    _gs->OldTargetPostion = OldTargetPos;
    _gs->IsGuidance = IsGuidance;
  }
  switch (DamageJudgeType) {
    case DamageJudgeTypes::BaseOnTime:
      w.DamageTimePoint = DamageTimePoint;
      w.ExistedDuration = ExistedDuration;
      break;
    case DamageJudgeTypes::BaseOnCollider_Distance:
      // Overrides the flag copied above: a launch that asks for guidance still flies unguided with
      // this kind.
      if (_gs) _gs->IsGuidance = false;
      w.MoveDistance = MoveDistance;
      w.IsCanBeBlocked = IsCanBeBlocked;
      w.TowardTarget = TowardTarget;
      w.FollowTargetBeforeLanuch = FollowTargetBeforeLanuch;
      break;
    case DamageJudgeTypes::BaseOnRotation:
      w.DamageTimePoint = DamageTimePoint;
      w.RevolutionRotateType = RevolutionRotateType;
      w.RevolutionRotateSpeed = RevolutionRotateSpeed;
      w.SelfRotateType = SelfRotateType;
      w.SelfRotateSpeed = SelfRotateSpeed;
      w.RotateValueInServer = RotateValueInServer;
      w.RevolutionValueInServer = RevolutionValueInServer;
      w.ExistedDuration = ExistedDuration;
      break;
    case DamageJudgeTypes::BaseOnCollider_Eject:
    case DamageJudgeTypes::BaseOnCollider_EjectEncircle:
      // The cast gives null when the template pairs this kind with another warhead class; the
      // eject settings are then skipped. The casts for the ray, swing and chain cases work the
      // same way.
      if (auto* eject = dynamic_cast<WarHeadBaseOnEject*>(&w)) {
        eject->TotalEjectCount = EjectCount;
        eject->EjectRange = EjectRange;
      }
      break;
    case DamageJudgeTypes::BaseOnRay:
      if (auto* ray = dynamic_cast<WarHeadBaseOnRay*>(&w)) {
        ray->Width = Width;
        ray->Length = Length;
        // The ray's starting rotation comes from the launch, not from the template.
        ray->InitialRotation = CalculateRotation;
      }
      break;
    case DamageJudgeTypes::WarHeadBaseOnSpecialFly:
      if (auto* swing = dynamic_cast<WarHeadBaseOnSpecialFly*>(&w)) {
        swing->EffectMinAngle = EffectMinAngle;
        swing->EffectMaxAngle = EffectMaxAngle;
        swing->AngleSpeed = AngleSpeed;
        swing->V0 = V0;
        swing->Accelerated = Accelerated;
        swing->IsNeedDrop = IsNeedDrop;
        swing->Path = BallPath;
      }
      break;
    case DamageJudgeTypes::BaseOnChain:
    case DamageJudgeTypes::WarHeadBaseOnChainBind:
    case DamageJudgeTypes::BaseOnSourcesChain:
    case DamageJudgeTypes::BaseOnSourceScatterChain:
      w.IsBaseOnSkillExplosion = IsBaseOnSkillExplosion;
      if (auto* chain = dynamic_cast<WarHeadChainLinks*>(&w)) {
        chain->ChainCount = ChainCount;
        chain->ChainRange = ChainRange;
        chain->ChainDelayTime = ChainDelayTime;
        chain->BlockRange = BlockRange;
        // Set by the particle events of this launch, which is why they have to run before this
        // method.
        chain->WarHeadTemplate = _warHeadTemplate;
      }
      break;
    default: break;
  }
  // In a client battle nothing is registered, and no key is drawn from the skill's counter.
  if (IsServerControlled(DamageJudgeType, IsCanBeBlocked) && !Actor::Services().Battle->IsClientBattle())
    Actor::Services().Warheads->RegisterControlled(GenerateBulletKey(), w);
}

// Returns the key the launch brought along, or else the next number of the skill's counter. Zero
// in BulletKey means that none was given.
int AttackBehaviour::GenerateBulletKey() {
  if (!CurrentSkill) return 0;
  if (BulletKey != 0) {
    const int key = BulletKey;
    // A given key serves one launch: 42 is returned once, and the next call falls back to the
    // counter unless a new key has been set.
    BulletKey = 0;
    return key;
  }
  // The counter belongs to the skill, so projectiles that share the skill draw different keys from
  // it: at 7, this call returns 7 and leaves 8 for the next.
  return CurrentSkill->OriginationBulletKey++;
}

void AttackBehaviour::ClearParticles(float delay) {
  ++_generation;  // a visual still on its way goes straight back
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  // The current visual joins those set aside, so one loop returns them all. An empty handle is
  // harmless here, as the loop skips what no longer resolves.
  _replacedSceneObjects.emplace_back(_warHeadSceneObject);
  for (const auto& visual : _replacedSceneObjects)
    if (SceneObject* object = visual.Get(); object && source) source->Store(object, delay);
  _replacedSceneObjects.clear();
  _warHeadSceneObject.Reset();
}

void AttackBehaviour::StopPlayingAudios() {
  // The search for the Audio object is spared when no sound was remembered.
  Audio* audio = _isPlayingAduios.empty() ? nullptr : SceneObject::FindObjectOfType<Audio>();
  // Sources that have died since are skipped, and the list is emptied in either case.
  for (const auto& source : _isPlayingAduios)
    if (audio && source.Get()) audio->StopSkillAudio(source.Get());
  _isPlayingAduios.clear();
}

// Plays the explosion clip taken from the last particle event. Its source is not remembered, so
// StopPlayingAudios does not cut it off.
void AttackBehaviour::PlayExplosionAudio() {
  if (!_explosionAudioClip) return;
  if (Audio* audio = SceneObject::FindObjectOfType<Audio>()) audio->PlayAudioByClip(_explosionAudioClip, _explosionIsLoop, _explosionVolume);
}

void AttackBehaviour::ReplayWarheadAudio() {
  // Each event waits its WaitTime again, and sounds already playing are not stopped here.
  for (AttackEvent* e : AttackEventList)
    if (e && e->Type == AttackEventTypes::PlayAudio) StartRoutine(EventFunction_PlayAudio(e));
}

// Reads the template's settings by the same rule as AttackEvent::Deserialize: an absent key keeps
// the present value. What belongs to a single launch, such as the attacker, the target and the
// bullet key, is not read here but set by ActorWarheads::Arrive.
void AttackBehaviour::Deserialize(const zarn::io::Json& fields) {
  DamageJudgeType = static_cast<DamageJudgeTypes>(fields.value("DamageJudgeType", static_cast<int>(DamageJudgeType)));
  RevolutionRotateType = static_cast<RotationTypes>(fields.value("RevolutionRotateType", static_cast<int>(RevolutionRotateType)));
  SelfRotateType = static_cast<RotationTypes>(fields.value("SelfRotateType", static_cast<int>(SelfRotateType)));
  RotateMode = static_cast<RotationModes>(fields.value("RotateMode", static_cast<int>(RotateMode)));
  ColliderType = static_cast<WarHeadColliderType>(fields.value("ColliderType", static_cast<int>(ColliderType)));
  RevolutionRotateSpeed = fields.value("RevolutionRotateSpeed", RevolutionRotateSpeed);
  SelfRotateSpeed = fields.value("SelfRotateSpeed", SelfRotateSpeed);
  DamageTimePoint = fields.value("DamageTimePoint", DamageTimePoint);
  DestroyWarHeadTimePoint = fields.value("DestroyWarHeadTimePoint", DestroyWarHeadTimePoint);
  CastTime = fields.value("CastTime", CastTime);
  ExistedDuration = fields.value("ExistedDuration", ExistedDuration);
  MoveDistance = fields.value("MoveDistance", MoveDistance);
  TowardTarget = fields.value("TowardTarget", TowardTarget);
  FollowTargetBeforeLanuch = fields.value("FollowTargetBeforeLanuch", FollowTargetBeforeLanuch);
  EjectRange = fields.value("EjectRange", EjectRange);
  EjectCount = fields.value("EjectCount", EjectCount);
  ChainCount = fields.value("ChainCount", ChainCount);
  ChainDelayTime = fields.value("ChainDelayTime", ChainDelayTime);
  ChainRange = fields.value("ChainRange", ChainRange);
  BlockRange = fields.value("BlockRange", BlockRange);
  Width = fields.value("Width", Width);
  Length = fields.value("Length", Length);
  TargetWarningTemplate = fields.value("TargetWarningTemplate", TargetWarningTemplate);
  // Also decides whether a BaseOnCollider_Distance warhead is registered for server control.
  IsCanBeBlocked = fields.value("IsCanBeBlocked", IsCanBeBlocked);
  IsBaseOnSkillExplosion = fields.value("IsBaseOnSkillExplosion", IsBaseOnSkillExplosion);
  IsNeedShakeCamera = fields.value("IsNeedShakeCamera", IsNeedShakeCamera);
  ShakeRange = fields.value("ShakeRange", ShakeRange);
  ShakeDuration = fields.value("ShakeDuration", ShakeDuration);
  EffectMinAngle = fields.value("EffectMinAngle", EffectMinAngle);
  EffectMaxAngle = fields.value("EffectMaxAngle", EffectMaxAngle);
  AngleSpeed = fields.value("AngleSpeed", AngleSpeed);
  Accelerated = fields.value("Accelerated", Accelerated);
  V0 = fields.value("V0", V0);
  IsNeedDrop = fields.value("IsNeedDrop", IsNeedDrop);
  // Like the angles and speeds above it, passed on only for the WarHeadBaseOnSpecialFly kind, as
  // the warhead's Path.
  BallPath = fields.value("BallPath", BallPath);
}

}  // namespace ZarnGamePlay
