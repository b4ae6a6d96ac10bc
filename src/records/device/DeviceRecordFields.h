/*
 * Maps the columns of the Android graphics tables to record properties, with one namespace for
 * each record so that D, M and kFields can repeat. The tuples hold pointers to mapper members and
 * data members, not values, so they can be constexpr. DeviceRecords.cpp passes the same tuple
 * whether it reads a row by id or by position, which keeps both ways of building a record
 * identical.
 */
#pragma once
// The field tables of the device graphics records: every property in the
// record's order with its source.
#include "records/FieldTable.h"
#include "records/device/DeviceRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace gpu_list_android_item {
using D = GpuListAndroidItemData;
using M = GpuListAndroidIndexMapper;
// Each model keyword is followed by its match mode, and Op stands between the two pairs because it
// tells how their results combine. The record only carries these values; it runs no test itself.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("GpuName", &D::GpuName, &M::gpuName),
    Cell("ModelKeyword1", &D::ModelKeyword1, &M::modelKeyword1),
    Cell("MatchMode1", &D::MatchMode1, &M::matchMode1),
    Cell("Op", &D::Op, &M::op),
    Cell("ModelKeyword2", &D::ModelKeyword2, &M::modelKeyword2),
    Cell("MatchMode2", &D::MatchMode2, &M::matchMode2),
    Cell("ApiType", &D::ApiType, &M::apiType),
    Cell("Score1", &D::Score1, &M::score1),
};
}  // namespace gpu_list_android_item

namespace devices_list_android_item {
using D = DevicesListAndroidItemData;
using M = DevicesListAndroidIndexMapper;
// GfxConfigIDs gathers four columns, while a Cell names one, so the constructor's callback fills
// it and this entry gives its name and place among the properties.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Derived("GfxConfigIDs", &D::GfxConfigIDs),
    Cell("RecommendedTier", &D::RecommendedTier, &M::recommendedTier),
};
}  // namespace devices_list_android_item

namespace gfx_config_sets_android_item {
using D = GfxConfigSetsAndroidItemData;
using M = GfxConfigSetsAndroidIndexMapper;
// The members are all int, so an entry that pairs a member with the wrong column can still
// compile; keep name, member and column in step.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("MainRTWidth", &D::MainRTWidth, &M::mainRTWidth),
    Cell("MainCamCullingMask", &D::MainCamCullingMask, &M::mainCamCullingMask),
    Cell("HdrBloomIteration", &D::HdrBloomIteration, &M::hdrBloomIteration),
    Cell("PlanarShadow", &D::PlanarShadow, &M::planarShadow),
    Cell("ShadingTier", &D::ShadingTier, &M::shadingTier),
    Cell("HdrRendering", &D::HdrRendering, &M::hdrRendering),
    Cell("PlanarReflection", &D::PlanarReflection, &M::planarReflection),
    Cell("SoftTransparentObj", &D::SoftTransparentObj, &M::softTransparentObj),
};
}  // namespace gfx_config_sets_android_item

namespace gfx_config_sets_override_android_item {
using D = GfxConfigSetsOverrideAndroidItemData;
using M = GfxConfigSetsOverrideAndroidIndexMapper;
// Three pairs of text and match mode come first, then the same eight settings as in
// gfx_config_sets_android_item, in the same order. A new setting that corrections should also
// cover needs an entry in both tuples.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("GpuName", &D::GpuName, &M::gpuName),
    Cell("GpuNameMatchMode", &D::GpuNameMatchMode, &M::gpuNameMatchMode),
    Cell("DeviceModel", &D::DeviceModel, &M::deviceModel),
    Cell("DeviceModelMatchMode", &D::DeviceModelMatchMode, &M::deviceModelMatchMode),
    Cell("SystemVersion", &D::SystemVersion, &M::systemVersion),
    Cell("SystemVersionMatchMode", &D::SystemVersionMatchMode, &M::systemVersionMatchMode),
    Cell("MainRTWidth", &D::MainRTWidth, &M::mainRTWidth),
    Cell("MainCamCullingMask", &D::MainCamCullingMask, &M::mainCamCullingMask),
    Cell("HdrBloomIteration", &D::HdrBloomIteration, &M::hdrBloomIteration),
    Cell("PlanarShadow", &D::PlanarShadow, &M::planarShadow),
    Cell("ShadingTier", &D::ShadingTier, &M::shadingTier),
    Cell("HdrRendering", &D::HdrRendering, &M::hdrRendering),
    Cell("PlanarReflection", &D::PlanarReflection, &M::planarReflection),
    Cell("SoftTransparentObj", &D::SoftTransparentObj, &M::softTransparentObj),
};
}  // namespace gfx_config_sets_override_android_item

}  // namespace ZarnGamePlay
