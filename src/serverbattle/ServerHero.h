#pragma once
// The hero behind every unit of a server-run battle, team souls included. It
// takes everything from the unit's birth record as the server sent it (kept
// in ServerBattleManager::AllActorsData under the unit's actor id, which is
// the hero's instance id): config id, level, health, the skills in use with
// their levels and remaining cool-downs, talents, friendship skills, the
// map-enemy id and the skin. The server decides the fight; the hero carries
// what the unit's display and skills need.
//
// Made with InstanceDataObject::Create<ServerHero>(actorId) once the record
// is stored; a revival refreshes level, health and records from the newest
// record (ResetHeroData) and keeps the skills. Main thread only.
#include "battle/heroes/Hero.h"
#include "serverbattle/ServerBattleData.h"

#include <memory>

namespace ZarnGamePlay {
class Skill;
}

namespace ZarnServerBattle {

class ServerHero : public ZarnGamePlay::Hero {
public:
  explicit ServerHero(int id) : Hero(id) {}

  // A revival: the newest birth record's item id, level, health and records.
  void ResetHeroData();
  // The record's remaining cool-downs onto the skills the hero has; rows of
  // other skills are skipped.
  void ConfigSkillData();
  // The record's maximum, so SetMaxHP shows at once.
  [[nodiscard]] float MaxHP() const override { return _heroData.MaxHP; }
  void SetMaxHP(float value) noexcept { _heroData.MaxHP = value; }
  // Every use of `oldId` becomes `newId`; the skill `newId` is made at level 1
  // when the hero has none. Null without a skill set.
  std::shared_ptr<ZarnGamePlay::Skill> ChangeUsingSkill(int oldId, int newId);
  void SetMapEnemyId(int id) noexcept { _mapEnemyItemId = id; }
  [[nodiscard]] int MapEnemyItemId() const override { return _mapEnemyItemId; }
  [[nodiscard]] bool IsServerDriven() const override { return true; }
  [[nodiscard]] const ServerBattleData::ActorBirthData& HeroData() const noexcept { return _heroData; }

protected:
  void LoadData() override;
  // The skills come from the record, never from the player's data.
  void ConfigUsingSkills() override {}

private:
  // Copies the unit's record from the manager; false (logged) when it has none.
  bool ReadRecord();
  void SetHeroInfo();
  void ConfigHeroSkills();
  // The effect rows of kind 4 of each talent and friendship skill change the
  // hero's skills.
  void HandleTalents();
  void HandleFriendship();
  void IntensiveRows(const std::vector<std::vector<float>>& rows);

  ServerBattleData::ActorBirthData _heroData;
  int _mapEnemyItemId = 0;
};

}  // namespace ZarnServerBattle
