// The account-wide bonuses the hero panels add: heroes in support positions,
// the hero handbook, the alliance magic academy and the artifacts, summed in
// PanelTeamAttributes; the hieron bonuses written into their member heroes;
// and the level of a holy stone.
#include "battle/heroes/AttributeMaps.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/PlayerDataReads.h"
#include "battle/heroes/SettingValue.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "net/data/InstanceDataManager.h"
#include "records/alliance/AllianceRecords.h"
#include "records/artifacts/ArtifactRecords.h"
#include "records/heroes/HeroGrowthRecords.h"
#include "records/heroes/HeroSupportRecords.h"

#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

// Professions are numbered from 1 to 6, so profession p keeps its handbook score total at
// HandBookXP[p - 1].
constexpr int kProfessions = 6;

// The ids of a table's rows in table order; none (logged) when it is not loaded.
std::vector<int> TableIds(int table, int idColumn, const char* name) {
  // Handle, column and name must belong to the same table. An unloaded table gives an empty list,
  // so the callers' loops do not run and they return their starting values.
  std::vector<int> ids;
  if (table == kInvalidHandle) {
    Log::Warning("table \"{}\" is not loaded", name);
    return ids;
  }
  const BinLoader& tables = BinLoader::Instance();
  const int rows = tables.GetObjectCount(table);
  for (int row = 0; row < rows; ++row) ids.push_back(tables.GetIntField(table, row, idColumn));
  return ids;
}

// Null when no object has this id or when the object is not a Hero, so callers have to test the
// result before using it.
std::shared_ptr<Hero> OwnedHero(int cid) { return std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(cid)); }

// A character's team attribute divisor at index; 1 when missing or 0.
float TeamDivisor(const HeroCharacterItem& character, int index) {
  // The map is keyed by the index in decimal text. Treating 0 like a missing entry keeps the
  // divisions in the support calculation finite.
  const float* mod = character->TeamAttributesMod.Find(std::to_string(index));
  return mod && *mod != 0 ? *mod : 1.0f;
}

// With sign -1 it takes a source back out of a total, which SourceBattlePointWorth relies on.
void AddArray(std::vector<float>& target, const std::vector<float>& source, float sign = 1.0f) {
  for (int i = 0; i < kAttributesCount; ++i) AddAttribute(target, i, sign * AttributeAt(source, i));
}

}  // namespace

// Rebuilds the sources and then the total. The refresh has to come last because it only adds up
// arrays that the earlier calls have filled. The hieron step does not feed that total: its results
// go straight into the member heroes.
void BattleAttributeManager::CalculatePanelTeamAttributes() {
  CalculateAllArtifactAttributes();
  CalculateHeroSupportAttributes();
  CalculateHandBookAttributes();
  CalculateMagicAcademyAttribute();
  CalculateHieronAttributes();
  RefreshPanelTeamAttributes();
}

// Sums the stored source arrays without recalculating them, so a changed source must be
// recalculated first. Starting from zero means that repeated calls do not count a source twice.
void BattleAttributeManager::RefreshPanelTeamAttributes() {
  ZeroAttributes(PanelTeamAttributes);
  for (const AttributeArray* source : {&ArtifactAttributes, &HeroSupportAttributes, &MagicAcademyAttributes}) AddArray(*PanelTeamAttributes, **source);
  for (const auto& [type, array] : HandBookAttributes) AddArray(*PanelTeamAttributes, *array);
}

// Recalculates just this source; the other sources enter the new total with the values they
// already hold.
void BattleAttributeManager::RefreshHeroSupportAttributes() {
  CalculateHeroSupportAttributes();
  RefreshPanelTeamAttributes();
}

void BattleAttributeManager::RefreshMagicAcademyAttributes() {
  CalculateMagicAcademyAttribute();
  RefreshPanelTeamAttributes();
}

// --- heroes in support positions

void BattleAttributeManager::CalculateHeroSupportAttributes() {
  // Cleared once here because the per-entry method adds to the array, letting several positions
  // contribute to the same attribute.
  ZeroAttributes(HeroSupportAttributes);
  const JsonNode supports = ReadUserData("user_hero_support");
  for (const JsonNode& entry : JsonEntries(supports)) CalculateSingleSupportAttrbute(entry);
}

// Adds one support position's bonus: the fixed values of the position's record plus a share of the
// supporting hero's main attack value and HP. The hero's level, quality and hero id come from the
// entry's own heroData, not from the live hero, which supplies the character record and the
// quality array.
void BattleAttributeManager::CalculateSingleSupportAttrbute(const JsonNode& obj) {
  const auto posId = JsonInt(obj.Get("posId"));
  const int cid = JsonInt(obj.Get("cid")).value_or(0);
  // A cid of 0 or a missing one counts as an empty position and is passed over without a warning,
  // as is a hero the player does not own.
  if (cid == 0) return;
  const JsonNode heroData = obj.Get("heroData");
  const auto heroId = JsonInt(heroData.Get("heroId"));
  const auto qualityId = JsonInt(heroData.Get("qualityId"));
  const auto level = JsonInt(heroData.Get("level"));
  const std::shared_ptr<Hero> hero = OwnedHero(cid);
  if (!hero) return;
  if (!posId || !heroId || !qualityId || !level) {
    Log::Warning("support entry of hero {} lacks its position, hero id, quality or level; skipped", cid);
    return;
  }
  const auto support = FindRecord<HeroSupportItem>(&StaticConfigManager::GetHeroSupportItemByItemID, *posId, "support position");
  const auto item = FindRecord<HeroItem>(&StaticConfigManager::GetHeroItemByItemID, *heroId, "hero");
  const auto quality = FindRecord<HeroUpgradeItem>(&StaticConfigManager::GetHeroUpgradeItemByItemID, *qualityId, "hero quality");
  if (!support || !item || !quality) return;

  // The hero's quality attributes at the support entry's quality, for this
  // computation only.
  hero->CalculateQualityAttributes(*quality);
  // This refers to the hero's live array, not to a copy, so t and w must be finished before the
  // hero's own quality is put back below.
  const std::vector<float>& qualityAttributes = *hero->QualityAttributes;
  const HeroItemData& base = **item;
  const HeroCharacterItem& character = hero->CharacterItem;
  const float l = static_cast<float>(*level - 1);
  // Growth is quadratic in the levels above 1. At level 11 with AttrGrowMod 0.02, l is 10 and
  // growth is 10 * (0.02 * 10 + 1) = 12 times the per-level gain; at level 1 it is 0.
  const float growth = l * (base.AttrGrowMod * l + 1.0f);
  // t is the main attack value, chosen by damage type. For any other damage type mainIndex stays
  // 0, t stays 0 and the division below is skipped.
  float t = 0;
  int mainIndex = 0;
  if (character->DamageType == HeroDamageTypes::Spell) {
    mainIndex = static_cast<int>(HeroAttributes::AbilityPower);
    t = AttributeAt(qualityAttributes, mainIndex) + base.AbilityPower + base.AbilityPowerGrow * growth;
  } else if (character->DamageType == HeroDamageTypes::Physical) {
    mainIndex = static_cast<int>(HeroAttributes::AttackDamage);
    t = AttributeAt(qualityAttributes, mainIndex) + base.AttackDamage + base.AttackDamageGrow * growth;
  }
  constexpr int kMaxHp = static_cast<int>(HeroAttributes::MaxHp);
  const float w = (base.HP + base.HPGrow * growth + AttributeAt(qualityAttributes, kMaxHp)) / TeamDivisor(character, kMaxHp);
  if (mainIndex != 0) t /= TeamDivisor(character, mainIndex);
  // Puts the hero's own quality attributes back. Without this call the hero would go on with those
  // of the support entry.
  hero->CalculateQualityAttributes(hero->QualityItem);

  // Attributes 1 and 2 share t, while max HP uses w; other keys add nothing. A base value of 50
  // with t = 1000 and AttributeRatio 0.1 adds 50 + 100 = 150.
  for (const auto& [key, value] : (*support)->BaseAttr) {
    const auto index = DecimalKey(key);
    if (index == 1 || index == 2) AddAttribute(*HeroSupportAttributes, *index, value + t * (*support)->AttributeRatio);
    else if (index == kMaxHp) AddAttribute(*HeroSupportAttributes, kMaxHp, value + w * (*support)->AttributeRatio);
  }
  // The extra attributes are a reward for a matching profession and come on top of the base part.
  if (character->ProfessionType == (*support)->ProfessionType) AddAttributeMap(*HeroSupportAttributes, (*support)->ExtraAttr);
}

// --- handbook

std::optional<BattleAttributeManager::HandBookScore> BattleAttributeManager::HandBookScoreOf(int heroId) const {
  // Finds which profession a handbook hero scores for and how much: the character's quality
  // selects the parameter record, and the star level selects the entry in its score list.
  const auto item = FindRecord<HeroItem>(&StaticConfigManager::GetHeroItemByItemID, heroId, "handbook hero");
  if (!item) return std::nullopt;
  const HeroCharacterItem& character = (*item)->CharacterItem;
  const auto param = FindRecord<LevelParamItem>(&StaticConfigManager::GetLevelParamItemByItemId, character->Quality, "level parameters of quality");
  if (!param) return std::nullopt;
  const int p = character->ProfessionType;
  const int s = (*item)->StarLevel;
  const std::vector<int>& scores = (*param)->HeroHandbookXp;
  // Both numbers become array indices, here and in the callers, so this check is what keeps
  // profession - 1 inside HandBookXP and star - 1 inside the score list.
  if (p < 1 || p > kProfessions || s < 1 || s > static_cast<int>(scores.size())) {
    Log::Warning("handbook hero {}: profession {} or star {} has no handbook score; skipped", heroId, p, s);
    return std::nullopt;
  }
  // Stars count from 1: a 3-star hero takes scores[2].
  return HandBookScore{p, scores[static_cast<std::size_t>(s - 1)]};
}

// Turns a profession's score total into its attribute array. HandBookXP must already have its six
// entries. An existing array is cleared and refilled in place, so anyone sharing it sees the new
// values.
void BattleAttributeManager::FillHandBookAttributes(int profession) {
  AttributeArray& array = HandBookAttributes[profession];
  if (array) ZeroAttributes(array);
  else array = MakeAttributeArray();
  const int level = GetHandBookLevel(HandBookXP[static_cast<std::size_t>(profession - 1)]);
  // Level 0 means that no threshold is reached; the array then stays at zero.
  if (level == 0) return;
  if (const auto record = FindRecord<HeroHandbookLevelItem>(&StaticConfigManager::GetHeroHandbookLevelItemByItemID, level, "handbook level"))
    AddAttributeMap(*array, (*record)->Attr);
}

void BattleAttributeManager::CalculateHandBookAttributes() {
  // Clearing arrays and scores before the read means that missing handbook data leaves no old
  // bonus behind.
  for (const auto& [type, array] : HandBookAttributes) ZeroAttributes(array);
  HandBookXP.assign(kProfessions, 0);
  const JsonNode handbook = ReadUserData("user_handbook");
  if (!handbook) return;
  for (const JsonNode& entry : JsonEntries(handbook)) {
    const auto heroId = JsonInt(entry.Get("heroId"));
    if (!heroId) continue;
    // Several heroes of one profession add to the same total, so the levels can be worked out only
    // after this loop.
    if (const auto score = HandBookScoreOf(*heroId)) HandBookXP[static_cast<std::size_t>(score->profession - 1)] += score->xp;
  }
  for (int profession = 1; profession <= kProfessions; ++profession) FillHandBookAttributes(profession);
}

// Walks the thresholds in table order, which therefore has to be ascending, and stops at the first
// one above xp. With ids 1 and 2 needing 100 and 300, xp 250 passes one row and gives 1, xp 300
// matches exactly and gives id 2, and xp 50 gives 0.
int BattleAttributeManager::GetHandBookLevel(int xp) const {
  const std::vector<int> ids = TableIds(Configs::HeroHandbookLevel, HeroHandbookLevelIndexMapper::id, "hero_handbook_level");
  int passed = 0;
  for (const int id : ids) {
    const auto row = FindRecord<HeroHandbookLevelItem>(&StaticConfigManager::GetHeroHandbookLevelItemByItemID, id, "handbook level");
    if (!row) return passed;
    if ((*row)->Xp > xp) return passed;
    if ((*row)->Xp == xp) return id;
    ++passed;
  }
  return passed;
}

// Updates the totals for one new handbook hero without reading the player data again. HandBookXP
// must have been sized by CalculateHandBookAttributes before. If the new hero has no score,
// nothing changes, not even for the old one.
void BattleAttributeManager::ActivateSingleHandBook(int oldHeroId, int newHeroId) {
  const auto added = HandBookScoreOf(newHeroId);
  if (!added) return;
  int& xp = HandBookXP[static_cast<std::size_t>(added->profession - 1)];
  // An old id of 0 means that the new hero replaces nobody, so there is no score to take off.
  if (oldHeroId != 0)
    if (const auto removed = HandBookScoreOf(oldHeroId)) xp -= removed->xp;
  xp += added->xp;
  FillHandBookAttributes(added->profession);
  RefreshPanelTeamAttributes();
}

// --- magic academy

void BattleAttributeManager::CalculateMagicAcademyAttribute() {
  // The stored data maps a magic id to its level. Different magics may raise the same attribute,
  // so their values are added up from a cleared array.
  ZeroAttributes(MagicAcademyAttributes);
  const JsonNode academy = ReadUserData("user_alliance&&magicAcademyAttr");
  for (const std::string& key : academy.Keys()) {
    const auto id = DecimalKey(key);
    const auto level = JsonInt(academy.Get(key));
    if (!id || !level) {
      Log::Warning("magic academy entry \"{}\" is not a magic id with its level; ignored", key);
      continue;
    }
    const auto magic = FindRecord<AllianceMagicItem>(&StaticConfigManager::GetAllianceMagicItemByItemID, *id, "alliance magic");
    if (!magic || (*magic)->Attribute.empty()) continue;
    // Column 0 of the magic's first attribute row names the attribute; the value comes from the
    // remaining columns.
    AddAttribute(*MagicAcademyAttributes, RowIndex((*magic)->Attribute[0], 0), GetMagicAcademyAttributeById(*id, *level));
  }
}

// Value of a magic at a level, using the row's columns 1 (base), 2 (gain per level) and 3
// (acceleration). With 10, 2 and 0.1, level 6 gives n = 5 and 10 + 2 * 5 * (0.1 * 5 + 1) = 25;
// level 1 gives the base alone.
float BattleAttributeManager::GetMagicAcademyAttributeById(int id, int level) const {
  const auto magic = FindRecord<AllianceMagicItem>(&StaticConfigManager::GetAllianceMagicItemByItemID, id, "alliance magic");
  if (!magic || (*magic)->Attribute.empty()) return 0.0f;
  const std::vector<float>& r = (*magic)->Attribute[0];
  const float n = static_cast<float>(level - 1);
  return RowValue(r, 1) + RowValue(r, 2) * n * (RowValue(r, 3) * n + 1.0f);
}

// --- hierons

void BattleAttributeManager::CalculateHieronAttributes() {
  // Each stored hieron is worked out by its id, which does not need the hero-to-hieron map, so
  // that map can be built afterwards.
  const JsonNode hierons = ReadUserData("user_hero_hieron");
  for (const JsonNode& entry : JsonEntries(hierons))
    if (const auto id = JsonInt(entry.Get("hieronId"))) CalculateSingleHeroHieronAttrbute(*id);
  // The membership needs only the table, so it is built without player data too.
  HieronCidDic.clear();
  for (const int id : TableIds(Configs::HeroHieron, HeroHieronIndexMapper::id, "hero_hieron")) {
    const auto hieron = FindRecord<HeroHieronItem>(&StaticConfigManager::GetHeroHieronItemByItemID, id, "hieron");
    if (!hieron) continue;
    for (const int heroId : (*hieron)->Heros) HieronCidDic.emplace(heroId, id);  // the first mapping stays
  }
}

// Needs the map from CalculateHieronAttributes; before that, or for a hero in no hieron, it does
// nothing.
void BattleAttributeManager::CalculateSingleHeroHieronAttrbuteByHeroCid(int cid) {
  const auto hieron = HieronCidDic.find(cid);
  if (hieron != HieronCidDic.end()) CalculateSingleHeroHieronAttrbute(hieron->second);
}

// Works out one hieron and writes the result into its owned member heroes. HieronSuperAttributes
// is shared working space that holds the bonus of the hieron calculated last. When the stored
// entry, the record or a setting is missing, it returns before changing anything, so the members
// keep their earlier values.
void BattleAttributeManager::CalculateSingleHeroHieronAttrbute(int id) {
  const JsonNode entry = ReadUserData("user_hero_hieron&&" + std::to_string(id));
  if (!entry) return;
  const auto hieron = FindRecord<HeroHieronItem>(&StaticConfigManager::GetHeroHieronItemByItemID, id, "hieron");
  const auto cap = SettingValue("hieronLevelCap");
  const auto starValue = SettingValue("hieronStarAttrValue");
  if (!hieron || !cap || !starValue) return;
  const int x = JsonInt(entry.Get("xp")).value_or(0);
  ZeroAttributes(HieronSuperAttributes);

  int hieronLevel = 0;
  std::optional<HieronLevelItem> levelRecord;
  // Searching down from the cap finds the highest level reached first. With thresholds 0, 100 and
  // 300 and xp 150, level 3 fails and level 2 is taken. A number without a record is passed over.
  for (int n = static_cast<int>(*cap); n >= 1 && !levelRecord; --n) {
    const auto record = FindRecord<HieronLevelItem>(&StaticConfigManager::GetHieronLevelItemByItemID, n, "hieron level");
    if (record && (*record)->XP <= x) {
      levelRecord = record;
      hieronLevel = (*record)->Level.empty() ? 0 : (*record)->Level[0];
    }
  }
  // When no threshold is reached, the attributes of record 1 still apply, but hieronLevel stays 0
  // for the threshold test below.
  if (!levelRecord) levelRecord = FindRecord<HieronLevelItem>(&StaticConfigManager::GetHieronLevelItemByItemID, 1, "hieron level");

  std::vector<std::shared_ptr<Hero>> members;
  // c is the star sum of the owned members. It must be complete before the rows are tested and the
  // attributes scaled, hence the separate loop.
  int c = 0;
  for (const int heroId : (*hieron)->Heros) {
    if (auto hero = OwnedHero(heroId)) {
      c += hero->Item->StarLevel;
      members.push_back(std::move(hero));
    }
  }
  // A row holds attribute index, value, condition kind and threshold. Kind 1 compares the hieron
  // level; other kinds compare the star sum.
  for (const std::vector<float>& row : (*hieron)->Attrs) {
    const int kind = RowIndex(row, 2);
    const float threshold = RowValue(row, 3);
    if (kind == 1 ? static_cast<float>(hieronLevel) >= threshold : static_cast<float>(c) >= threshold)
      AddAttribute(*HieronSuperAttributes, RowIndex(row, 0), RowValue(row, 1));
  }
  for (const std::shared_ptr<Hero>& hero : members) {
    std::vector<float>& target = *hero->HieronAttributes;
    // Assigning replaces the earlier bonus, so a recalculation does not pile up, and gives the
    // hero its own copy for the additions below.
    target = *HieronSuperAttributes;
    if (!levelRecord) continue;
    for (const auto& [key, v] : (*levelRecord)->Attr) {
      const auto index = DecimalKey(key);
      if (!index) continue;
      // The level's value grows with the star sum, then takes the hero's own modifier. With v =
      // 100, starValue 0.01, c = 12 and a modifier of 1, the hero gains 100 + 12 = 112.
      AddAttribute(target, *index, (v + *starValue * static_cast<float>(c) * v) * hero->GetTeamAttributesMod(*index));
    }
  }
}

// Copies the arrays that recalculating this hero's hieron would overwrite: the shared one and
// those of the owned members. Each pair keeps the array itself next to a copy of its values, so
// RestoreArrays can undo a trial calculation.
BattleAttributeManager::SavedArrays BattleAttributeManager::SaveHieronArraysOf(int cid) const {
  SavedArrays saved{{HieronSuperAttributes, *HieronSuperAttributes}};
  const auto hieronId = HieronCidDic.find(cid);
  if (hieronId == HieronCidDic.end()) return saved;
  const auto hieron = FindRecord<HeroHieronItem>(&StaticConfigManager::GetHeroHieronItemByItemID, hieronId->second, "hieron");
  if (!hieron) return saved;
  for (const int heroId : (*hieron)->Heros)
    if (auto hero = OwnedHero(heroId)) saved.emplace_back(hero->HieronAttributes, *hero->HieronAttributes);
  return saved;
}

// Writes the values back into the same array objects, so other holders of those arrays see the
// restored numbers too.
void BattleAttributeManager::RestoreArrays(const SavedArrays& saved) {
  for (const auto& [array, values] : saved) *array = values;
}

// --- what a source is worth in battle points

int BattleAttributeManager::SourceBattlePointWorth(const std::vector<const AttributeArray*>& source) {
  // Takes the source out of the shared panel total while the formation's heroes are rated. It must
  // be added back before returning, or later readers would miss the bonus.
  for (const AttributeArray* array : source) AddArray(*PanelTeamAttributes, **array, -1.0f);
  float sum = 0;
  for (const JsonNode& entry : JsonEntries(ReadUserData("user_formation&&d1&&heros"))) {
    const auto cid = JsonInt(entry);
    if (const auto hero = cid ? OwnedHero(*cid) : nullptr) {
      // The refresh has to run while the source is out of the total, because the rating is meant
      // to be the one without it.
      hero->RefreshFutureAttributes();
      sum += static_cast<float>(hero->FutureBattlePoint());
    }
  }
  for (const AttributeArray* array : source) AddArray(*PanelTeamAttributes, **array);
  // The player's battle power (Player.BattlePower reads the same value).
  const float power = static_cast<float>(JsonInt(ReadUserData("player_info&&battlePoint")).value_or(0));
  // The worth is what the stored power has above the sum without the source: 12000 against 11500
  // gives 500. A missing power reads as 0, and a negative difference gives 0.
  return power > sum ? static_cast<int>(power - sum) : 0;
}

int BattleAttributeManager::GetHeroSupportBattlePoint() { return SourceBattlePointWorth({&HeroSupportAttributes}); }

int BattleAttributeManager::GetMagicAcademyBattlePoint() { return SourceBattlePointWorth({&MagicAcademyAttributes}); }

int BattleAttributeManager::GetHandBookBattlePoint() {
  // The handbook has one array per profession, and they are taken out together. The pointers refer
  // to the map's own elements, so the map must not lose entries before the call ends.
  std::vector<const AttributeArray*> arrays;
  for (const auto& [profession, array] : HandBookAttributes) arrays.push_back(&array);
  return SourceBattlePointWorth(arrays);
}

// --- holy stones

int BattleAttributeManager::GetHolyStoneLevel(const JsonNode& userStone) const {
  const auto unitId = JsonInt(userStone.Get("stoneUnitId"));
  const auto unit = unitId ? FindRecord<HolyStoneUnitItem>(&StaticConfigManager::GetHolyStoneUnitItemByItemID, *unitId, "holy stone")
                           : std::nullopt;
  // A stone without a unit id or a known record counts as level 1.
  if (!unit) return 1;
  const int q = (*unit)->Quality;
  const int x = JsonInt(userStone.Get("xp")).value_or(0);
  int level = 1;
  // The stone's quality q picks the column of needed xp, and the first row needing more than x
  // ends the search. With needs of 0, 100 and 300 for ids 1 to 3, xp 150 stops at id 3 and gives
  // level 2. If no row stops it, the last id is the level.
  for (const int id : TableIds(Configs::StoneUpgrade, StoneUpgradeIndexMapper::id, "stone_upgrade")) {
    const auto row = FindRecord<HolyStoneUpgradeItem>(&StaticConfigManager::GetHolyStoneUpgradeItemByItemID, id, "stone upgrade");
    if (!row) break;
    const std::vector<int>& needed = (*row)->UpgradeEXP;
    if (q >= 1 && q <= static_cast<int>(needed.size()) && needed[static_cast<std::size_t>(q - 1)] > x) return id - 1;
    level = id;
  }
  return level;
}

}  // namespace ZarnGamePlay
