#pragma once
// One star level of a hero (table "hero_base"): its base numbers and their
// growth per level, its star-up and resolve materials, and a copy of the
// hero's character record, taken from the cache when the record is built.
#include "config/TableObject.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

struct HeroItemData {
  int ItemID = 0;
  int ItemCID = 0;  // the id of the hero's character record
  std::string ItemName;
  int StarLevel = 0;
  int NextStarId = 0;
  int UpgradeStarPiece = 0;
  int BreakStarPiece = 0;
  int ItemHero = 0;
  float AttackInterval = 0;
  float HP = 0;
  float HPGrow = 0;
  float AttackDamage = 0;
  float AttackDamageGrow = 0;
  float AbilityPower = 0;
  float AbilityPowerGrow = 0;
  float ArmorClass = 0;
  float ArmorClassGrow = 0;
  float SpellResist = 0;
  float SpellResistGrow = 0;
  float CriticalChance = 0;
  float ResistCriticalChance = 0;
  float CriticalEffect = 0;
  float HitChance = 0;
  float DodgeChance = 0;
  float BlockChance = 0;
  float BlockDamage = 0;
  float Hatred = 0;
  float ScalingSize = 0;  // a stored 0 reads as 1
  float ColdDown = 0;
  float Tenacity = 0;
  float Speed = 0;
  float AttrGrowMod = 0;
  std::vector<std::vector<int>> UpgradeStarMaterial;
  std::vector<std::vector<int>> ResolveMaterial;
  std::vector<std::vector<int>> StarContent;
  HeroCharacterItem CharacterItem;
  TableObject<int> StarPiece;
  TableObject<float> ChampionshipsAttr;  // keyed by attribute index in decimal
};

class HeroItem : public ValueRecord<HeroItemData> {
public:
  HeroItem() = default;
  // Builds the record, then takes its character from the cache (building it,
  // and its quality grade, when missing). A character that cannot be built
  // fails this record too; nothing is cached at any level then.
  explicit HeroItem(int id);
};

}  // namespace ZarnGamePlay
