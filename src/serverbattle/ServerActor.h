#pragma once
// The battle unit of a server-run battle. It decides nothing about the
// fight: the report handlers (ServerUnitActions) call it to show what the
// server reported — birth and revival, death, timed and simple moves and
// stops, circling the boss with its team, skill releases and their target
// changes, bullets, damage, shields and teleports — and it turns the
// player's skill commands into "act" 6 messages for the battle room.
//
// Its hero is a ServerHero made from the unit's birth record; the avatar,
// status bar, floating numbers and movement are the Actor's, reached through
// Actor::Services(). A revival reuses the unit and its hero. Timing runs on
// the physics step (RPVP timed moves) and on two routines: the re-issue of a
// timed move after its duration (several may wait; stopping stops them all)
// and the end of a skill's performance. Main thread only.
#include "battle/actors/Actor.h"
#include "platform/engine/Routine.h"
#include "platform/io/Json.h"
#include "records/skills/SkillItem.h"
#include "serverbattle/ServerBattleData.h"

#include <memory>
#include <vector>

namespace ZarnGamePlay {
class BattleManager;
}

namespace ZarnServerBattle {

class ServerBattleManager;
class ServerBuffManager;
class ServerHero;

class ServerActor : public ZarnGamePlay::Actor {
public:
  using Data = ServerBattleData;
  using Bit = InCheckPointBattleState;

  // --- birth, revival and death
  void Birth(const Data::ActorBirthData& data, bool isRevive);
  // A revival starts from a clean state; an unfinished death is completed first.
  void ResetActorState();
  // The avatar is in (or, for a unit born dead, the skills are).
  void InstantiateServerActorCallBack(Actor* actor);
  void SetActorDead();

  // --- moves
  void StartMove(const Data::ActorMoveData& data);
  void StopMove(const Data::ActorStopMoveData& data);
  void StartSimpleMove(const Data::ActorSimpleMoveData& data);
  void InterruptSimpleMove();

  // --- circling the boss with the team
  void StartAroundTarget(float direction) override;
  void StartSlideMoveAroundTarget(float direction) override;
  // Circling started by a buff: the speed as it is.
  void StartAroundTargetBySpeed(float speed);
  // Stands at (posX, own height, posZ) with the locator, and stops circling.
  void StopAroundTarget(float posX, float posZ);
  using Actor::StopAroundTarget;
  void RefreshPositionLocator() override;
  // A team centre was corrected: the locator and the unit snap to their place.
  void AdjustActorPosition();

  // --- skills
  void ReleaseSkill(const Data::ActorReleaseSkillData& data);
  void ChangeCurrentSkillTargets(const Data::ChangeSkillTarget& data);
  void InstantiateBullets(const Data::BulletData& data);
  void StopAttack();
  void SetDefaultTarget(Actor* target) { SetActorDefaultTarget(target); }
  void StopSkillAttack() override;
  void ReleaseSkillToChoosedTarget(Actor& target) override;
  void PlaySkillEffect() override;
  void onSkillRelease(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  [[nodiscard]] zarn::engine::Vector3 GetRotateTargetPos() const override;
  int RotateTargetUID = 0;

  // --- damage, shields, teleport
  void GetDamage(float damage, float hp, Actor* attacker, ZarnGamePlay::DamageResultTypes damageType,
                 ZarnGamePlay::BuffEffectType buffEffectType);
  void GetShieldDamage(float damage, float hp, Actor* attacker, ZarnGamePlay::DamageResultTypes damageType, int type);
  void UpdateSuckCureShieldData(float damage, float hp, Actor* attacker);
  // effectValue[1] and [2] are the server's ground position; too short a
  // row is logged and ignored.
  void SetActorToTeleSport(const std::vector<double>& effectValue, Actor* target);

  // --- state slots
  void TurnOnBattleState(Bit state) override;
  void TurnOffBattleState(Bit state) override;
  void OnActorBirth() override {}
  void AddAbnormalState(const std::string& actionName) override;
  void GetSkillInterrupted() override;

  // --- the command
  // The act 6 message of the prepared command.
  [[nodiscard]] const zarn::io::Json& ReleaseSkillMessage();
  // Sends it while the battle runs and the room is connected.
  void SendReleaseSkillRequest();

  [[nodiscard]] int OwnerUID() const noexcept { return _ownerUID; }
  [[nodiscard]] int GetOwnerUID() const noexcept { return _ownerUID; }
  [[nodiscard]] ServerHero* GetServerHero() const;
  // The buff manager that mirrors the server's buffs on this unit.
  [[nodiscard]] ServerBuffManager* GetServerBuffManager() const;
  [[nodiscard]] bool IsRevive() const noexcept { return _isRevive; }
  [[nodiscard]] bool IsHideHp() const noexcept { return _isHideHp; }
  [[nodiscard]] bool CanMoveNow() const noexcept { return _canMove; }
  [[nodiscard]] const zarn::engine::Vector3& TargetPos() const noexcept { return _targetPos; }
  [[nodiscard]] float MoveSpeedOfTimedMove() const noexcept { return _speed; }
  [[nodiscard]] int ReleaseSkillId() const noexcept { return _releaseSkillId; }
  [[nodiscard]] int ReleaseTargetId() const noexcept { return _releaseTargetId; }
  int TeamTag = 0;

  // What the unit's buffs impose on its moves (the buff mirror sets them):
  // circling the boss by itself at MoveAroundBuffDirection, and a walk to
  // MoveToTargetPos (MovingToTargetPosition).
  bool BuffCirclesBoss = false;
  float MoveAroundBuffDirection = 0;
  bool BuffMovesToTarget = false;
  zarn::engine::Vector3 MoveToTargetPos;

protected:
  // The unit's buffs are mirrored by a ServerBuffManager.
  void OnCreated() override;
  void OnPhysicsStep() override;
  // The turns of an attacking unit and the pause after circling (the team soul has none).
  void StepInBattle();
  [[nodiscard]] static ServerBattleManager* Manager();
  [[nodiscard]] static ZarnGamePlay::BattleManager* Coordinator();

  int _ownerUID = 0;

private:
  void StopWaitForStopMove();
  // Gives the movement the move, without a completion.
  void MoveTo(const zarn::engine::Vector3& target, float speed);
  void StartMoveToTargetPosition();
  template <class Shield>
  void TakeShieldReport(Shield& shield, float damage, float hp, Actor* attacker);
  [[nodiscard]] bool Rooted() const;
  [[nodiscard]] zarn::engine::Vector3 AtOwnHeight(float x, float z) const;
  // The position locator placed around team centre `centre` (step 1 of circling).
  void PlaceLocatorAroundCentre(const zarn::engine::Vector3& centre);
  void FillLockedTargets(ZarnGamePlay::ActorList& list, const std::vector<int>& ids,
                         const std::vector<std::vector<float>>& positions);
  zarn::engine::Routine WaitForStopMove();
  zarn::engine::Routine WaitForSkillAttackEnd(float seconds);

  zarn::engine::Vector3 _currentPos;
  zarn::engine::Vector3 _targetPos;
  float _moveDuration = 0;
  // The record of the skill of the last release report.
  ZarnGamePlay::SkillItem _skillItem;
  zarn::engine::Quaternion _rotation = zarn::engine::Quaternion::Identity();
  float _speed = 0;
  bool _canMove = false;
  float _moveTimer = 0;
  int _releaseSkillId = 0;
  int _releaseTargetId = 0;
  zarn::io::Json _sendSkillData = zarn::io::Json::object();
  std::vector<std::vector<int>> _currentBuffs;
  bool _isRevive = false;
  bool _isHideHp = false;
  bool _toldNoMoveTime = false;
  zarn::engine::SceneObject* _positionLocatorObject = nullptr;
  std::vector<zarn::engine::RoutineHandle> _waitForStopMove;
  zarn::engine::RoutineHandle _waitForSkillAttackEnd;
};

}  // namespace ZarnServerBattle
