/*
 * Turns the player's data and the static records into the bonuses of one battle, according to the
 * battle module that facts_ reports. Each module calculator adds to the two side arrays, the
 * map-level percentages or the enemy skill lists, so a second run without ClearBattleTeamData in
 * between counts its bonuses twice. The map-level step then weighs the team's battle points
 * against the level's parameters and adds two percentages for the player's side. The base of
 * allied non-player heroes stands apart: it starts from zero on every call and needs heroes whose
 * battle start attributes already exist.
 */
#include "battle/heroes/BattleAttributeManager.h"

#include "battle/heroes/AttributeMaps.h"
#include "battle/heroes/AttributeMath.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/SettingValue.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "records/arena/ArenaRecords.h"
#include "records/buffs/ModeBuffRecords.h"
#include "records/crusade/CrusadeRecords.h"
#include "records/heroes/HeroSupportRecords.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;
using A = HeroAttributes;

namespace {

constexpr int kProfessionTypes = 6;  // None, Tank, Melee, Priest, Shooter, Mages
// One more than the highest index read below, p[10].
constexpr int kMapLevelParameters = 11;
constexpr int kSecretAuraId = 501;

StaticConfigManager& Records() { return StaticConfigManager::GetInstance(); }
JsonNode UserData(std::string_view path) { return DataCenterManager::GetInstance().GetUserDataByKey(path); }

}  // namespace

// The mutex is held while the constructor runs and is not recursive, so nothing the constructor
// calls may come back to GetInstance.
BattleAttributeManager& BattleAttributeManager::GetInstance() {
  static std::mutex locker;
  static std::shared_ptr<BattleAttributeManager> instance;
  std::lock_guard lock(locker);
  if (!instance) instance = std::make_shared<BattleAttributeManager>();
  return *instance;
}

BattleAttributeManager::BattleAttributeManager() : facts_(std::make_shared<HeroBattleFacts>()) { InitBattleTeamAttributes(); }

// facts_ is dereferenced without a check, by CurrentModule among others, so it must never be left
// null.
void BattleAttributeManager::SetBattleFacts(std::shared_ptr<HeroBattleFacts> facts) {
  facts_ = facts ? std::move(facts) : std::make_shared<HeroBattleFacts>();
}

// Makes new array objects, where ClearBattleTeamData zeroes the existing ones: a hero bound to a
// side array before this call keeps the old object and misses later bonuses.
void BattleAttributeManager::InitBattleTeamAttributes() {
  for (AttributeArray* array : {&PlayerTeamAttributes, &EnemyTeamAttributes, &TrainingTeamAttributes, &StarSoulAttributes,
                                &SoulGroupAttributes, &ArtifactAttributes, &HieronSuperAttributes, &HeroSupportAttributes,
                                &MagicAcademyAttributes, &PanelTeamAttributes})
    *array = MakeAttributeArray();
  NPCAttributesBonus = {};
  EnemyTeamSkills.clear();
  EachArtifactAttribute.clear();
  ArtifactStarSoulGroup.clear();
  SoulGroupState.Clear();
  HieronCidDic.clear();
  // The scores sit in a vector with positions 0 to 5, while the arrays below are keyed by
  // profession type 1 to 6.
  HandBookXP.assign(kProfessionTypes, 0);
  HandBookAttributes.clear();
  for (int type = 1; type <= kProfessionTypes; ++type) HandBookAttributes[type] = MakeAttributeArray();
}

// TrainingTeamAttributes is left alone, so the training bonuses outlive a battle and can be added
// to the next one.
void BattleAttributeManager::ClearBattleTeamData() {
  ZeroAttributes(PlayerTeamAttributes);
  ZeroAttributes(EnemyTeamAttributes);
  MapLevelDebuffAttackPercent = MapLevelDebuffHpPercent = 0;
  MapLevelEnemyDebuffAttackPercent = MapLevelEnemyDebuffAbilityPercent = MapLevelEnemyDebuffHpPercent = 0;
  EnemyTeamSkills.clear();
}

// A module without a case gets no team bonus. Both crusade modules share one calculator, which
// tells them apart itself.
void BattleAttributeManager::CalculateBattleTeamAttributes() {
  switch (CurrentModule()) {
    case BattleModules::PVE_Crusade_Monster:
    case BattleModules::PVE_Crusade_Hero: CalculateCrusadeTeamAttributes(); break;
    case BattleModules::PVE_Training: CalculateTrainingTeamAttributes(); break;
    case BattleModules::PVE_BIG_SECRET: CalculateSecretTeamAttributes(); break;
    case BattleModules::PVE_UltimateChallenge: CalculateRaceBattleTeamAttributes(); break;
    case BattleModules::PVE_World_Boss: CalculateWorldBossTeamAttributes(); break;
    default: break;
  }
}

// A buff row holds side, attribute index, value at level 1 and growth per further level. Row {1,
// 6, 10, 2} at level 3 adds 10 + 2 * 2 = 14 at index 6 of the player's array.
void BattleAttributeManager::CalculateCrusadeTeamAttributes() {
  const JsonNode buffs = UserData("crusadeData&&buffs");
  for (const std::string& key : buffs.Keys()) {
    const auto id = DecimalKey(key);
    const auto level = JsonInt(buffs.Get(key));
    if (!id || !level) {
      Log::Warning("crusade buff \"{}\" is not a magic id with its level; ignored", key);
      continue;
    }
    for (const std::vector<float>& row : Records().GetCrusadeMagicItemByItemId(*id)->Effect) {
      if (row.size() < 4) continue;
      // Side 1 is the player's; any other number goes to the enemy.
      AttributeArray& team = static_cast<int>(row[0]) == 1 ? PlayerTeamAttributes : EnemyTeamAttributes;
      AddAttribute(*team, static_cast<int>(row[1]), row[2] + row[3] * static_cast<float>(*level - 1));
    }
  }
  if (const auto bonus = SettingValue("crusadePlayerMaxHpBonus")) MapLevelDebuffHpPercent += *bonus;
  // The buffs and the HP setting above apply to both crusade modules, the floor bonus below to
  // this one alone.
  if (CurrentModule() != BattleModules::PVE_Crusade_Hero) return;
  const auto floorId = JsonInt(UserData("crusadeData&&currLevel"));
  if (!floorId) {
    Log::Warning("crusade floor bonus skipped: no current crusade level in the player data");
    return;
  }
  for (const auto& [key, value] : Records().GetCrusadeFloorItemByItemId(*floorId)->Bonus) {
    if (key == "10") MapLevelEnemyDebuffHpPercent += value;
    else if (key == "7") MapLevelEnemyDebuffAbilityPercent += value;
    else if (key == "6") MapLevelEnemyDebuffAttackPercent += value;
  }
}

// Added slot by slot instead of sharing the pointer, so heroes bound to the player array see the
// values and the training array stays unchanged.
void BattleAttributeManager::CalculateTrainingTeamAttributes() {
  for (int i = 0; i < kAttributesCount; ++i) AddAttribute(*PlayerTeamAttributes, i, AttributeAt(*TrainingTeamAttributes, i));
}

void BattleAttributeManager::CalculateSecretTeamAttributes() {
  DoSecretAttributesJob(Records().GetSecretFloorItemByItemId(1)->NormalAuraId);
  DoSecretAttributesJob(kSecretAuraId);
}

// A type 1 aura has rows of index and value for the enemy array. In a type 2 aura every number of
// every row is a skill id, appended under the aura's target type; other types do nothing.
void BattleAttributeManager::DoSecretAttributesJob(int auraId) {
  if (auraId == 0) return;
  const DifficultyAuraItem aura = Records().GetDifficultyAuraItemByItemId(auraId);
  if (aura->Type == 1) {
    for (const std::vector<float>& row : aura->Effect)
      if (row.size() >= 2) AddAttribute(*EnemyTeamAttributes, static_cast<int>(row[0]), row[1]);
  } else if (aura->Type == 2) {
    std::vector<int>& skills = EnemyTeamSkills[aura->EffectTargetType];
    for (const std::vector<float>& row : aura->Effect)
      for (const float value : row) skills.push_back(static_cast<int>(value));
  }
}

// Owning a recommended character is enough for its bonus; whether it fights is not checked. Only
// rows that start with 5 count, with the index and the value behind it.
void BattleAttributeManager::CalculateWorldBossTeamAttributes() {
  const JsonNode ids = UserData("WorldBossData&&recommendHeros");
  const auto& owned = InstanceDataManager::GetInstance().AllHeros();
  for (std::size_t i = 0; i < ids.Size(); ++i) {
    const auto id = JsonInt(ids.At(i));
    if (!id) continue;
    const RecommendHeroItem item = Records().GetRecommendHeroItemByItemID(*id);
    if (!owned.contains(item->CID)) continue;
    for (const std::vector<float>& row : item->Effects)
      if (row.size() >= 3 && row[0] == 5.0f) AddAttribute(*PlayerTeamAttributes, static_cast<int>(row[1]), row[2]);
  }
}

// The three steps are independent: a missing buff or mission does not stop the others. A type 3
// buff adds attributes, a type 1 buff only sets the battle timing speed.
void BattleAttributeManager::CalculateRaceBattleTeamAttributes() {
  if (const auto buffId = JsonInt(UserData("RaceChallengeData&&buff"))) {
    const RaceBuffItem buff = Records().GetRaceBuffItemByItemID(*buffId);
    if (buff->Type == 3) AddAttributeMap(*PlayerTeamAttributes, buff->Attr);
    else if (buff->Type == 1) facts_->SetBattleTimingSpeed(0.5f);
  }
  // Added with the sign it has in the player data; a missing value adds 0.
  const float debuff = JsonFloat(UserData("RaceChallengeData&&AttrDeBuffValue")).value_or(0.0f);
  for (const A k : {A::AttackDamagePercent, A::AbilityPowerPercent, A::MaxHPPercent})
    AddAttribute(*PlayerTeamAttributes, static_cast<int>(k), debuff);
  if (const auto missionId = JsonInt(UserData("RaceChallengeData&&mission")))
    AddAttributeMap(*EnemyTeamAttributes, Records().GetRaceExtraAttrItemByItemID(*missionId)->Attrs);
}

// If k3 is above both others, the larger of those two is the middle one; otherwise it is the
// larger of k3 and their minimum. Median(5, 2, 3) gives max(2, 3) = 3. Used below as a clamp that
// accepts its bounds in either order.
float BattleAttributeManager::Median(float k1, float k2, float k3) noexcept {
  if (std::max(k1, k2) < k3) return std::max(k1, k2);
  return std::max(std::min(k1, k2), k3);
}

void BattleAttributeManager::CalculateMapLevelAttributes() {
  const MapLevelItem level = facts_->CurrentMapLevelItem();
  if (!level.IsBuilt()) return;
  const std::vector<float>& p = level->BattlePointParameters;
  // Fewer than two parameters end the step silently; two to ten are logged as an error.
  if (p.size() < 2) return;
  if (p.size() < kMapLevelParameters) {
    Log::Error("map level {}: {} battle point parameters, {} needed; no map-level scaling", level->ItemID, p.size(), kMapLevelParameters);
    return;
  }
  const std::vector<int> team = facts_->PlayerTeamIds();
  if (team.empty()) return;
  float b = 0;
  const InstanceDataManager& instances = InstanceDataManager::GetInstance();
  for (const int cid : team)
    if (auto hero = std::dynamic_pointer_cast<Hero>(instances.GetHeroByInstanceID(cid))) b += static_cast<float>(hero->BattlePoint());
  // b is a divisor further down.
  if (b == 0) return;
  // Assigned, not added: this module drops whatever the two percentages held before.
  if (CurrentModule() == BattleModules::PVE_ProfessionChallenge) {
    MapLevelDebuffAttackPercent = 0;
    MapLevelDebuffHpPercent = 0;
    return;
  }
  // The team's points clamped between two multiples of p[0]. With p[0] = 1000, p[9] = 0.5 and
  // p[10] = 2, a team of 3000 counts as 2000.
  const float e = Median(b, p[0] * p[9], p[0] * p[10]);
  const float m = (p[7] + p[8]) * ZarnAux::GlobalSetting::GetInstance().BattlePointAdjustMod;
  if (e == 0 || m == 0) {
    Log::Error("map level {}: battle point median {} or exponent divisor {} is 0; no map-level scaling", level->ItemID, e, m);
    return;
  }
  // At e = p[0] the exponent is 0 and f is 1, whatever p[3] is.
  const float f = std::exp(p[3] * (e - p[0]) / e);
  if (p[2] + f == 0) {
    Log::Error("map level {}: battle point divisor is 0; no map-level scaling", level->ItemID);
    return;
  }
  // Divides by the real sum b, not the clamped e, then clamps the quotient between p[5] and p[6].
  // A base of 1 gives no scaling.
  const float base = Median(p[0] * (p[4] + p[1] / (p[2] + f)) / b, p[5], p[6]);
  // Rounds to whole thousandths. With p[7] = 0.5 and m = 1, a base of 1.44 gives (1.2 - 1) * 1000
  // = 200, which is added below as 0.2.
  const float attack = RoundHalfEven((std::pow(base, p[7] / m) - 1.0f) * 1000.0f);
  const float hp = RoundHalfEven((std::pow(base, p[8] / m) - 1.0f) * 1000.0f);
  // Written as a negation so that a NaN base fails too. Neither percentage has been touched yet,
  // so a failure leaves both as they were.
  if (!(base > 0) || !std::isfinite(attack) || !std::isfinite(hp)) {
    Log::Error("map level {}: battle point base {} is not above 0 or gives no finite scaling; no map-level scaling", level->ItemID, base);
    return;
  }
  MapLevelDebuffAttackPercent += attack / 1000.0f;
  MapLevelDebuffHpPercent += hp / 1000.0f;
}

void BattleAttributeManager::CalculateNPCAttributeBonus(const std::vector<std::shared_ptr<Hero>>& playerHeroes) {
  NPCAttributesBonus = {};
  // An absent or zero mod counts as 1, which rules out a division by zero.
  const auto divisor = [](const HeroCharacterItem& character, int index) {
    const float* mod = character->BattleTypeAttributesMod.Find(std::to_string(index));
    return mod && *mod != 0 ? *mod : 1.0f;
  };
  for (const std::shared_ptr<Hero>& hero : playerHeroes) {
    if (!hero) continue;
    if (!hero->BattleStartAttributes) {
      // A hero whose battle values were never made adds nothing to the allies' base.
      Log::Error("hero of character {}: no battle start attributes; left out of the allied non-player base", hero->CharacterItem->ItemID);
      continue;
    }
    const HeroDamageTypes type = hero->CharacterItem->DamageType;
    const int index = type == HeroDamageTypes::Physical ? 1 : type == HeroDamageTypes::Spell ? 2 : 0;
    const std::vector<float>& start = *hero->BattleStartAttributes;
    const float v = AttributeAt(start, index) / divisor(hero->CharacterItem, index);
    NPCAttributesBonus[0] += v;
    NPCAttributesBonus[1] += v;
    NPCAttributesBonus[2] += AttributeAt(start, static_cast<int>(A::MaxHp)) / divisor(hero->CharacterItem, static_cast<int>(A::MaxHp));
  }
  const MapLevelItem level = facts_->CurrentMapLevelItem();
  // Without a map level the ratio is 0 and the whole base comes out 0. Rounding happens once,
  // after the sum, so fractions of single heroes are not lost.
  const float ratio = level.IsBuilt() ? level->NPCAttributeRatio : 0.0f;
  for (float& value : NPCAttributesBonus) value = RoundHalfEven(value * ratio);
}

}  // namespace ZarnGamePlay
