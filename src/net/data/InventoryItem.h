#pragma once
// One entry of the player's inventory: the item's record and how many the
// player has. The instance id is the item id; the configuration id stays 0.
#include "net/data/InstanceDataObject.h"
#include "records/items/ItemRecords.h"

#include <optional>

namespace ZarnGamePlay {

class InventoryItem : public InstanceDataObject {
public:
  explicit InventoryItem(int id) noexcept : InstanceDataObject(id, -1) {}

  // The item's record; none when the item tables have no row for it (logged).
  std::optional<ItemItem> Item;

  [[nodiscard]] int Count() const noexcept { return _count; }
  // Stores the count clamped to 0 .. the largest 32-bit value.
  void SetCount(long long count) noexcept;

protected:
  void LoadData() override;
  int _count = 0;
};

}  // namespace ZarnGamePlay
