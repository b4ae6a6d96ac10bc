// The shop records that derive values from their cells.
#include "records/shops/ShopRecordFields.h"

#include "records/PackedCell.h"
#include "records/RecordTime.h"
#include "records/StaticConfigManager.h"

#include "config/Configs.h"
#include "config/GlobalSetting.h"

namespace ZarnGamePlay {

// The function runs on the same row as the field table and fills the one member that the table
// marks as Derived. The lookup happens once, while the record is built, so the global settings
// have to be available by then.
ShopBaseItem::ShopBaseItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ShopBase, id, shop_base_item::kFields,
                                       [](const RecordRow& row, ShopBaseItemData& d) {
                                         const std::string setting = row.Text(shop_base_item::M::unlockLevel);
                                         // A setting of 15.9 gives level 15.
                                         d.UnlockLevel = Truncate(ZarnAux::GlobalSetting::GetValueByName(setting));
                                       })) {}

ExchangeHeroShopItem::ExchangeHeroShopItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ExchangeHero, id, exchange_hero_shop_item::kFields,
                                       [](const RecordRow& row, ExchangeHeroShopItemData& d) {
                                         // The cell's text carries the server's wall-clock time,
                                         // so the zone offset is needed to make it absolute: with
                                         // a server at UTC+8, 08:00 stands for 00:00 UTC.
                                         d.OpenTime =
                                             ReadTimeCell(row, exchange_hero_shop_item::M::openTime, "openTime",
                                                          StaticConfigManager::GetInstance().ServerZoneOffset());
                                       })) {}

}  // namespace ZarnGamePlay
