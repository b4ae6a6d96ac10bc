/*
 * Builds a skill's skin record from one table row, using a field tuple private to this file.
 */
#include "records/skills/SkillSkinItem.h"

#include "records/FieldTable.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = SkillSkinItemData;
using M = SkillBaseSkinIndexMapper;

// The property TargetWaringEffect keeps its odd spelling, while its column is called
// warningEffect.
constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("SkillAction", &D::SkillAction, &M::skillAction),
    Cell("TargetWaringEffect", &D::TargetWaringEffect, &M::warningEffect),
};

}  // namespace

SkillSkinItem::SkillSkinItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::SkillBaseSkin, id, kFields)) {}

}  // namespace ZarnGamePlay
