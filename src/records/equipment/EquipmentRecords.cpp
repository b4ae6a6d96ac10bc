/*
 * Builds equipment and suit records, each constructor reading the row with the given id from its
 * own Configs table and handing the result to the ValueRecord base. The table, the field list and
 * the record's DataType go together: a list from another record's namespace would point at members
 * of a different struct.
 */
#include "records/equipment/EquipmentRecords.h"

#include "records/equipment/EquipmentRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// Since the row supplies no QualityList or StarList, QualityRecordId and StarRecordId find no
// entry on a record built this way.
EquipmentItem::EquipmentItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::EquipBase, id, equipment_item::kFields)) {}

EquipmentQualityItem::EquipmentQualityItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::EquipQuality, id, equipment_quality_item::kFields)) {}

EquipmentStarItem::EquipmentStarItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::EquipStar, id, equipment_star_item::kFields)) {}

ExclusiveEquipmentItem::ExclusiveEquipmentItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ExclusiveEquipment, id, exclusive_equipment_item::kFields)) {}

SuitItem::SuitItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::SuitBase, id, suit_item::kFields)) {}

SuitPartItem::SuitPartItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SuitPart, id, suit_part_item::kFields)) {}

SuitOverLimitItem::SuitOverLimitItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SuitOverLimit, id, suit_over_limit_item::kFields)) {}

SuitLevelItem::SuitLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SuitLevel, id, suit_level_item::kFields)) {}

SuitStarItem::SuitStarItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SuitStar, id, suit_star_item::kFields)) {}

SuitPartPieceItem::SuitPartPieceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SuitPartPiece, id, suit_part_piece_item::kFields)) {}

}  // namespace ZarnGamePlay
