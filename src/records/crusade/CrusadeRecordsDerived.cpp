// The crusade records that derive values from their cells.
#include "records/crusade/CrusadeRecordFields.h"

#include "records/PackedCell.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

CrusadeMagicItem::CrusadeMagicItem(int id)
    : ValueRecord(ReadRecord<DataType>(
          Configs::CrusadeMagic, id, crusade_magic_item::kFields, [](const RecordRow&, CrusadeMagicItemData& d) {
            // A first row without numbers counts as none.
            const auto& rows = d.Effect;
            d.EffectType = rows.empty() || rows.front().empty() ? 0 : Truncate(rows.front().front());
          })) {}

}  // namespace ZarnGamePlay
