#pragma once
// The battle core's seams answered by the coordinator. Each object is made
// once by the start-up library and installed for the whole run; every call
// reads the coordinator that lives at that moment (BattleManager::Instance),
// so a hero or a skill that kept the object reads the current battle, and a
// call while no coordinator lives gets the seam's no-battle answer.
#include "battle/actors/ActorBuffBattleServices.h"
#include "battle/actors/ActorServices.h"
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/heroes/MapHeroBattle.h"
#include "battle/skills/SkillBattleServices.h"

namespace ZarnGamePlay {

class CoordinatorHeroFacts final : public HeroBattleFacts {
public:
  [[nodiscard]] BattleModules CurrentBattleModule() const override;
  [[nodiscard]] MapLevelItem CurrentMapLevelItem() const override;
  [[nodiscard]] zarn::io::JsonNode BattleHeroAttributes() const override;
  void SetBattleTimingSpeed(float speed) override;
  [[nodiscard]] std::vector<int> PlayerTeamIds() const override;
};

// What the map-unit kinds of heroes ask of the battle: the coordinator's
// actors, team, battle type and artifact rule, the player's level, and the
// player's own heroes from the player data cache.
class CoordinatorMapHeroBattle final : public MapHeroBattle {
public:
  [[nodiscard]] std::shared_ptr<Hero> GetHeroByActorId(int actorId) const override;
  [[nodiscard]] std::vector<std::shared_ptr<Hero>> PlayerTeamHeroes() const override;
  [[nodiscard]] bool IsClientBattle() const override;
  [[nodiscard]] bool CanUseArtifactSkill() const override;
  [[nodiscard]] int PlayerLevel() const override;
  [[nodiscard]] std::shared_ptr<Hero> OwnedHeroOfCharacter(int characterId) const override;
};

class CoordinatorSkillServices final : public SkillBattleServices {
public:
  [[nodiscard]] BattleModules CurrentBattleModule() const override;
  [[nodiscard]] bool IsClientBattle() const override;
  [[nodiscard]] bool IsStoryMode() const override;
};

class CoordinatorActorServices : public ActorBattleServices {
public:
  [[nodiscard]] const ActorList& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const override;
  [[nodiscard]] const ActorList& GetPrecedenceCampTargets(BattleSide view, BattleSide side) const override;
  [[nodiscard]] const ActorList& EnemyTeam() const override;
  void EndChooseSkillTarget(Actor& target) override;
  void AddStartSkillCount(const Skill& skill) override;
  void AddInterruptCount(const Skill& skill) override;
  [[nodiscard]] zarn::engine::Vector3 TeamCenterPosition() const override;
  void AddShadowToSingleActor(Actor& actor) override;
  void DeleteSingleActorShadow(Actor& actor) override;
  [[nodiscard]] const ActorList& PlayerTeam() const override;
  [[nodiscard]] Actor* CurrentBossActor() const override;
  [[nodiscard]] int CurrentBattleModule() const override;
  [[nodiscard]] bool IsBattleModeB() const override;
  // The coordinator's battle mode and type, and the skill whose target the player chooses.
  [[nodiscard]] int CurrentBattleMode() const override;
  [[nodiscard]] int CurrentBattleType() const override;
  [[nodiscard]] std::shared_ptr<Skill> CastingSkill() const override;
  [[nodiscard]] bool IsPVEBattle() const override;
  // Outside the client battle's story mode.
  [[nodiscard]] bool SkillTimelinesRun() const override;
  [[nodiscard]] zarn::engine::Vector3 BattleDirectionForward() const override;
  [[nodiscard]] bool InBattle() const override;
  [[nodiscard]] bool CanRendererAlliance() const override;
  [[nodiscard]] bool IsTeachMap() const override;
  // The client battle's teaching reaction to a death.
  void OnActorDead() override;
  [[nodiscard]] bool IsClientBattle() const override;
  [[nodiscard]] bool BattleStateRuns() const override;
  [[nodiscard]] bool IsCheckPointBattle() const override;
  // The client battle's paths and formation slots.
  [[nodiscard]] int PatrolWayPointCount(int pathIndex) const override;
  [[nodiscard]] std::size_t UnitsPlanned() const override;
  [[nodiscard]] zarn::engine::Transform* PatrolWayPoint(int pathIndex, int index) const override;
  [[nodiscard]] zarn::engine::Transform* PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                             BattleSide side) const override;
  [[nodiscard]] int CurrentOperationMode() const override;
  [[nodiscard]] bool IsChoosingTarget() const override;
  [[nodiscard]] bool IsInChooseTargetGuide() const override;
  [[nodiscard]] bool NeedBossIntroduce() const override;
  // The running battle's simulation stream (outside battles, a stream of its own).
  [[nodiscard]] zarn::engine::RandomStream& Random() override;
  // A unit's death counts against the hero and hostage star rules.
  void OnActorSetToDead(Actor& actor) override;
  [[nodiscard]] bool CanShowFloating(const Actor* attacker, const Actor& target) const override;
  void RefreshBattleStarByRuleType(int ruleType) override;
  // The client battle's team soul and whether it slides the team around the boss.
  [[nodiscard]] Actor* TeamSoulActor() const override;
  [[nodiscard]] bool TeamSoulIsSliding() const override;
  [[nodiscard]] int ClientBattleState() const override;
  void InsertTargetToBattleCamp(Actor& actor) override;
  // The team's turning around the boss in mode B, and the tap ray of the scene.
  [[nodiscard]] float ClockwiseTeamMoveSpeed() const override;
  [[nodiscard]] float AnticlockwiseTeamMoveSpeed() const override;
  [[nodiscard]] float InitialMovepeed() const override;
  void MoveTeamInBattleModeB(float speed) override;
  void StopMoveTeamInModeB() override;
  [[nodiscard]] bool CanMoveTeamInBattle() const override;
  [[nodiscard]] zarn::engine::SceneObject* CastSceneRay(zarn::engine::Vector2 pointer) const override;
  // The client battle's summon spot, thief and escort paths, escape count and player.
  [[nodiscard]] zarn::engine::Vector3 GetSummonActorPosition(const Actor& owner) const override;
  [[nodiscard]] std::vector<zarn::engine::Transform*> BattleThiefPath(int index) const override;
  [[nodiscard]] std::vector<zarn::engine::Transform*> BattleStratagemPath() const override;
  void AddEscapeThiefCount() override;
  [[nodiscard]] int LocalPlayerUID() const override;
};

// The buff engine's battle side; instances and effect objects still come from
// the object pool, and buff conditions are the actors' skill conditions. The
// start-up library adds the sounds and the CKL cap of the running client.
class CoordinatorBuffServices : public ActorBuffBattleServices {
public:
  [[nodiscard]] int CurrentBattleType() const override;
  [[nodiscard]] BattleModules CurrentBattleModule() const override;
  [[nodiscard]] bool IsStoryMode() const override;
  [[nodiscard]] BuffCarrier* GetActorByActorId(int actorId) const override;
  [[nodiscard]] int GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const override;
  // A root on the team stops its circling once no player actor may move.
  [[nodiscard]] bool CanMoveTeamInBattle() const override;
  void StopMoveTeamInModeB() override;
  // The client battle makes the units and traps that buffs summon.
  void InstantiateSummonTeam(BuffCarrier* attacker, BuffCarrier* carrier, const std::vector<double>& row,
                             const zarn::engine::Vector3& warHeadPos, int skillLevel, bool isAffectBattleEnd) override;
  void InstantiateSummonTrap(BuffCarrier* attacker, const zarn::engine::Vector3& birthPos,
                             const std::vector<double>& row) override;
};

}  // namespace ZarnGamePlay
