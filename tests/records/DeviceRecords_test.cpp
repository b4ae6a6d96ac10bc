// The device tables of the graphics configuration: the GPU list and the
// corrections in table order, the ratings and configuration blocks by id.
#include "records/device/DeviceRecords.h"

#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/RecordRow.h"

#include "config/Configs.h"

#include <gtest/gtest.h>

namespace records_test {
namespace {

using namespace ZarnGamePlay;

class DeviceRecordsTest : public RecordTables {};

TEST_F(DeviceRecordsTest, ListsAreReadInTableOrderAndBlocksByTheirFirstRowOfAnId) {
  // Id 9 stands before id 3 so that a list sorted by id would be told apart from one in table
  // order. The configuration table repeats id 5 with another width to show which row a search
  // returns.
  LoadTables({{"gpu_list_android", Json::array({Json{{"id", 9}, {"gpuName", "Mali"}, {"score1", 30000}},
                                                Json{{"id", 3}, {"gpuName", "Adreno"}, {"op", 1}, {"apiType", 11}}})},
              {"devices_list_android", Json::array({Json{{"id", 1013014}, {"gfxConfigID_T0", 5}, {"gfxConfigID_T3", -1},
                                                          {"recommendedTier", 2}}})},
              {"gfx_config_sets_android", Json::array({Json{{"id", 5}, {"mainRTWidth", 1280}, {"softTransparentObj", 1}},
                                                       Json{{"id", 5}, {"mainRTWidth", 640}}})}});
  const auto gpus = ReadGpuListAndroid();
  // Stops the test before the elements are indexed.
  ASSERT_EQ(gpus.size(), 2u);
  EXPECT_EQ(gpus[0]->ItemID, 9);
  EXPECT_EQ(gpus[0]->GpuName, "Mali");
  EXPECT_EQ(gpus[0]->Score1, 30000);
  EXPECT_EQ(gpus[1]->GpuName, "Adreno");
  EXPECT_EQ(gpus[1]->Op, 1);
  EXPECT_EQ(gpus[1]->ApiType, 11);
  const auto rating = FindDevicesListAndroidItem(1013014);
  ASSERT_TRUE(rating);
  // The four numbered cells become one list in which the position is the number: T1 and T2 are
  // absent and read as 0, while the stored -1 of T3 is kept.
  EXPECT_EQ((*rating)->GfxConfigIDs, (std::vector<int>{5, 0, 0, -1}));
  EXPECT_EQ((*rating)->RecommendedTier, 2);
  // An id without a row gives an empty result here, where the getters of the cache throw
  // RecordNotFound.
  EXPECT_FALSE(FindDevicesListAndroidItem(1013015));
  const auto block = FindGfxConfigSetsAndroidItem(5);
  ASSERT_TRUE(block);
  EXPECT_EQ((*block)->MainRTWidth, 1280);  // the first row of the id
  // The second row of id 5 lacks this cell, so a 1 also shows that the block was read from the
  // first.
  EXPECT_EQ((*block)->SoftTransparentObj, 1);
  EXPECT_TRUE(ReadGfxConfigSetsOverrideAndroid().empty());  // not loaded
}

TEST_F(DeviceRecordsTest, ARowOutsideTheTableIsRefused) {
  LoadTables({{"gpu_list_android", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}});
  // The name carries the position in the table and not the id; the row at index 1 is the one with
  // id 2.
  EXPECT_EQ(RecordRow::AtIndex(Configs::GpuListAndroid, 1).Name(), "gpu_list_android row 1");
  // These are the nearest indexes on either side of the valid 0 and 1.
  for (int index : {-1, 2}) EXPECT_THROW((void)RecordRow::AtIndex(Configs::GpuListAndroid, index), TableOutOfRange) << index;
}

}  // namespace
}  // namespace records_test
