// The alliance records that derive values from their cells, and the academy
// attribute formula.
#include "records/alliance/AllianceRecordFields.h"

#include "records/PackedCell.h"

#include "config/Configs.h"
#include "platform/engine/Log.h"

namespace ZarnGamePlay {

// Discount is a Derived entry without a column, so the extra function reads the discount cell and
// sets it.
AllianceShopItem::AllianceShopItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::AllianceShop, id, alliance_shop_item::kFields,
                                       [](const RecordRow& row, AllianceShopItemData& d) {
                                         // A cell of 1 gives 100, the full price in percent.
                                         d.Discount = row.Float(alliance_shop_item::M::discount) * 100.0f;
                                       })) {}

// The id is ignored. A block of its own, not the shared empty one, makes IsBuilt() true.
AllianceMissionItem::AllianceMissionItem(int) : ValueRecord(std::make_shared<const DataType>()) {}

// Uses only the first row and its first four numbers; MaxLevel is not consulted.
std::optional<AttributeBonus> AllianceMagicItem::AttributeAtLevel(int level) const {
  const std::vector<std::vector<float>>& rows = (*this)->Attribute;
  // empty() must be tested first, as front() on an empty vector is undefined. A
  // default-constructed record ends here too.
  if (rows.empty() || rows.front().size() < 4) {
    zarn::engine::Log::Warning("alliance magic {}: the first attribute row lacks its four numbers; no bonus",
                               (*this)->ItemID);
    return std::nullopt;
  }
  const std::vector<float>& row = rows.front();
  // Level 1 gives 0 steps, so the result is the base value.
  const float steps = static_cast<float>(level) - 1.0f;
  // With the row [3, 10, 2, 0.5] and level 3, steps is 2 and the value is 10 + 2 * 2 * (0.5 * 2 +
  // 1) = 18, for attribute 3. The index needs Truncate because braces reject a float for an int
  // member.
  return AttributeBonus{Truncate(row[0]), row[1] + row[2] * steps * (row[3] * steps + 1.0f)};
}

}  // namespace ZarnGamePlay
