/*
 * Reads the Android graphics tables in two ways. The GPU list and the overrides are walked by row
 * position through ReadAll and AtIndex, while device ratings and configuration sets are looked up
 * by id after HasRow has confirmed the row. Both ways test the table handle first, so a table that
 * is not loaded gives an empty result instead of a loader call.
 */
#include "records/device/DeviceRecords.h"

#include "records/device/DeviceRecordFields.h"

#include "config/BinLoader.h"
#include "config/Configs.h"

namespace ZarnGamePlay {
namespace {

int RowCount(int table) { return table == kInvalidHandle ? 0 : BinLoader::Instance().GetObjectCount(table); }

// The order of the two tests matters: the loader is not asked about an invalid handle.
bool HasRow(int table, int id) { return table != kInvalidHandle && BinLoader::Instance().IsIdExist(table, id); }

// Item::AtIndex uses its own table handle, so the table passed here must be the one Item reads;
// otherwise the row count would belong to another table. With three rows it reads indexes 0, 1 and
// 2.
template <class Item> std::vector<Item> ReadAll(int table) {
  std::vector<Item> items;
  const int rows = RowCount(table);
  items.reserve(static_cast<std::size_t>(rows));
  for (int index = 0; index < rows; ++index) items.push_back(Item::AtIndex(index));
  return items;
}

}  // namespace

GpuListAndroidItem::GpuListAndroidItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::GpuListAndroid, id, gpu_list_android_item::kFields)) {}

// Reads by position, not by id, so rows that share an id each give their own record. The index is
// not checked here; ReadAll keeps it below the row count.
GpuListAndroidItem GpuListAndroidItem::AtIndex(int index) {
  return GpuListAndroidItem(ReadRecordAt<DataType>(Configs::GpuListAndroid, index, gpu_list_android_item::kFields));
}

DevicesListAndroidItem::DevicesListAndroidItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::DevicesListAndroid, id, devices_list_android_item::kFields,
                                       [](const RecordRow& row, DataType& data) {
                                         using M = DevicesListAndroidIndexMapper;
                                         // The order sets the meaning of the index:
                                         // GfxConfigIDs[2] is gfxConfigID_T2. Tiers outside 0 to 3
                                         // have no entry.
                                         data.GfxConfigIDs = {row.Int(M::gfxConfigID_T0), row.Int(M::gfxConfigID_T1),
                                                              row.Int(M::gfxConfigID_T2), row.Int(M::gfxConfigID_T3)};
                                       })) {}

GfxConfigSetsAndroidItem::GfxConfigSetsAndroidItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::GfxConfigSetsAndroid, id, gfx_config_sets_android_item::kFields)) {}

GfxConfigSetsOverrideAndroidItem::GfxConfigSetsOverrideAndroidItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::GfxConfigSetsOverrideAndroid, id,
                                       gfx_config_sets_override_android_item::kFields)) {}

GfxConfigSetsOverrideAndroidItem GfxConfigSetsOverrideAndroidItem::AtIndex(int index) {
  return GfxConfigSetsOverrideAndroidItem(ReadRecordAt<DataType>(Configs::GfxConfigSetsOverrideAndroid, index,
                                                                 gfx_config_sets_override_android_item::kFields));
}

std::vector<GpuListAndroidItem> ReadGpuListAndroid() { return ReadAll<GpuListAndroidItem>(Configs::GpuListAndroid); }

std::vector<GfxConfigSetsOverrideAndroidItem> ReadGfxConfigSetsOverrideAndroid() {
  return ReadAll<GfxConfigSetsOverrideAndroidItem>(Configs::GfxConfigSetsOverrideAndroid);
}

std::optional<DevicesListAndroidItem> FindDevicesListAndroidItem(int id) {
  // Checking first lets a missing row come back as nullopt, so the constructor runs only for an id
  // the table holds.
  if (!HasRow(Configs::DevicesListAndroid, id)) return std::nullopt;
  return DevicesListAndroidItem(id);
}

std::optional<GfxConfigSetsAndroidItem> FindGfxConfigSetsAndroidItem(int id) {
  if (!HasRow(Configs::GfxConfigSetsAndroid, id)) return std::nullopt;
  return GfxConfigSetsAndroidItem(id);
}

}  // namespace ZarnGamePlay
