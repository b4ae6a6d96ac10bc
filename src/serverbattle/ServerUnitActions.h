#pragma once
// The server units' side of the report handlers: births and revivals, deaths,
// timed and simple moves, stops and summon placements (ServerUnitActions.cpp),
// and the team centres and team circling of multi-team battles around a boss
// (ServerUnitCircling.cpp), the skill releases, target changes, bullets,
// hit points, shields, buffs, CKL gauges and immunity marks
// (ServerUnitSkills.cpp), and the skill effects shown, hidden and steered
// (ServerUnitEffects.cpp). Each handler resolves the unit of its record,
// keeps the manager's and the coordinator's unit and team tables and calls
// the ServerActor, its buff mirror (ServerBuffManager) or, for a team
// marker, the ServerTeamSoulActor.
//
// Units are scene objects carrying a ServerActor (or a ServerTeamSoulActor)
// and the sibling components an Actor expects: MakeUnitObject builds them.
// The battle coordinator and the server battle manager are their Instance
// handles; without them a handler does nothing. Main thread only.
#include "serverbattle/ServerUnitHandlers.h"

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <string>

namespace zarn::engine {
class SceneObject;
}
namespace ZarnGamePlay {
class BattleManager;
}

namespace ZarnServerBattle {

class ServerActor;
class ServerBattleManager;

class ServerUnitActions : public ServerUnitHandlers {
public:
  // A reported team centre this many degrees or more from the shown one is snapped to.
  static constexpr float kErrorOffsetAroundAngle = 5.0f;
  // Seconds over which the own team's shown centre catches up with the server's.
  static constexpr float kBufferInterval = 0.1f;
  // The own team's turning speed stays within this share of its marker's speed.
  static constexpr float kAdjustAnglePercent = 0.1f;
  // The inventory item counted as revive coins.
  static constexpr int kReviveCoinItem = 14;

  // --- births, deaths and moves
  void InstantiateActor(const Data::ActorBirthData& record) override;
  void ActorDead(const Data::ActorDeadData& record) override;
  void ActorMove(const Data::ActorMoveData& record) override;
  void ActorSimpleMove(const Data::ActorSimpleMoveData& record) override;
  void ActorStopMove(const Data::ActorStopMoveData& record) override;
  void SummonMove(const Data::SummonMove& record) override;
  void ConfigTeamsCenterPos(const Data::TeamCenterPosData& record) override;
  void ActorAroundMove(const Data::ActorAroundMoveData& record, float time) override;

  // --- skill releases, targets, bullets, hit points and shields
  // (ServerUnitSkills.cpp)
  void ActorReleaseSkill(const Data::ActorReleaseSkillData& record) override;
  void ChangeSkillTarget(const Data::ChangeSkillTarget& record) override;
  void ConfirmDefaultTarget(const Data::DefaultTargetData& record) override;
  void ActorStopAttack(const Data::ActorStopAttackData& record) override;
  void InstantiateBullets(const Data::BulletData& record) override;
  void ChangeBulletTarget(const Data::ChangeBulletTarget& record) override;
  void UpdateActorHP(const Data::UpdateHPData& record) override;
  void UpdateActorShieldValue(const Data::UpdateShieldHPData& record) override;

  // --- buffs, CKL gauges and immunity marks, through the unit's buff mirror
  // (ServerUnitSkills.cpp)
  void ActorAddBuff(const Data::ActorAddBuffData& record) override;
  void ActorEffectBuff(const Data::ActorEffectBuffData& record) override;
  void ActorDeleteBuff(const Data::ActorDeleteBuffData& record) override;
  void UpdateCKL(const Data::UpdateCKL& record) override;
  void ImmuneBuff(const Data::ImmuneBuffData& record) override;
  void AddBirthBuffs(ZarnGamePlay::Actor& unit, const std::vector<std::vector<int>>& buffs) override;

  // --- skill effects (ServerUnitEffects.cpp). A shown effect's object may
  // arrive in a later frame; a control before it is remembered for it, a
  // hide before it finds nothing.
  void ShowSkillEffect(const Data::ShowSkillEffectData& record) override;
  void HideSkillEffect(const Data::HideSkillEffectData& record) override;
  void ControlSkillEffect(const Data::ControlSkillEffect& record) override;
  // The body part of the caster's avatar where an effect placed at its caster shows.
  static constexpr int kEffectLocatorPart = 6;

  // --- the units' side of the life cycle
  void StopAroundTarget(ZarnGamePlay::Actor& unit, float posX, float posZ) override;
  void StartTeamAround(int uid, const Data::TeamMoveData& state) override;
  void InterruptSimpleMove(ZarnGamePlay::Actor& unit) override;
  void SleepSoul(ServerTeamSoulActor& soul) override;
  void StartUpSkills(ServerTeamSoulActor& soul) override;

  // --- supporting operations
  // The unit's tag; in PVP battles the record's camp becomes 1 for the
  // player's own units and 2 for every other.
  [[nodiscard]] static std::string GetActorTag(Data::ActorBirthData& record, const ServerBattleManager& manager,
                                               const ZarnGamePlay::BattleManager& coordinator);
  static void ArrangeActorsByUID(ServerBattleManager& manager, int uid, ZarnGamePlay::Actor& actor);
  static void InitActorRotation(zarn::engine::SceneObject& object, const Data::ActorBirthData& record,
                                const ServerBattleManager& manager, const ZarnGamePlay::BattleManager& coordinator);
  // The own team's turning speed (AroundAngle) from the server's centre and speed.
  static void RefreshMoveSpeed(ServerBattleManager& manager, const ZarnGamePlay::BattleManager& coordinator,
                               const Data::ActorAroundMoveData& record);
  static void StartAroundByTeamUID(ServerBattleManager& manager, int uid, const Data::TeamMoveData& state);
  static void StopAroundByTeamUID(ServerBattleManager& manager, int uid);
  static void AdjustActorPosition(ServerBattleManager& manager, int uid);

protected:
  // A unit object named `name`: a ServerTeamSoulActor for a team marker,
  // else a ServerActor, with the siblings an actor expects.
  [[nodiscard]] virtual ServerActor& MakeUnitObject(const std::string& name, bool teamSoul);
  // A shown copy of the effect template at `url`, to `ready`: from the
  // object pool, at once or once the template has loaded.
  using EffectReady = std::function<void(zarn::engine::SceneObject*)>;
  virtual void InstantiateSkillEffect(const std::string& url, const zarn::engine::Vector3& pos,
                                      const zarn::engine::Quaternion& rot, EffectReady ready);

private:
  void InstantiateTeamSoul(const Data::ActorBirthData& record, ServerBattleManager& manager,
                           ZarnGamePlay::BattleManager& coordinator);
};

}  // namespace ZarnServerBattle
