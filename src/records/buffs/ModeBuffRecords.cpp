/*
 * Turns a row id into a filled mode buff record. Each constructor gives ReadRecord a table handle,
 * the id and a field tuple; handle and tuple must describe the same table, because the tuple's
 * columns come from that table's index mapper.
 */
#include "records/buffs/ModeBuffRecords.h"

#include "records/buffs/ModeBuffFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

using namespace mode_buff_fields;

CrusadeBuffItem::CrusadeBuffItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::CrusadeBuff, id, kCrusadeBuff)) {}
RaceBuffItem::RaceBuffItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::RaceBuff, id, kRaceBuff)) {}
ReviveBuffItem::ReviveBuffItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::ReviveBuff, id, kReviveBuff)) {}
TrainingBuffItem::TrainingBuffItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::TrainingBuff, id, kTrainingBuff)) {}
DifficultyAuraItem::DifficultyAuraItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DifficultyAura, id, kDifficultyAura)) {}

}  // namespace ZarnGamePlay
