#pragma once
// The performance of one action of a skill: a component on the action's
// pooled template, bound to one actor. It runs the sing and output timelines
// against a counter scaled by the performance speed, firing the events of
// each group of equal time points in list order; shows the warning markers;
// and at each attack job either launches warheads (InstantiateWarHead, which
// the ranged subclass fills) or sends the skill's common effects to every
// locked target, repeating the job ContinuousCount times on a rhythm anchored
// to its start. It also re-locks targets, runs the shuttle dashes of shuttle
// skills, the channel animation and the interruption. The events' handlers
// are in SkillBehaviourEvents.cpp. Everything it spawns comes from and goes
// back to the actors' avatar source. Main thread only.
#include "battle/actors/ActorServices.h"
#include "battle/actors/SkillTimePoint.h"
#include "platform/engine/Component.h"
#include "records/skills/SkillItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
class AudioSource;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class BossSkillBehaviour;
class Skill;

enum class SkillTypes : std::int32_t { None = 0, DirectOneShot = 1, DirectContinuous = 2, SingOneShot = 3, SingContinuous = 4 };
enum class AttackTypes : std::int32_t { None = 0, ShortRange = 1, LongRange = 2 };
enum class SkillBehaviourPhases : std::int32_t { Sing = 0, Output = 1 };

class SkillBehaviour : public zarn::engine::Component {
public:
  enum class SkillStates : std::int32_t {
    ReadyToGo = 0, Singing = 1, Outputting = 2, Paused = 3, Interrupted = 4, MoveToTarget = 5, Finished = 6,
  };
  static constexpr std::size_t kLockedTargetCapacity = 20;
  // Channel length when no skill is set.
  static constexpr float kDefaultGuideDuration = 10.0f;

  // --- template values
  SkillTypes SkillType = SkillTypes::None;
  AttackTypes AttackType = AttackTypes::None;
  float TimeOfSing = 0;
  float TimeOfOutput = 0;
  // Ascending by time point.
  std::vector<SkillTimePoint*> SingTimeLine;
  std::vector<SkillTimePoint*> SkillTimeLine;
  // Template paths of the warheads; empty for skills without projectiles.
  std::vector<std::string> WarHeadTemplates;
  std::string LaunchPointTransPath;  // empty: none
  bool IsGuidance = true;
  bool WarheadOnAttacker = false;
  bool NeedWarning = false;
  std::string WarningTemplate;
  bool NeedMultiLaunchTrans = false;
  std::vector<std::string> MultiLaunchTransPath;

  // --- run-time values the callers read
  std::string CurrentWarHead;
  zarn::engine::Transform* LaunchPointTrans = nullptr;
  std::vector<zarn::engine::Transform*> MultiLaunchTrans;
  float ContinuousInterval = 1;
  float ContinuousCount = 1;
  float Speed = 1;
  bool IsInPreView = false;
  // Template dummy targets of a showcase; the first is the showcase model.
  std::vector<zarn::engine::SceneObject*> AttackTargets;

  // A template's timelines: the time points below its children "SingTimeLine"
  // and "SkillTimeLine", by time, unless the lists were filled already.
  void CollectTimeLines();
  // Binds to the actor object `attacker` (its actor, avatar animator, launch
  // points and the events' reference nodes).
  void InitAttackerData(zarn::engine::SceneObject& attacker);
  // Showcase: the performance is played by the model `avatar` (the object
  // that carries, or will carry, its actor), which is also its first dummy
  // target.
  void InitActorDataForRelax(zarn::engine::SceneObject& avatar);
  // Showcase: plays the performance on that model outside battle rules. With
  // no skill and no locked target it sends no effect, launches nothing and
  // runs no cool-down; only the timelines' presentation plays. A model
  // without an actor gets a bare one whose avatar is the model itself.
  void StartPerformingForRelax();
  // Starts a performance of `currentSkill` on the targets.
  void StartPerforming(const std::shared_ptr<Skill>& currentSkill, const ActorList& attackTargets);
  // The attack job, once per performance.
  void StartSkillAttack();
  // The attack job again, with no once-only guard.
  void StartMultiSkillAttack();
  // Interrupts the performance.
  void StopSkillAttack();
  // Back to ReadyToGo; spawned objects go back to the pool.
  void Reset();
  void SetLockedTargets(const ActorList& targets);
  // Replaced targets; an empty list stops the attacker's skill, otherwise the
  // next explosion and a dash to the first target.
  void ChangeSkillTargets(const ActorList& targets);
  // The launch point of the next warhead.
  zarn::engine::Transform* GetCurrentLaunch();
  // Switches to the output phase now.
  void OnSingingFinished();
  // The per-frame counter advance alone.
  void IncreaseTimeCounter();

  [[nodiscard]] Actor* Attacker() const noexcept { return _attackerActor; }
  [[nodiscard]] SkillStates State() const noexcept { return _state; }
  [[nodiscard]] float TimeCounter() const noexcept { return _timeCounter; }
  [[nodiscard]] int ExplosionFlag() const noexcept { return _explosionFlag; }
  [[nodiscard]] const ActorList& LockedTargets() const noexcept { return _lockedTargets; }
  [[nodiscard]] const std::shared_ptr<Skill>& CurrentSkill() const noexcept { return _currentSkill; }
  [[nodiscard]] const SkillItem& GetSkillItem() const noexcept { return _skillItem; }
  [[nodiscard]] const std::vector<zarn::engine::SceneObject*>& Particles() const noexcept { return _particleList; }
  [[nodiscard]] const std::vector<zarn::engine::SceneObject*>& Warnings() const noexcept { return _warningList; }
  [[nodiscard]] const std::vector<zarn::engine::SceneObject*>& TargetWarnings() const noexcept { return _warningEffectAtTarget; }
  [[nodiscard]] const std::vector<SkillEvent*>& LiveLineEvents() const noexcept { return _lineEffectEvent; }
  [[nodiscard]] zarn::engine::Transform* ReferenceNode(const std::string& name) const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  // Places and launches one warhead; nothing here (melee actions).
  virtual void InstantiateWarHead(int explosionFlag, int bulletFlag, int targetFlag) {}
  // Collects the timelines and makes the lists' room of a copy as it is made.
  void OnCreated() override;
  // Caches the boss behaviour of the template; a performance started before
  // the first frame runs without it.
  void OnFirstFrame() override;
  void OnFrame() override;
  // Back into the frame walk (which an idle behaviour leaves): it sings, outputs or draws lines.
  void WantFrames() noexcept;
  [[nodiscard]] BossSkillBehaviour* BossBehaviour() const noexcept { return _bossSkillBehaviour.Get(); }

  std::shared_ptr<Skill> _currentSkill;
  SkillItem _skillItem;
  ActorList _lockedTargets;
  Actor* _attackerActor = nullptr;
  zarn::engine::SceneObject* _avatar = nullptr;

private:
  void FindLaunchTrans();
  void ReserveLists();
  void ShowTargetWarning();
  void ShowSkillWarning();
  void DestoryTargetWarning();
  void ClearSkillWarning();
  void ReadyToFillUpCache();
  void FillUpEventCache(SkillBehaviourPhases phase);
  void RefreshSkillState();
  void PerformSing();
  void PerformOutput();
  void OnOutputtingFinished();
  void ExecuteEventsInCache();
  void DoSkillAttackJob();
  [[nodiscard]] bool NeedInstantiateBullet() const;
  void StartInstantiateWarHead();
  void StartSendSkillBuff();
  zarn::engine::Routine RepeatJob(bool warheads);
  void DoInstantiateWarHeadJob();
  void DoSendSkillBuffJob();
  [[nodiscard]] bool IsAttackTargetsExist();
  void FailAttack();
  void StartDash(Actor* target, int explosionFlag);
  zarn::engine::Routine MoveToTarget(Actor* target, int explosionFlag);
  void ShowAttackerOverhead(bool shown);
  void TriggerContinueAnimation();
  zarn::engine::Routine TriggerIdleAnimation(std::string stopTrigger, float wait);
  void StopSkillRoutines();
  // A pooled copy of `url`; `arrived` gets it (never when it cannot be made).
  void Spawn(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
             zarn::engine::SceneObject* parent, bool visible, std::function<void(zarn::engine::SceneObject*)> arrived);
  static void StoreObject(zarn::engine::SceneObject* object);

  // --- timeline events (SkillBehaviourEvents.cpp)
  // The reference nodes of the timelines' events; `unlinkedToo`: also of the
  // events of time points that have not linked theirs yet.
  void PreParseEvent(bool unlinkedToo);
  // Where `name` is, or would go, among the live reference nodes.
  [[nodiscard]] std::size_t ReferenceSlot(const std::string& name) const;
  void ParseEvent(SkillEvent& e);
  void EventFunction_PlayParticleFX(SkillEvent& e);
  void EventFunction_PlayAudio(SkillEvent& e);
  void EventFunction_TriggerAnimation(SkillEvent& e);
  void EventFunction_MoveToTarget();
  void EventFunction_ShakeCamera(SkillEvent& e);
  void EventFunction_PlayParticleFXAtTarget(SkillEvent& e);
  void EventFunction_PlayLineEffect(SkillEvent& e);
  void AddParticle(zarn::engine::SceneObject* particle, const SkillEvent& e);
  zarn::engine::Routine WaitForStoreParticle(zarn::engine::Handle<zarn::engine::SceneObject> particle, float delay);
  zarn::engine::Routine WaitForStoreLineParticle(SkillEvent* e, float delay);
  void RefreshLineEffect();
  void ClearParticles();
  void StopPlayingAudios();
  void ClearLineParticle();
  static void StoreLineObjects(SkillEvent& e);

  int _singEventPointer = 0;
  int _outputEventPointer = 0;
  float _timeCounter = 0;
  SkillStates _state = SkillStates::ReadyToGo;
  float _nextTriggerTimePoint = 0;
  std::vector<SkillEvent*> _eventCache;
  std::vector<SkillEvent*> _eventGroup;  // storage reused for the group being run
  std::vector<zarn::engine::SceneObject*> _particleList;
  std::vector<zarn::engine::SceneObject*> _warningList;
  std::vector<zarn::engine::SceneObject*> _warningEffectAtTarget;
  std::string _continueAniName;
  std::string _currentAniName;
  bool _isPerforming = true;
  int _explosionFlag = -1;
  int _moveToTargetFlag = -1;
  std::size_t _launchFlag = 0;
  zarn::engine::Animator* _animator = nullptr;
  zarn::engine::RoutineHandle _warHeadRoutine, _buffRoutine, _moveToTargetRoutine, _animationRoutine;
  std::vector<zarn::engine::Handle<zarn::engine::AudioSource>> _isPlayingAduios;
  // The events' reference nodes on the attacker, sorted by name: the first
  // `_fxRefCount` entries are live, the rest spares whose names keep their
  // storage, so binding a pooled behaviour again allocates nothing.
  struct ReferenceNodeEntry {
    std::string Name;
    zarn::engine::Transform* Node = nullptr;
  };
  std::vector<ReferenceNodeEntry> _fxRefNodes;
  std::size_t _fxRefCount = 0;
  std::vector<zarn::engine::RoutineHandle> _clearParticleRoutine;
  std::vector<SkillEvent*> _lineEffectEvent;
  float _guideDuration = 0;
  // Raised by every reset, so that spawns that arrive for an earlier
  // performance go straight back.
  std::uint64_t _generation = 0;
  zarn::engine::Handle<BossSkillBehaviour> _bossSkillBehaviour;
};

}  // namespace ZarnGamePlay
