// The asset-map merge on its background thread while the main thread runs
// frames and loads: built with ThreadSanitizer, it must finish without a report.
#include "../AssetFixture.h"

#include "shell/ABExtractItemBuilder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace zarn::test {
namespace {

using AssetBundleManagement::ABExtractItemBuilder;
using AssetBundleManagement::AssetMapper;

TEST_F(AssetFixture, MergeRunsBesideTheMainThreadsFrames) {
  Shipped("hero", {"a.txt"});
  engine::testing::WriteBundle(ShippedFolder() / "assetbundlemanifest",
                               {{"assetbundlemanifest", R"({"bundles": {"hero": []}})"}});
  AssetMapper main, extra;
  // 20000 entries here; the second map replaces items 0 to 3 and adds one new path, so the merged
  // map must hold 20001.
  for (int i = 0; i < 20000; ++i) main[fmt::format("Assets/ABOriginalResources/item/{}.prefab", i)] = "items";
  for (int i = 0; i < 4; ++i) extra[fmt::format("Assets/ABOriginalResources/item/{}.prefab", i)] = "patched";
  extra["Assets/ABOriginalResources/hero/a.txt"] = "hero";
  std::filesystem::create_directories(PlatformFolder() / "maps");
  ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(main, (PlatformFolder() / "main_map").string()));
  ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(extra, (PlatformFolder() / "maps/patch").string()));

  for (int round = 0; round < 3; ++round) {
    // Plain bools without a lock: the callback has to run on this thread, during Frames, or the
    // loop's reads would themselves be a data race.
    bool done = false, ok = false;
    AssetLoader::Initialize([&](bool success) { done = true, ok = success; });
    // Bounds the wait, so a merge that never reports fails the assertion below instead of hanging
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      Frames(1);  // the main thread keeps running frames and the loader's routines
      // Requests a path that is in neither map, so the loader is in use on this thread while the
      // merge may still be running.
      loader->LoadResourcesAsync("none/thing.txt", nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done && ok) << "round " << round;
    // The same size is expected in all three rounds, so initializing again must not pile up or
    // lose entries.
    EXPECT_EQ(AssetLoader::BundleAssetMapper.size(), 20001u);
    // Item 3 is in both maps, and the entry from the maps folder wins over the one in main_map.
    EXPECT_EQ(AssetLoader::BundleAssetMapper["Assets/ABOriginalResources/item/3.prefab"], "patched");
    // Only the second map names this file, so the load works through a merged entry.
    EXPECT_TRUE(AssetLoader::LoadAsset("hero/a.txt"));
  }
}

}  // namespace
}  // namespace zarn::test
