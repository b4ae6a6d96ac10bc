/*
 * Builds the artifact and holy-stone records whose properties need no derivation: each constructor
 * passes a table, the id and the matching field list to ReadRecord and gives the result to the
 * ValueRecord base.
 */
#include "records/artifacts/ArtifactRecords.h"

#include "records/artifacts/ArtifactRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// The Configs table and kFields must belong together, since the mapper members in kFields select
// cells of that table.
ArtifactItem::ArtifactItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArtifactItem, id, artifact_item::kFields)) {}

ArtifactStarItem::ArtifactStarItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArtifactStar, id, artifact_star_item::kFields)) {}

ArtifactConditionItem::ArtifactConditionItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ArtifactCondition, id, artifact_condition_item::kFields)) {}

HolyStoneExtraAttributeItem::HolyStoneExtraAttributeItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::StoneAttr, id, holy_stone_extra_attribute_item::kFields)) {}

HolyStoneUpgradeItem::HolyStoneUpgradeItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::StoneUpgrade, id, holy_stone_upgrade_item::kFields)) {}

}  // namespace ZarnGamePlay
