#pragma once
// Map-defined fighters: EnemyHero for enemies and other units built from a
// map-monster record, and SummonHero for units that a skill summons. Their
// level, attribute bonus, skills and starting HP share come from the record
// instead of the server's hero record. Made with InstanceDataObject::Create
// from a map-monster id. Main thread only.
#include "battle/heroes/Hero.h"
#include "records/maps/MapEnemyRecords.h"

#include <vector>

namespace ZarnGamePlay {

// A map unit's extra values: the record's attribute bonus alone (keys are
// attribute indices in decimal), made anew on every call.
void SetMapUnitAttributeBonus(std::vector<float>& extra, const MapEnemyItem& record, int unitId);

class EnemyHero : public Hero {
public:
  explicit EnemyHero(int id) : Hero(id) {}

  [[nodiscard]] const ZarnGamePlay::MapEnemyItem& MapEnemyItem() const noexcept { return _mapEnemyItem; }
  float InitialHPPercent() override { return _mapEnemyItem->InitialHPPercent; }
  void InitHeroInfo(BattleSide side, bool isReset) override;

  bool IsProfessionSuperHero = false;

protected:
  void LoadData() override;
  void ConfigRecommandAttributes() override {}
  void ConfigUsingSkills() override;
  // The record, the avatar's hero id and the hero records.
  void LoadMapEnemy();
  void SetHeroInfo();
  void ConfigAttributeBonus() { SetMapUnitAttributeBonus(*EquipmentsAttributes, _mapEnemyItem, InstanceID()); }
  // Own skills from the record's rows (each at `level`, or at its row's level
  // when `level` is 0), the extra skills at 1, then the map level's battle skills.
  void ConfigMapEnemySkills(int level);

  ZarnGamePlay::MapEnemyItem _mapEnemyItem;
  std::vector<int> _extraSkills;
};

class SummonHero : public EnemyHero {
public:
  explicit SummonHero(int id) : EnemyHero(id) {}

  void RefreshBattleStartAttributes() override;

  int SkillLevel = 1;
  int OwnerActorID = 0;

protected:
  void LoadData() override;
  void ConfigUsingSkills() override;
  [[nodiscard]] bool IsSummonHero() const override { return true; }

private:
  // The summoning actor's hero on side Player; null for any other owner (a
  // missing owner, logged, counts as an enemy-side one).
  [[nodiscard]] std::shared_ptr<Hero> PlayerSideOwner() const;
};

}  // namespace ZarnGamePlay
