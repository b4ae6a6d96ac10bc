/*
 * Builds the small record that SkillEffectItem and SkillItem look up when a skin replaces an
 * effect's particle URL; both of its properties come straight from columns.
 */
#include "records/skills/SkillEffectSkinItem.h"

#include "records/FieldTable.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = SkillEffectSkinItemData;
using M = SkillEffectSkinIndexMapper;

constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("ParticleURL", &D::ParticleURL, &M::particleURL),
};

}  // namespace

SkillEffectSkinItem::SkillEffectSkinItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SkillEffectSkin, id, kFields)) {}

}  // namespace ZarnGamePlay
