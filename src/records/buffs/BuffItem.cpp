/*
 * Loads a buff's configuration and answers which particle lists and sounds apply for a given hero
 * skin. Construction reads the cells named in kFields, and a callback then fills the two condition
 * properties from one shared column. The BySkin getters all go through SkinRecord, which yields
 * either the replacing skin record or nothing, in which case the buff's own value is returned. The
 * getters are const and store nothing, so they can be called in any order.
 */
#include "records/buffs/BuffItem.h"

#include "records/ConditionRows.h"
#include "records/FieldTable.h"
#include "records/StaticConfigManager.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = BuffItemData;
using M = BuffBaseIndexMapper;

// ConditionType and EffectConditions are marked Derived because both come out of the
// effectConditions column, which one cell entry could not split; ReadEffectConditions fills them.
constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("EffectSide", &D::EffectSide, &M::effectSide),
    Cell("InterruptConditions", &D::InterruptConditions, &M::interruptCon),
    Cell("CanBeDispel", &D::CanBeDispel, &M::canBeDispel),
    Cell("Bod", &D::Bod, &M::bod),
    Cell("EffectTimer", &D::EffectTimer, &M::effectTimer),
    Cell("BuffDuration", &D::BuffDuration, &M::buffDuration),
    Cell("EffectCount", &D::EffectCount, &M::effectCount),
    Cell("MaxLayers", &D::MaxLayers, &M::maxLayers),
    Cell("ParticleURL1", &D::ParticleURL1, &M::particleURL1),
    Cell("ParticleURL2", &D::ParticleURL2, &M::particleURL2),
    Cell("ParticleURL3", &D::ParticleURL3, &M::particleURL3),
    Cell("Audio1", &D::Audio1, &M::audio1),
    Cell("Audio2", &D::Audio2, &M::audio2),
    Cell("Audio3", &D::Audio3, &M::audio3),
    Cell("TriggerCondition", &D::TriggerCondition, &M::triggerCondition),
    Cell("CanEffectiveCount", &D::CanEffectiveCount, &M::canEffectiveCount),
    Derived("ConditionType", &D::ConditionType),
    Derived("EffectConditions", &D::EffectConditions),
    Cell("Effects", &D::Effects, &M::effects),
    Cell("Chance", &D::Chance, &M::chance),
    Cell("FloatingEffect", &D::FloatingEffect, &M::floatingEffect),
    Cell("BuffIcon", &D::BuffIcon, &M::buffIcon),
    Cell("BuffIconArray", &D::BuffIconArray, &M::buffIconArray),
    Cell("EffectType", &D::EffectType, &M::effectType),
    Cell("Skin", &D::Skin, &M::skin),
};

void ReadEffectConditions(const RecordRow& row, D& d) {
  ConditionRows conditions = ReadConditionRows(row, "effectConditions", M::effectConditions);
  d.ConditionType = conditions.type;
  // The local result is about to be destroyed, so its list is moved to avoid a copy.
  d.EffectConditions = std::move(conditions.conditions);
}

}  // namespace

BuffItem::BuffItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::BuffBase, id, kFields, ReadEffectConditions)) {}

// Resolves in two steps, from hero skin id to BuffSkinItem id to record. If Skin maps 3 to 12,
// skin id 3 fetches record 12, while skin id 4 finds no entry and yields nothing.
std::optional<BuffSkinItem> BuffItem::SkinRecord(int skinId) const {
  // Skin id 0 means no replacement, even if the map held an entry for 0.
  if (skinId == 0) return std::nullopt;
  const int* skin = (*this)->Skin.Find(skinId);
  if (!skin) return std::nullopt;
  return StaticConfigManager::GetInstance().GetBuffSkinItemByItemID(*skin);
}

// The choice is made per skin, not per list: once a skin record exists its list is returned, even
// an empty one. The local skin handle ends with the call, so the list is returned as a shared
// pointer and not as a reference.
std::shared_ptr<const TextRows> BuffItem::ParticleURL1BySkin(int skinId) const {
  if (const auto skin = SkinRecord(skinId)) return skin->Share(&BuffSkinItemData::ParticleURL1);
  return Share(&BuffItemData::ParticleURL1);
}
std::shared_ptr<const TextRows> BuffItem::ParticleURL2BySkin(int skinId) const {
  if (const auto skin = SkinRecord(skinId)) return skin->Share(&BuffSkinItemData::ParticleURL2);
  return Share(&BuffItemData::ParticleURL2);
}
std::shared_ptr<const TextRows> BuffItem::ParticleURL3BySkin(int skinId) const {
  if (const auto skin = SkinRecord(skinId)) return skin->Share(&BuffSkinItemData::ParticleURL3);
  return Share(&BuffItemData::ParticleURL3);
}
// A skin record's 0 is returned as it stands and does not fall back to the buff's sound, so a skin
// can mute it. The star unwraps the optional, and the arrow then reaches the record's data.
int BuffItem::Audio1BySkin(int skinId) const {
  const auto skin = SkinRecord(skinId);
  return skin ? (*skin)->Audio1 : (*this)->Audio1;
}
int BuffItem::Audio2BySkin(int skinId) const {
  const auto skin = SkinRecord(skinId);
  return skin ? (*skin)->Audio2 : (*this)->Audio2;
}
int BuffItem::Audio3BySkin(int skinId) const {
  const auto skin = SkinRecord(skinId);
  return skin ? (*skin)->Audio3 : (*this)->Audio3;
}

}  // namespace ZarnGamePlay
