// The item records that derive values from their cells.
#include "records/items/ItemRecordFields.h"

#include "records/StaticConfigManager.h"

#include "config/Configs.h"
#include "platform/engine/Log.h"

#include <string_view>

namespace ZarnGamePlay {

namespace {

// The folder of an item kind's icons; none for kinds whose icon cell is a
// whole path.
std::string_view IconFolder(int type) {
  switch (static_cast<ItemType>(type)) {
    case ItemType::Consumable: return "Png/Items/Consumable/";
    case ItemType::Equipment: return "Png/Items/Equipment/";
    case ItemType::Equipment_Material: return "Png/Items/Materials/";
    case ItemType::Money: return "Png/Items/Money/";
    case ItemType::Other: return "Png/Items/Other/";
    case ItemType::EquipAwakeMaterial: return "Png/EquipmentIcon/Equipment/";
    default: return {};
  }
}

void DeriveItem(const RecordRow& row, ItemItemData& d) {
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  // Every item takes the record of no consumable first; a consumable replaces
  // it with its own, which its table must hold.
  d.Consumable = cache.GetConsumableItemByItemID(-1);
  if (static_cast<ItemType>(d.Type) == ItemType::Consumable) d.Consumable = cache.GetConsumableItemByItemID(row.Id());
  d.Icon = std::string(IconFolder(d.Type)) + row.Text(item_item::M::icon);
}

std::shared_ptr<const ConsumableItemData> NoConsumable() {
  auto data = std::make_shared<ConsumableItemData>();
  data->ItemID = -1;
  return data;
}

}  // namespace

ConsumableItem::ConsumableItem(int id)
    : ValueRecord(id == -1 ? NoConsumable()
                           : ReadRecord<DataType>(Configs::ItemConsumable, id, consumable_item::kFields)) {}

ItemItem::ItemItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::ItemBase, id, item_item::kFields, DeriveItem)) {}

ItemBoxItem::ItemBoxItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::ItemBox, id, item_box_item::kFields, [](const RecordRow& row, auto&) {
        zarn::engine::Log::Message("{} {}", row.Id(), row.Index());
      })) {}

}  // namespace ZarnGamePlay
