/*
 * Looks up an inventory entry's item record while the entry is being created, and keeps its count
 * in range.
 */
#include "net/data/InventoryItem.h"

#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace ZarnGamePlay {

void InventoryItem::SetCount(long long count) noexcept {
  _count = static_cast<int>(std::clamp<long long>(count, 0, INT32_MAX));
}

void InventoryItem::LoadData() {
  try {
    Item = StaticConfigManager::GetInstance().GetItemItemByItemID(_instanceID);
  } catch (const std::exception& e) {
    // A failed lookup is only logged, so the entry still exists and Item stays empty.
    zarn::engine::Log::Warning("inventory item {} has no item record: {}", _instanceID, e.what());
  }
}

}  // namespace ZarnGamePlay
