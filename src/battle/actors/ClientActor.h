#pragma once
// The actor of every unit in a battle this client simulates itself. While the
// section's fight runs, the actor's sub-state bits are a set of activities
// that may be on together: turning a bit on switches off the bits it
// excludes and runs its entry action, turning it off runs its exit action,
// and every physics step each bit that is on runs its step action (only while
// the battle flow is in its checkpoint fight). Timed routines end attacks,
// attack intervals and idle pauses; each time the actor has nothing left to
// do it asks its sibling ActorBehaviourAI for the next order. Movement goes
// through the sibling steering components (locomotion/).
//
// The battle flow gives birth to these actors, walks them along the patrol
// paths, starts each section's fight, circles and re-forms the team around a
// boss and revives actors; buff effects call the motion slots. Main thread
// only; every entry and exit action tolerates being reached re-entrantly from
// event handlers.
#include "battle/actors/Actor.h"
#include "platform/engine/Routine.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace AILocomotion {
class ActorMovement;
class ActorSeparation;
class FollowPath;
class Movable;
}  // namespace AILocomotion

namespace ZarnGamePlay {

class ActorBehaviourAI;
class BuffManager;

class ClientActor : public Actor {
public:
  using Bit = InCheckPointBattleState;

  // Seconds of the idle pause.
  static constexpr float kIdleSeconds = 0.1f;
  // Speed of a charge.
  static constexpr float kChargeSpeed = 20.0f;
  // Seconds the teleport effect stays.
  static constexpr float kStrategyFxSeconds = 1.5f;
  static constexpr const char* kStrategyFxTemplate = "ZarnTemplates/Auxiliary/chuansong";

  // --- creation
  void Birth(BattleSide side, int actorId, std::shared_ptr<Hero> hero, bool needBirthParticleFX, AvatarCallback callBack);
  void InitBirthData(BattleSide side, int actorId, AvatarCallback callBack, bool needBirthParticleFX);
  // Also makes the two locators of the unit's birth ("<id>_PositionLocator" and
  // "actor_move_<id>"), each a plain active root at the origin with room for
  // its name; the birth names and takes them instead of making new ones.
  void ReserveForBirth() override;
  void DropReservedForBirth() override;

  // --- commands of the battle flow
  void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex) override;
  // The walk itself; the callback runs at the last way point while `guard`'s object lives.
  void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex,
                       zarn::engine::Handle<const zarn::engine::detail::Tracked> guard) override;
  void StartCheckPointBattle() override;
  void StartAroundTarget(float direction) override;
  void StartAroundTargetBySpeed(float speed) { StartAroundTarget(speed); }
  void StartAroundTargetInModeB(float direction);
  void StartStrategyMoving(int mode) override;
  void ResetState(AvatarCallback callBack) override;
  void AdjustActorBehaviour() override;

  // --- the state machine
  void TurnOnBattleState(Bit state) override;
  void TurnOffBattleState(Bit state) override;
  void SetActorState(States newState) override;
  void CheckActorState() override;

  // --- skill releases
  void onSkillRelease(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void ReleaseSkillToChoosedTarget(Actor& target) override;
  void StopSkillAttack() override;

  // --- motion and control slots of the buffs
  void SetActorToCharge(int buffKey) override;
  void SetActorBeatBackState(float distance) override;
  void SetActorToTeleSport(float value, Actor* target) override;
  void SetActorResetNormalAttack() override;
  void AddAbnormalState(const std::string& actionName) override;
  void RemoveAbnormalState() override;
  void GetSkillInterrupted() override;
  void GetSkillInterruptedForce() override;
  // A buff walks the actor to `position` (MovingToTargetPosition does it).
  void SetMoveToTargetPos(const zarn::engine::Vector3& position) noexcept { MoveToTargetPos = position; }

  // --- further slots (SummonActor replaces them)
  virtual void StartArrivalMovable();
  virtual void MovingAroundTarget();
  virtual void GoToBattlePosition();
  virtual void OnBattleWin(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  virtual void OnBattleEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {}
  // Once after each reset of InTeamFormation: a new default target.
  virtual void SetInTeamFormation();

  // Ends of the attack routines; nothing in the battle calls them.
  void OnNormalAttackEnd();
  void OnAttackIntervalEnd();
  // The end of one performance: the next performance, a new search or the interval.
  void OnSkillAttackEnd();

  // The point a ranged approach walks to, the buff's walk target and the
  // sense of a buff's circling.
  zarn::engine::Transform* MoveTransform = nullptr;
  zarn::engine::Vector3 MoveToTargetPos;
  float MoveAroundBuffDirection = 0;

  [[nodiscard]] ActorBehaviourAI* BehaviourAI() const noexcept { return _actorBehaviourAI; }
  // The unit's buff manager (null without one) and the states it imposes.
  [[nodiscard]] BuffManager* Buffs() const;
  [[nodiscard]] bool Rooted() const;
  [[nodiscard]] bool Disarmed() const;
  [[nodiscard]] bool IsCheckedBattle() const noexcept { return _isCheckedBattle; }
  [[nodiscard]] bool IsIdlePauseRunning() const noexcept { return static_cast<bool>(_waitForIdleStateEndRoutine); }
  // Takes the storage the unit uses in its fight: its searches' lists (room
  // for at least `units`), its skill choice's lists, its death event's
  // arguments, and the frames and tasks of its routines (see _warmRoutines).
  // The battle has every unit take it when its clock starts, so that a unit
  // whose section comes later finds it taken; entering the fight calls it
  // again, and then only what is still missing is taken.
  void PrepareForFight(std::size_t units = 0);

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  [[nodiscard]] bool CharacterCanMove() const;

  bool _isGoingToBattlePosition = false;

private:
  void ArrangeBattleStates(Bit state);
  void EnterBattleState(Bit state);
  void ExitBattleState(Bit state);
  void InCheckPointBattle();
  void InIdleState();
  void FindTarget();
  void NormalAttack();
  void SkillAttacking();
  void InAttackInterval();
  void StrategyMoving();
  void OnStrategyMovingEnd();
  void MovingTowardTarget();
  void MovingToTargetPosition();
  void HandleMoveToTargetCallBack();
  void OnReachBattlePos();
  void RefreshChargeState();
  void OnChargeEnd();
  void RefreshActorBeatBack();
  // Releases a skill without action time at once on `targets` (all its charges with CanReleaseAll).
  void ReleaseAtOnce(const std::shared_ptr<Skill>& skill, const ActorList& targets);
  // Makes `skill` the current one for a release by the player.
  void PrepareRelease(const std::shared_ptr<Skill>& skill);
  void AnyOneIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsBirth(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleModeQuit(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] bool NeedStopSkillAttack() const;
  [[nodiscard]] bool IsModeB() const;
  void StopRoutineSlot(zarn::engine::RoutineHandle& handle);
  // The unit's separation component, found once and kept while it lives.
  AILocomotion::ActorSeparation* Separation();

  zarn::engine::Routine WaitForNormalAttackEnd();
  zarn::engine::Routine WaitForSkillAttackEnd();
  zarn::engine::Routine WaitFofValideInterruptTime();
  zarn::engine::Routine WaitForAttackIntervalEnd();
  zarn::engine::Routine WaitForIdleStateEnd();
  zarn::engine::Routine StoreStrategyFx(zarn::engine::SceneObject* fx);

  bool _needRefreshChageState = false;
  bool _isCheckedBattle = false;
  // Routines made and never started when the battle starts, dropped at the
  // unit's first physics step. Every unit of the battle makes its own before
  // any drops them, so the engine's frame pool then holds a frame of each kind
  // for every unit, and the fight takes its frames from there.
  zarn::engine::RoutineBatch<8> _warmRoutines;
  // The routines were warmed (and their tasks reserved) since the unit was
  // made or revived: warming again would reserve their tasks twice.
  bool _routinesWarmed = false;
  ActorBehaviourAI* _actorBehaviourAI = nullptr;
  zarn::engine::Handle<AILocomotion::ActorSeparation> _separation;
  zarn::engine::RoutineHandle _waitForNormalAttackEndRoutine;
  zarn::engine::RoutineHandle _waitForSkillAttackEndRoutine;
  zarn::engine::RoutineHandle _waitFofValideInterruptTime;
  zarn::engine::RoutineHandle _waitForAttackIntervalEndRoutine;
  zarn::engine::RoutineHandle _waitForIdleStateEndRoutine;
  bool _isMovingToTargetPos = false;
  zarn::engine::Vector3 _beatBackPosition;
  bool _beatBackFlag = false;
  int _currentBuffKey = 0;
  int _strategyMode = 0;
  zarn::engine::SceneObject* _strategyParticleFx = nullptr;
  zarn::engine::SceneObject* _positionLocatorObject = nullptr;
  zarn::engine::SceneObject* _moveObject = nullptr;

  // --- the locators made ahead of the birth (ReserveForBirth)
  zarn::engine::Handle<zarn::engine::SceneObject> _reservedPositionLocator;
  zarn::engine::Handle<zarn::engine::SceneObject> _reservedMoveObject;
};

}  // namespace ZarnGamePlay
