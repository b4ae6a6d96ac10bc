/*
 * Prepares fighters whose data comes from a map record instead of the server. Loading runs the
 * base loader, reads the map record, settles the level by battle module, and then takes the hero
 * records of the record's avatar. Preparation for battle writes the record's attribute bonus
 * before the base class runs and may add a team bonus to the starting values afterwards. A summon
 * follows the same path, but with a player-side owner it copies that owner's starting attributes
 * and uses its own skill level.
 */
#include "battle/heroes/EnemyHero.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/MapHeroBattle.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// Reads a whole number from the player data; when there is none, it logs a warning and returns the
// fallback, here the level the unit already has.
int StoredInt(std::string_view path, int fallback) {
  const auto value = JsonInt(DataCenterManager::GetInstance().GetUserDataByKey(path));
  if (!value) Log::Warning("map unit: no whole number at \"{}\"; level {} kept", path, fallback);
  return value.value_or(fallback);
}

}  // namespace

// Has to run before SetHeroInfo, which looks up the hero by the avatar id stored here.
void EnemyHero::LoadMapEnemy() {
  Quality = 1;
  _mapEnemyItem = StaticConfigManager::GetInstance().GetMapEnemyItemByItemID(InstanceID());
  _itemId = _mapEnemyItem->AvatarId;
}

void EnemyHero::SetHeroInfo() {
  Item = StaticConfigManager::GetInstance().GetHeroItemByItemID(_itemId);
  CharacterItem = Item->CharacterItem;
}

void EnemyHero::LoadData() {
  Hero::LoadData();
  LoadMapEnemy();
  // The record's level is the default and also the fallback when a module's stored level is
  // missing.
  int level = _mapEnemyItem->Level;
  switch (CurrentModule()) {
    case BattleModules::PVE_ProfessionChallenge: level = MapHeroBattle::Get().PlayerLevel(); break;
    case BattleModules::PVE_UltimateChallenge: {
      level = StoredInt("RaceChallengeData&&level", level);
      const zarn::io::JsonNode skills = DataCenterManager::GetInstance().GetUserDataByKey("RaceChallengeData&&skill");
      // Entries that are not whole numbers are left out. The ids collected here are added to the
      // record's skills in ConfigMapEnemySkills.
      for (std::size_t i = 0; skills && i < skills.Size(); ++i)
        if (const auto id = JsonInt(skills.At(i))) _extraSkills.push_back(*id);
      break;
    }
    case BattleModules::PVE_Crusade_Monster: level = StoredInt("crusadeData&&monsterLevel", level); break;
    default: break;
  }
  SetLevelQuietly(level);
  SetHeroInfo();
}

void SetMapUnitAttributeBonus(std::vector<float>& extra, const MapEnemyItem& record, int unitId) {
  // A map unit has no equipment: its extra values are the bonus alone, made
  // anew on every preparation so that a second one does not add it again.
  std::fill(extra.begin(), extra.end(), 0.0f);
  for (const auto& [key, value] : record->AttributeBonus) {
    int index = -1;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole key must be a number: "12x" stops before its end and is refused. The range check
    // protects the write below.
    if (error != std::errc() || end != key.data() + key.size() || index < 0 || index >= static_cast<int>(extra.size())) {
      Log::Warning("map unit {}: attribute bonus key \"{}\" is not an attribute index; skipped", unitId, key);
      continue;
    }
    extra[index] += value;
  }
}

void EnemyHero::InitHeroInfo(BattleSide side, bool isReset) {
  // The bonus goes in before the base class prepares the hero, and a reset keeps the one already
  // there.
  if (!isReset) ConfigAttributeBonus();
  Hero::InitHeroInfo(side, isReset);
  const BattleModules module = CurrentModule();
  // The rest is for player-side units in the two challenge modules; summons and units marked
  // IsProfessionSuperHero go without the bonus.
  if ((module != BattleModules::PVE_UltimateChallenge && module != BattleModules::PVE_ProfessionChallenge) ||
      Side != BattleSide::Player || IsProfessionSuperHero || IsSummonHero())
    return;
  const auto& bonus = BattleAttributeManager::GetInstance().NPCAttributesBonus;
  // A key missing from the character's table leaves the bonus unscaled. A bonus of 100 with a
  // factor of 0.8 adds 80.
  auto factor = [&](int key) {
    const float* f = CharacterItem->BattleTypeAttributesMod.Find(std::to_string(key));
    return f ? *f : 1.0f;
  };
  std::vector<float>& start = *BattleStartAttributes;
  start[static_cast<int>(HeroAttributes::AttackDamage)] += bonus[0] * factor(1);
  start[static_cast<int>(HeroAttributes::AbilityPower)] += bonus[1] * factor(2);
  start[static_cast<int>(HeroAttributes::MaxHp)] += bonus[2] * factor(5);
  // Max HP has just changed, so HP is set again from the new value.
  SetHeroHP();
}

void EnemyHero::ConfigMapEnemySkills(int level) {
  if (!SkillSet) return;
  SkillSet->ClearSkills();
  std::vector<int> list;
  for (const auto& row : _mapEnemyItem->Skills) {
    if (row.empty()) continue;
    // A level other than 0 overrides the row; otherwise the row's second column counts, or 1 if it
    // has none.
    SkillSet->AddSkill(row[0], level != 0 ? level : (row.size() > 1 ? row[1] : 1));
    list.push_back(row[0]);
  }
  for (int id : _extraSkills) {
    SkillSet->AddSkill(id, 1);
    list.push_back(id);
  }
  // The list must hold both the record's and the extra skills by now, since it is also what
  // becomes UsingSkills.
  SkillSet->ConfigBattleSkills(list);
  UsingSkills = list;
}

void EnemyHero::ConfigUsingSkills() { ConfigMapEnemySkills(0); }

// --- summons

void SummonHero::LoadData() {
  Hero::LoadData();
  LoadMapEnemy();
  SetLevelQuietly(_mapEnemyItem->Level);
  SetHeroInfo();
}

std::shared_ptr<Hero> SummonHero::PlayerSideOwner() const {
  const std::shared_ptr<Hero> owner = MapHeroBattle::Get().GetHeroByActorId(OwnerActorID);
  if (!owner) {
    Log::Warning("summon {}: its owner actor {} is not in the battle; prepared as an enemy-side owner's", InstanceID(),
                 OwnerActorID);
    return nullptr;
  }
  return owner->Side == BattleSide::Player ? owner : nullptr;
}

void SummonHero::RefreshBattleStartAttributes() {
  const std::shared_ptr<Hero> owner = PlayerSideOwner();
  if (!owner) {
    // Only an enemy's summon takes the challenge's level; a summon whose owner
    // is missing or on neither side keeps its record's.
    const auto anyOwner = MapHeroBattle::Get().GetHeroByActorId(OwnerActorID);
    // The owner is looked up again because PlayerSideOwner returns null for an enemy owner as well
    // as for a missing one.
    if (CurrentModule() == BattleModules::PVE_UltimateChallenge && anyOwner && anyOwner->Side == BattleSide::Enemy)
      SetLevelQuietly(StoredInt("RaceChallengeData&&level", Level()));
    Hero::RefreshBattleStartAttributes();
    return;
  }
  *BattleStartAttributes = *owner->BattleStartAttributes;
  // The summon counts as the player's own exactly when its owner does.
  _isMyHero = owner->IsMyHero();
}

// With a player-side owner the record's skills run at SkillLevel; otherwise 0 lets each row set
// its own.
void SummonHero::ConfigUsingSkills() { ConfigMapEnemySkills(PlayerSideOwner() ? SkillLevel : 0); }

}  // namespace ZarnGamePlay
