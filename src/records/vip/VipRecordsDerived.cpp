// The VIP, card and gift records that derive values from their cells.
#include "records/vip/VipRecordFields.h"

#include "records/PackedCell.h"
#include "records/RecordErrors.h"
#include "records/RecordTime.h"
#include "records/StaticConfigManager.h"
#include "records/items/ItemRecords.h"

#include "config/Configs.h"

#include <fmt/format.h>

namespace ZarnGamePlay {

namespace {

// Runs as the hook of ReadRecord and reads d.Privilege, so kFields must have filled that field
// first.
void ReadPrivileges(const RecordRow& row, ActivityMonthCardData& d) {
  const PackedCell cell(row, "privilege", d.Privilege);
  for (std::size_t k = 0; k < d.Privilege.size(); ++k) {
    // Truncation comes before the duplicate check, so rows [2.9, 5] and [2, 7] both give key 2 and
    // the second one throws.
    const int key = Truncate(cell.At(k, 0));
    if (!d.DicPrivilege.Add(key, cell.At(k, 1)))
      throw TableDuplicateKey(fmt::format("{}, privilege: key {} occurs twice", row.Name(), key));
  }
  // Reached only when no key repeated, so the count also equals the number of entries this loop
  // added to DicPrivilege.
  d.PrivilegeCount = static_cast<int>(d.Privilege.size());
}

void ReadDiscountDates(const RecordRow& row, ActivityGiftItemData& d) {
  using M = activity_gift_item::M;
  // Both dates are read with one offset, which keeps them on the same clock.
  const int offset = StaticConfigManager::GetInstance().ServerZoneOffset();
  d.DiscountStartTime = ReadTimeCell(row, M::discountStartTime, "discountStartTime", offset);
  d.DiscountEndTime = ReadTimeCell(row, M::discountEndTime, "discountEndTime", offset);
}

}  // namespace

ActivityMonthCard::ActivityMonthCard(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MonthCard, id, activity_month_card::kFields, ReadPrivileges)) {}

ActivityGiftItem::ActivityGiftItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ActivityGift, id, activity_gift_item::kFields, ReadDiscountDates)) {}

MoneyGiftItem::MoneyGiftItem(int id)
    : ValueRecord(ReadRecord<DataType>(
          Configs::MoneyGift, id, money_gift_item::kFields, [](const RecordRow& row, MoneyGiftItemData& d) {
            // Building a gift needs the item table too, since the name is looked up by this row's
            // id.
            d.Name = StaticConfigManager::GetInstance().GetItemItemByItemID(row.Id())->Name;
          })) {}

}  // namespace ZarnGamePlay
