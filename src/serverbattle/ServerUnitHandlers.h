#pragma once
// What the server battle manager hands to the server-driven units: the
// report records of the unit kinds, already parsed and checked (a birth
// record is already stored in the manager's AllActorsData), and the few
// unit calls of the battle's life cycle. The server actors and the team-soul
// actors answer them; every default does nothing and logs once, at its first
// use, that the units do not play it. Main thread only.
#include "serverbattle/ServerBattleData.h"

namespace ZarnGamePlay {
class Actor;
}

namespace ZarnServerBattle {

class ServerTeamSoulActor;

class ServerUnitHandlers {
public:
  using Data = ServerBattleData;

  virtual ~ServerUnitHandlers() = default;

  // --- births, deaths and moves
  virtual void InstantiateActor(const Data::ActorBirthData& record);
  virtual void ActorDead(const Data::ActorDeadData& record);
  virtual void ActorMove(const Data::ActorMoveData& record);
  virtual void ActorSimpleMove(const Data::ActorSimpleMoveData& record);
  virtual void ActorStopMove(const Data::ActorStopMoveData& record);
  virtual void SummonMove(const Data::SummonMove& record);
  virtual void ConfigTeamsCenterPos(const Data::TeamCenterPosData& record);
  // `time` is the record's report key, in milliseconds.
  virtual void ActorAroundMove(const Data::ActorAroundMoveData& record, float time);

  // --- skills, buffs, hit points and effects
  virtual void ActorReleaseSkill(const Data::ActorReleaseSkillData& record);
  virtual void ActorAddBuff(const Data::ActorAddBuffData& record);
  virtual void ActorEffectBuff(const Data::ActorEffectBuffData& record);
  virtual void ActorDeleteBuff(const Data::ActorDeleteBuffData& record);
  virtual void ConfirmDefaultTarget(const Data::DefaultTargetData& record);
  virtual void UpdateActorHP(const Data::UpdateHPData& record);
  virtual void InstantiateBullets(const Data::BulletData& record);
  virtual void ShowSkillEffect(const Data::ShowSkillEffectData& record);
  virtual void HideSkillEffect(const Data::HideSkillEffectData& record);
  virtual void ChangeSkillTarget(const Data::ChangeSkillTarget& record);
  virtual void ChangeBulletTarget(const Data::ChangeBulletTarget& record);
  virtual void ActorStopAttack(const Data::ActorStopAttackData& record);
  virtual void ControlSkillEffect(const Data::ControlSkillEffect& record);
  virtual void UpdateActorShieldValue(const Data::UpdateShieldHPData& record);
  virtual void UpdateCKL(const Data::UpdateCKL& record);
  virtual void ImmuneBuff(const Data::ImmuneBuffData& record);

  // --- the units' side of the life cycle
  // The unit stops circling and stands at (posX, its height, posZ).
  virtual void StopAroundTarget(ZarnGamePlay::Actor& unit, float posX, float posZ);
  // The team of `uid` starts circling as its state says (the own team's drag).
  virtual void StartTeamAround(int uid, const Data::TeamMoveData& state);
  // The unit's simple move stops, with its completion.
  virtual void InterruptSimpleMove(ZarnGamePlay::Actor& unit);
  // The soul no longer follows input and its team.
  virtual void SleepSoul(ServerTeamSoulActor& soul);
  // The soul's skills enter their first cool-down.
  virtual void StartUpSkills(ServerTeamSoulActor& soul);
  // The buffs a unit is born with, [buff id, attacker actor id, layers], once
  // its avatar is in (added at level 0 by the unit's buff mirror).
  virtual void AddBirthBuffs(ZarnGamePlay::Actor& unit, const std::vector<std::vector<int>>& buffs);
};

}  // namespace ZarnServerBattle
