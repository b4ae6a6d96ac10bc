#include "config/AssetLoaderTextAssets.h"

#include "../shell/AssetFixture.h"
#include "config/JsonLoader.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

namespace zarn::test {
namespace {

class AssetLoaderTextAssetsTest : public AssetFixture {};

TEST_F(AssetLoaderTextAssetsTest, BundleTablesComeThroughTheAssetLoader) {
  engine::testing::WriteBundle(ShippedFolder() / "config", {{"assets/aboriginalresources/config/audio", R"([["id", "path"], [7, "a.wav"]])"}});
  Manifest({{"config", nlohmann::json::array()}});
  AssetLoader::BundleAssetMapper["Assets/ABOriginalResources/Config/audio"] = "config";

  auto source = std::make_shared<AssetLoaderTextAssets>();
  EXPECT_EQ(source->LoadTextAsset("Config/audio"), R"([["id", "path"], [7, "a.wav"]])");
  engine::LogCapture log;
  EXPECT_EQ(source->LoadTextAsset("Config/skill_resource_table"), std::nullopt);

  JsonLoader loader([] { return std::string("/nonexistent"); }, source);
  const auto* table = loader.GetConfigByName("audio");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ((*table)[1][1], "a.wav");
  EXPECT_EQ(loader.GetConfigByName("skill_resource_table"), nullptr);
}

}  // namespace
}  // namespace zarn::test
