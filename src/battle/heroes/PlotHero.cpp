/*
 * Builds a hero whose instance id names a map-enemy record and whose avatar id names the hero
 * record. LoadData fetches both; InitHeroInfo and ConfigUsingSkills then work from them, so it
 * must run first.
 */
#include "battle/heroes/PlotHero.h"

#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/MapHeroBattle.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillItem.h"


namespace ZarnGamePlay {

void PlotHero::LoadData() {
  Hero::LoadData();
  Quality = 1;
  MapEnemyItem = StaticConfigManager::GetInstance().GetMapEnemyItemByItemID(InstanceID());
  _itemId = MapEnemyItem->AvatarId;
  SetLevelQuietly(MapEnemyItem->Level);
  // _itemId already holds the avatar id here, while InstanceID() is still the key of the map-enemy
  // record.
  Item = StaticConfigManager::GetInstance().GetHeroItemByItemID(_itemId);
  CharacterItem = Item->CharacterItem;
}

void PlotHero::InitHeroInfo(BattleSide side, bool isReset) {
  // Skipped on a reset, so the map bonus is not applied to EquipmentsAttributes a second time.
  if (!isReset) SetMapUnitAttributeBonus(*EquipmentsAttributes, MapEnemyItem, InstanceID());
  Hero::InitHeroInfo(side, isReset);
}

void PlotHero::ConfigUsingSkills() {
  if (!SkillSet) return;
  SkillSet->ClearSkills();
  std::vector<int> list;
  auto add = [&](int id, int level) {
    SkillSet->AddSkill(id, level);
    list.push_back(id);
  };
  auto& records = StaticConfigManager::GetInstance();
  if (CurrentModule() == BattleModules::PVE_RaceChallenge) {
    if (const auto owned = MapHeroBattle::Get().OwnedHeroOfCharacter(Item->ItemCID); owned && owned->SkillSet) {
      // Refreshes the owned hero's own choice before copying it; the skills are copied at level 1,
      // not at their owned level.
      owned->SkillSet->ConfigUsingSkills();
      for (int id : owned->UsingSkills.value_or(std::vector<int>{})) add(id, 1);
    } else {
      for (const auto& row : MapEnemyItem->Skills) {
        if (row.size() < 2) continue;
        if (Item->StarLevel >= records.GetSkillItemByItemID(row[0])->UnlockCon) add(row[0], row[1]);
      }
    }
  } else {
    for (const auto& row : MapEnemyItem->Skills)
      if (row.size() >= 2) add(row[0], row[1]);
  }
  SkillSet->ConfigBattleSkills(list);
  UsingSkills = list;
}

}  // namespace ZarnGamePlay
