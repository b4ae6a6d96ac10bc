// The growth sources of a hero: quality, equipment, talents, friendship
// skills, holy stones, the divine soul part and owned skins.
#include "battle/heroes/AttributeMaps.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "records/StaticConfigManager.h"
#include "records/artifacts/ArtifactRecords.h"
#include "records/heroes/HeroCharacterSkinItem.h"
#include "records/heroes/HeroSupportRecords.h"
#include "records/skills/SkillLevelRecords.h"

#include <algorithm>
#include <map>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

constexpr int kEquipmentsRefreshedEvent = 6013;
constexpr int kQualitySetEvent = 6014;

StaticConfigManager& Records() { return StaticConfigManager::GetInstance(); }

}  // namespace

// The id names an upgrade record, and the quality itself comes from that record. The event goes
// out before the attributes are recomputed, so a handler that runs at once still finds the former
// QualityAttributes.
void Hero::SetHeroQuality(int id) {
  QualityItem = Records().GetHeroUpgradeItemByItemID(id);
  Quality = static_cast<int>(QualityItem->Quality);
  PostGuideEvent(kQualitySetEvent);
  CalculateQualityAttributes(QualityItem);
}

// Zeroing first makes this a replacement, so it can be repeated without the bonus piling up.
void Hero::CalculateQualityAttributes(const HeroUpgradeItem& item) {
  ZeroAttributes(QualityAttributes);
  AddAttributeMap(*QualityAttributes, item->AttrBonus);
}

// Each entry goes to the slot its equipment record names. A slot that no entry names keeps what it
// held, and the attributes are then summed over all slots, old and new.
void Hero::SetEquips(const JsonNode& equips) {
  for (const std::string& key : equips.Keys()) {
    const auto id = DecimalKey(key);
    const JsonNode entry = equips.Get(key);
    if (!id || !entry.IsObject()) {
      Log::Warning("hero {}: equipment entry \"{}\" is not an equipment id with its data; ignored", InstanceID(), key);
      continue;
    }
    EquipData slot;
    slot.Id = *id;
    // A level, quality or star that is absent or not numeric counts as 0, and only a critical
    // value of 1 sets the flag.
    slot.Level = JsonInt(entry.Get("level")).value_or(0);
    slot.Quality = JsonInt(entry.Get("quality")).value_or(0);
    slot.Star = JsonInt(entry.Get("star")).value_or(0);
    slot.Critical = JsonInt(entry.Get("critical")).value_or(0) == 1;
    slot.Item = Records().GetEquipmentItemByItemID(*id);
    const int type = slot.Item->Type;
    if (type < 1 || type > static_cast<int>(Equips.size())) {
      Log::Warning("hero {}: equipment {} has slot type {}, outside 1 to 6; ignored", InstanceID(), *id, type);
      continue;
    }
    // Types count from 1 and slots from 0, so type 3 lands at index 2. Of two entries with the
    // same type, the later one stays.
    Equips[static_cast<std::size_t>(type - 1)] = std::move(slot);
  }
  RefreshEquipmentsAttributes();
}

void Hero::RefreshEquipmentsAttributes() {
  PostGuideEvent(kEquipmentsRefreshedEvent);
  SetEquipmentsAttributes();
}

// Rebuilds the equipment bonus from what Equips holds now. The values are collected by attribute
// index first, then written over a zeroed array, so nothing of a former sum remains.
void Hero::SetEquipmentsAttributes() {
  std::map<int, float> sum;
  const auto add = [&sum](const TableObject<float>& map, float times) {
    for (const auto& [key, value] : map)
      if (auto index = DecimalKey(key)) sum[*index] += value * times;
  };
  for (const EquipData& slot : Equips) {
    if (slot.Id == 0) continue;  // an empty slot contributes nothing
    if (const auto qualityId = slot.Item.QualityRecordId(slot.Quality)) {
      const EquipmentQualityItem quality = Records().GetEquipmentQualityItemByItemID(*qualityId);
      // A critical piece takes CriticalAttr in place of AttrBonus, not on top of it.
      add(slot.Critical ? quality->CriticalAttr : quality->AttrBonus, 1.0f);
    }
    // Star growth is paid for each level above the first: a growth of 2 gives 0 at level 1 and 2 *
    // 4 = 8 at level 5.
    if (const auto starId = slot.Item.StarRecordId(slot.Star))
      add(Records().GetEquipmentStarItemByItemID(*starId)->GrowAttribute, static_cast<float>(slot.Level - 1));
  }
  ZeroAttributes(EquipmentsAttributes);
  // Indices outside the attribute array are dropped here, which keeps a stray key in a record from
  // writing out of bounds.
  for (const auto& [index, value] : sum)
    if (index >= 0 && index < kAttributesCount) (*EquipmentsAttributes)[static_cast<std::size_t>(index)] = value;
}

// Feeds the talent's rows to DoFuncEffectJob as kind 1. The local pointer keeps the record alive
// while its rows are walked.
void Hero::ApplyTalentRows(int talentId, int level, bool isUpgrade) {
  const std::shared_ptr<TalentItem> talent = Records().GetTalentItemByItemId(talentId);
  for (const std::vector<float>& row : (*talent)->Effect) DoFuncEffectJob(1, row, level, isUpgrade);
}

// Full rebuild from a map of talent id to level. DoFuncEffectJob only adds to what is there, so
// the skills, the attributes and the battle point must all be cleared before the loop. Slot 0 of
// sourceSkills_ belongs to talents, since the slot is the kind minus 1.
void Hero::SetTalents(const JsonNode& data) {
  Talents_ = data;
  _talentBattlePoint = 0;
  sourceSkills_[0] = SourceSkills{};
  ZeroAttributes(TalentAttributes);
  for (const std::string& key : data.Keys()) {
    const auto id = DecimalKey(key);
    const int level = JsonInt(data.Get(key)).value_or(0);
    if (!id) {
      Log::Warning("hero {}: talent \"{}\" is not a talent id; ignored", InstanceID(), key);
      continue;
    }
    if (level == 0) continue;  // nothing, not even battle point
    ApplyTalentRows(*id, level, false);
    // Battle point grows linearly with the level: 30 per level gives 120 at level 4.
    _talentBattlePoint += (*Records().GetTalentItemByItemId(*id))->BattlePoint * static_cast<float>(level);
  }
}

// Applies one level step on top of the present sums, without the reset that SetTalents does. The
// level must be exactly one above the former one: only then do the single BattlePoint added here
// and the single earlier value taken back by DoFuncEffectJob match a full rebuild.
void Hero::UpgradeTalent(const std::string& id, int level) {
  const auto talentId = DecimalKey(id);
  if (!talentId) {
    Log::Warning("hero {}: talent \"{}\" is not a talent id; not upgraded", InstanceID(), id);
    return;
  }
  // A hero whose talents were never set as an object needs one before a key can be stored.
  if (!Talents_.IsObject()) Talents_ = JsonNode::Object();
  Talents_.Set(id, JsonNode::FromJson(zarn::io::Json(level)));
  ApplyTalentRows(*talentId, level, true);
  _talentBattlePoint += (*Records().GetTalentItemByItemId(*talentId))->BattlePoint;
}

// Friendship skills have no levels, so their rows are read at level 1, the first value of each
// row.
void Hero::ApplyFriendshipRows(int id) {
  for (const std::vector<float>& row : Records().GetFriendshipSkillItemByItemID(id)->Effect) DoFuncEffectJob(2, row, 1, false);
}

// Full rebuild from an array of skill ids; slot 1 of sourceSkills_ and the attributes are cleared
// first because the rows are added up. An id listed twice counts twice.
void Hero::SetFriendship(const JsonNode& data) {
  Friendships_ = data;
  sourceSkills_[1] = SourceSkills{};
  ZeroAttributes(FriendshipAttributes);
  for (std::size_t i = 0; i < data.Size(); ++i) {
    if (auto id = JsonInt(data.At(i))) ApplyFriendshipRows(*id);
    else Log::Warning("hero {}: friendship entry {} is not a skill id; ignored", InstanceID(), i);
  }
}

// Adds one skill to the sums already held. The id must not be active yet, because its rows would
// be added a second time.
void Hero::ActivateFriendship(int id) {
  if (!Friendships_.IsArray()) Friendships_ = JsonNode::Array();
  Friendships_.Append(JsonNode::FromJson(zarn::io::Json(id)));
  ApplyFriendshipRows(id);
}

void Hero::SetHolyPlate(const JsonNode& data) {
  HolyPlate_ = data;
  CalculateHolyStoneAttributes();
}

// Works in two passes. The first adds each stone's own attributes and counts the stones of each
// group; the second applies the group effects, which need the final counts. Stones are read from
// the player data on each run, so a changed stone shows in the attributes only after another call.
void Hero::CalculateHolyStoneAttributes() {
  _holyStoneGroup.clear();
  sourceSkills_[2] = SourceSkills{};
  ZeroAttributes(HolyStoneAttributes);
  const BattleAttributeManager& manager = BattleAttributeManager::GetInstance();
  DataCenterManager& store = DataCenterManager::GetInstance();
  std::vector<float>& attrs = *HolyStoneAttributes;
  const std::vector<std::string> keys = HolyPlate_.Keys();
  for (const std::string& key : keys) {
    const JsonNode uniqueId = HolyPlate_.Get(key);
    const auto u = JsonInt(uniqueId);
    // The plate holds only unique ids; the stone itself lies in the player data. An unreadable id
    // becomes a missing node, so it ends in the same warning as a stone without data.
    const JsonNode stone = u ? store.GetUserDataByKey("user_stone&&" + std::to_string(*u)) : JsonNode::Missing();
    const auto unitId = JsonInt(stone.Get("stoneUnitId"));
    if (!unitId) {
      Log::Warning("hero {}: holy stone in plate place \"{}\" has no stone data; ignored", InstanceID(), key);
      continue;
    }
    const int n = manager.GetHolyStoneLevel(stone);
    const HolyStoneUnitItem unit = Records().GetHolyStoneUnitItemByItemID(*unitId);
    // A row holds attribute index, base value and growth per level: {2, 10, 3} at level 4 adds 10
    // + 3 * 3 = 19 to attribute 2. Shorter rows are skipped.
    for (const std::vector<float>& row : unit->BaseAttribute)
      if (row.size() >= 3) AddAttribute(attrs, static_cast<int>(row[0]), row[1] + row[2] * static_cast<float>(n - 1));
    const JsonNode extra = stone.Get("extraAttr");
    for (const std::string& extraKey : extra.Keys()) {
      const JsonNode entry = extra.Get(extraKey);
      const auto extraId = JsonInt(entry.Get("id"));
      if (!extraId) continue;
      const HolyStoneExtraAttributeItem record = Records().GetHolyStoneExtraAttributeItemByItemID(*extraId);
      // Extra attributes scale with the full level, not the level minus 1, so an entry without a
      // level adds 0.
      AddAttribute(attrs, record->AttributeID, record->Value * static_cast<float>(JsonInt(entry.Get("level")).value_or(0)));
    }
    // The first stone of a group fixes the quality kept for it; later stones only raise the count.
    auto group = std::find_if(_holyStoneGroup.begin(), _holyStoneGroup.end(), [&](const auto& g) { return g.first == unit->GroupID; });
    if (group != _holyStoneGroup.end()) ++group->second.Count;
    else _holyStoneGroup.emplace_back(unit->GroupID, HolyStoneData{1, unit->Quality});
  }
  for (const auto& [groupId, data] : _holyStoneGroup) {
    const HolyStoneGroupItem group = Records().GetHolyStoneGroupItemByItemID(groupId);
    const std::vector<std::vector<float>>* rows = nullptr;
    // Type 4 groups work from a single stone and choose their list by quality, so quality 2 takes
    // EffectList[1]. Other types need at least three stones and use Effect1.
    if (group->Type == 4) {
      const int position = data.StoneUnitQuality - 1;
      if (position >= 0 && static_cast<std::size_t>(position) < group->EffectList.size()) rows = &group->EffectList[static_cast<std::size_t>(position)];
      else Log::Warning("holy stone group {} has no effect list for quality {}", groupId, data.StoneUnitQuality);
    } else if (data.Count >= 3) {
      rows = &group->Effect1;
    }
    if (rows)
      for (const std::vector<float>& row : *rows) DoFuncEffectJob(3, row, 1, false);
  }
}

// An id of 0 is ignored, so the soul set before stays in force.
void Hero::SetDivineSoul(int soulId) {
  if (soulId == 0) return;
  SuitId_ = soulId;
  CalculateDivineSoulEffect();
}

// Adds the part's own attributes and then a share of the account-wide SoulGroupAttributes: a group
// value of 200 with a SuitAttr of 0.1 adds 20. Those group values must be up to date before this
// runs, as the share is fixed here. The granted skill goes to _suitNewSkills, not to
// sourceSkills_.
void Hero::CalculateDivineSoulEffect() {
  _suitNewSkills.clear();
  if (SuitId_ == 0) return;
  const SoulPartItem part = Records().GetSoulPartItemByItemID(SuitId_);
  ZeroAttributes(SuitAttributes);
  AddAttributeMap(*SuitAttributes, part->Attribute);
  const std::vector<float>& groups = *BattleAttributeManager::GetInstance().SoulGroupAttributes;
  for (int i = 0; i < kAttributesCount; ++i) AddAttribute(*SuitAttributes, i, AttributeAt(groups, i) * part->SuitAttr);
  if (part->Skill != 0) _suitNewSkills.push_back(part->Skill);
}

// Every skin marked 1 in the player data counts, whichever is worn. The reset comes before the
// data check, so a hero without skin data ends with no skin bonus.
void Hero::SetSkin() {
  sourceSkills_[3] = SourceSkills{};
  ZeroAttributes(SkinAttributes);
  const JsonNode skins = DataCenterManager::GetInstance().GetUserDataByKey("extra_data&&heroSkin&&" + std::to_string(CharacterId()));
  if (!skins) return;
  for (const std::string& key : skins.Keys()) {
    if (JsonInt(skins.Get(key)).value_or(0) != 1) continue;
    const auto skinId = DecimalKey(key);
    if (!skinId) continue;
    for (const std::vector<float>& row : Records().GetHeroCharacterSkinItemByItemID(*skinId)->Effect) DoFuncEffectJob(4, row, 1, false);
  }
}

// Applies one effect row for a growth source. funcType picks the attribute array and the
// sourceSkills_ slot, while the first value of the row picks the effect: 1 an attribute, 2 a skill
// replacement, 3 a new skill. Results are added to what is there, so callers that rebuild must
// clear both targets first. Unknown kinds are ignored.
void Hero::DoFuncEffectJob(int funcType, const std::vector<float>& effect, int level, bool isUpgrade) {
  AttributeArray* attrs = nullptr;
  switch (funcType) {
    case 1: attrs = &TalentAttributes; break;
    case 2: attrs = &FriendshipAttributes; break;
    case 3: attrs = &HolyStoneAttributes; break;
    case 4: attrs = &SkinAttributes; break;
    default: return;
  }
  SourceSkills& skills = sourceSkills_[static_cast<std::size_t>(funcType - 1)];
  // The check for an empty row must stay ahead of the switch and of missing, since both read
  // effect[0].
  if (effect.empty() || level < 0) return;
  const auto at = [&effect](int i) -> std::optional<float> {
    if (i < 0 || static_cast<std::size_t>(i) >= effect.size()) return std::nullopt;
    return effect[static_cast<std::size_t>(i)];
  };
  const auto missing = [&] {
    Log::Warning("hero {}: effect row of kind {} has no value for level {}; ignored", InstanceID(), static_cast<int>(effect[0]), level);
  };
  switch (static_cast<int>(effect[0])) {
    // The row is kind, attribute index, then one total per level, so level n sits at n + 1. With
    // {1, 4, 10, 15, 25}, level 3 adds 25; as an upgrade it first takes back the 15 of level 2, a
    // net gain of 10. Level 1 has no earlier value to remove.
    case 1: {
      const auto index = at(1);
      const auto value = at(level + 1);
      if (!index || !value) return missing();
      if (isUpgrade && level >= 2) AddAttribute(**attrs, static_cast<int>(*index), -at(level).value_or(0.0f));
      AddAttribute(**attrs, static_cast<int>(*index), *value);
      return;
    }
    // Same layout, with the replaced skill id at 1 and the new ids after it. Each old id has one
    // entry, so a later row or a higher level overwrites the new id and keeps its place.
    case 2: {
      const auto oldId = at(1);
      const auto newId = at(level + 1);
      if (!oldId || !newId) return missing();
      auto& map = skills.IntensiveSkills;
      auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == static_cast<int>(*oldId); });
      if (it != map.end()) it->second = static_cast<int>(*newId);
      else map.emplace_back(static_cast<int>(*oldId), static_cast<int>(*newId));
      return;
    }
    // No key column here, so the id for level n sits at n. Level 0 would read the kind itself as a
    // skill id and is refused.
    case 3: {
      const auto id = at(level);
      if (!id || level < 1) return missing();
      skills.NewSkills.push_back(static_cast<int>(*id));
      return;
    }
    default: return;
  }
}

}  // namespace ZarnGamePlay
