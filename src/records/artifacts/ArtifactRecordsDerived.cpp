// The holy-stone records that derive values from their cells.
#include "records/artifacts/ArtifactRecordFields.h"

#include "records/StaticConfigManager.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

HolyStoneGroupItem::HolyStoneGroupItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::StoneGroup, id, holy_stone_group_item::kFields,
                                       [](const RecordRow&, HolyStoneGroupItemData& d) {
                                         // Copies the four lists, so the single properties stay
                                         // filled. EffectList has four entries even when some are
                                         // empty, and EffectList[0] is Effect1.
                                         d.EffectList = {d.Effect1, d.Effect2, d.Effect3, d.Effect4};
                                       })) {}

HolyStoneUnitItem::HolyStoneUnitItem(int id)
    : ValueRecord(ReadRecord<DataType>(
          Configs::StoneUnit, id, holy_stone_unit_item::kFields, [](const RecordRow&, HolyStoneUnitItemData& d) {
            // Needs GroupID already read from its cell. Going through the manager uses the cached
            // group instead of constructing another one here.
            d.StoneGroupItem = StaticConfigManager::GetInstance().GetHolyStoneGroupItemByItemID(d.GroupID);
          })) {}

}  // namespace ZarnGamePlay
