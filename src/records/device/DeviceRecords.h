#pragma once
// The device tables of the graphics configuration: the known GPUs with their
// performance score ("gpu_list_android"), the configuration ids and the
// recommended quality tier of each performance rating ("devices_list_android"),
// the configuration blocks ("gfx_config_sets_android") and the corrections for
// particular devices ("gfx_config_sets_override_android"). The GPU list and
// the corrections are read in table order, the other two by id. Values are
// taken as the tables hold them; their meaning is the render pipeline's.
#include "records/ValueRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "gpu_list_android"
struct GpuListAndroidItemData {
  int ItemID = 0;
  std::string GpuName;  // text the GPU's name must contain
  std::string ModelKeyword1;
  int MatchMode1 = 0;
  int Op = 0;  // 1: both model tests must pass
  std::string ModelKeyword2;
  int MatchMode2 = 0;
  int ApiType = 0;  // the engine's number of the graphics interface
  int Score1 = 0;
};
class GpuListAndroidItem : public ValueRecord<GpuListAndroidItemData> {
public:
  GpuListAndroidItem() = default;
  explicit GpuListAndroidItem(int id);
  [[nodiscard]] static GpuListAndroidItem AtIndex(int index);

private:
  using ValueRecord::ValueRecord;
};

// table "devices_list_android"
struct DevicesListAndroidItemData {
  int ItemID = 0;  // the rating id
  std::vector<int> GfxConfigIDs;  // gfxConfigID_T0 to gfxConfigID_T3, by tier
  int RecommendedTier = 0;
};
class DevicesListAndroidItem : public ValueRecord<DevicesListAndroidItemData> {
public:
  DevicesListAndroidItem() = default;
  explicit DevicesListAndroidItem(int id);
};

// table "gfx_config_sets_android"
struct GfxConfigSetsAndroidItemData {
  int ItemID = 0;
  int MainRTWidth = 0;
  int MainCamCullingMask = 0;
  int HdrBloomIteration = 0;
  int PlanarShadow = 0;
  int ShadingTier = 0;
  int HdrRendering = 0;  // the three switches: 1 is on
  int PlanarReflection = 0;
  int SoftTransparentObj = 0;
};
class GfxConfigSetsAndroidItem : public ValueRecord<GfxConfigSetsAndroidItemData> {
public:
  GfxConfigSetsAndroidItem() = default;
  explicit GfxConfigSetsAndroidItem(int id);
};

// table "gfx_config_sets_override_android"; a negative value column changes
// nothing.
struct GfxConfigSetsOverrideAndroidItemData {
  int ItemID = 0;
  std::string GpuName;
  int GpuNameMatchMode = 0;
  std::string DeviceModel;
  int DeviceModelMatchMode = 0;
  std::string SystemVersion;
  int SystemVersionMatchMode = 0;
  int MainRTWidth = 0;
  int MainCamCullingMask = 0;
  int HdrBloomIteration = 0;
  int PlanarShadow = 0;
  int ShadingTier = 0;
  int HdrRendering = 0;
  int PlanarReflection = 0;
  int SoftTransparentObj = 0;
};
class GfxConfigSetsOverrideAndroidItem : public ValueRecord<GfxConfigSetsOverrideAndroidItemData> {
public:
  GfxConfigSetsOverrideAndroidItem() = default;
  explicit GfxConfigSetsOverrideAndroidItem(int id);
  [[nodiscard]] static GfxConfigSetsOverrideAndroidItem AtIndex(int index);

private:
  using ValueRecord::ValueRecord;
};

// Every row of the table, in table order; none when the table is not loaded.
// A row that cannot be read throws the table error (RecordErrors.h).
[[nodiscard]] std::vector<GpuListAndroidItem> ReadGpuListAndroid();
[[nodiscard]] std::vector<GfxConfigSetsOverrideAndroidItem> ReadGfxConfigSetsOverrideAndroid();
// The record of the table's first row with the id; none when the table is not
// loaded or holds no such row.
[[nodiscard]] std::optional<DevicesListAndroidItem> FindDevicesListAndroidItem(int id);
[[nodiscard]] std::optional<GfxConfigSetsAndroidItem> FindGfxConfigSetsAndroidItem(int id);

}  // namespace ZarnGamePlay
