#pragma once
// The launcher of a projectile template: it holds the attack data the
// template sets for one projectile (kind, times, ranges, counts, rotation,
// shake, warning) and its attack events (the flying visual with its flight
// settings and explosion, the flight sounds). Once the skill performance has
// placed the template and filled in attacker, target, launch point and aimed
// point, StartPerforming plays the events, copies what the warhead's kind
// needs onto the WarHead and the GuidanceSystem, registers the warheads the
// server steers and launches. The warhead later returns the visual objects
// through it and plays, replays and stops its sounds. Main thread only.
#include "battle/actors/warheads/WarHeadTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class AudioClip;
class AudioSource;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class AttackEvent;
class GuidanceSystem;
class Skill;
class WarHead;

class AttackBehaviour : public zarn::engine::Component {
public:
  static constexpr std::size_t kAudioCapacity = 3;
  static constexpr std::size_t kReplacedCapacity = 4;

  // --- template values
  DamageJudgeTypes DamageJudgeType = DamageJudgeTypes::None;
  // Played in list order; when the template lists none, the AttackEvent
  // components of the object and its children, in hierarchy order.
  std::vector<AttackEvent*> AttackEventList;
  RotationTypes RevolutionRotateType = RotationTypes::None;
  RotationTypes SelfRotateType = RotationTypes::None;
  RotationModes RotateMode = RotationModes::SelfRotation;
  float RevolutionRotateSpeed = 0;
  float SelfRotateSpeed = 0;
  WarHeadColliderType ColliderType = WarHeadColliderType::None;
  float DamageTimePoint = 0;
  float DestroyWarHeadTimePoint = 0;
  float CastTime = 0;  // the warhead's DelayTime
  float ExistedDuration = 0;
  float MoveDistance = 0;
  bool TowardTarget = false;
  bool FollowTargetBeforeLanuch = false;
  float EjectRange = 0;
  int EjectCount = 0;
  int ChainCount = 0;
  float ChainDelayTime = 0;
  float ChainRange = 0;
  float BlockRange = 0;
  float Width = 0;
  float Length = 0;
  float EffectMinAngle = 0;
  float EffectMaxAngle = 0;
  float AngleSpeed = 0;
  float Accelerated = 10;
  float V0 = 5;
  bool IsNeedDrop = false;
  std::string BallPath;
  std::string TargetWarningTemplate;
  bool IsCanBeBlocked = false;
  bool IsBaseOnSkillExplosion = false;
  bool IsNeedShakeCamera = false;
  float ShakeRange = 0.25f;
  float ShakeDuration = 0.8f;

  // --- set by the caller before StartPerforming
  zarn::engine::Handle<zarn::engine::SceneObject> Attacker;  // the attacker's actor object
  zarn::engine::Handle<Actor> AttackTarget;
  zarn::engine::Handle<zarn::engine::SceneObject> LaunchPoint;  // may be empty
  bool IsGuidance = true;
  zarn::engine::Vector3 OldTargetPos;
  zarn::engine::Quaternion CalculateRotation = zarn::engine::Quaternion::Identity();
  std::shared_ptr<Skill> CurrentSkill;
  // The server's bullet key, used once by GenerateBulletKey.
  int BulletKey = 0;
  int RotateValueInServer = 0;
  int RevolutionValueInServer = 0;
  int ExplosionFlag = 0;

  // Plays the events, configures the warhead and launches it.
  void StartPerforming();
  void ParseEvent(AttackEvent& e);
  void ConfigWarHeadInfo();
  // The server-given key once, else the skill's next own key; 0 without a skill.
  int GenerateBulletKey();
  // The visual objects back to the pool after `delay` seconds.
  void ClearParticles(float delay);
  void StopPlayingAudios();
  void PlayExplosionAudio();
  void ReplayWarheadAudio();
  void Reset() {}

  [[nodiscard]] bool IsExcuting() const noexcept { return _isExcuting; }
  [[nodiscard]] Actor* AttackerActor() const { return _attackerActor.Get(); }
  [[nodiscard]] zarn::engine::SceneObject* WarHeadSceneObject() const { return _warHeadSceneObject.Get(); }
  [[nodiscard]] const std::string& WarHeadTemplate() const noexcept { return _warHeadTemplate; }
  [[nodiscard]] WarHead* GetWarHead() const noexcept { return _warHead; }
  [[nodiscard]] GuidanceSystem* Guidance() const noexcept { return _gs; }
  // Whether kind `type` is steered by the server in server-driven battles
  // (the distance kind only when blockable).
  [[nodiscard]] static bool IsServerControlled(DamageJudgeTypes type, bool canBeBlocked) noexcept;
  // Whether kind `type` is given DestroyWarHeadTimePoint (not the distance,
  // eject, position and spread kinds, nor an unknown kind).
  [[nodiscard]] static bool TakesDestroyWarHeadTimePoint(DamageJudgeTypes type) noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  void EventFunction_PlayParticleFX(AttackEvent& e);
  zarn::engine::Routine EventFunction_PlayAudio(AttackEvent* e);

  bool _isExcuting = false;
  zarn::engine::Handle<Actor> _attackerActor;
  WarHead* _warHead = nullptr;
  GuidanceSystem* _gs = nullptr;
  zarn::engine::Handle<zarn::engine::SceneObject> _warHeadSceneObject;
  // Visual objects of earlier particle events of this launch, replaced by a
  // later one; they go back with it.
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _replacedSceneObjects;
  std::string _warHeadTemplate;
  std::shared_ptr<zarn::engine::AudioClip> _explosionAudioClip;
  float _explosionVolume = 1;
  bool _explosionIsLoop = false;
  std::vector<zarn::engine::Handle<zarn::engine::AudioSource>> _isPlayingAduios;
  std::uint64_t _generation = 0;  // raised by every launch and every clear
};

}  // namespace ZarnGamePlay
