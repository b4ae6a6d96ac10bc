/*
 * Writes settings from Lua, then reads them back through both the script and the static C++
 * DiskManager, with the engine's persistent data path set to a temporary folder.
 */
#include "../../platform/io/TestSupport.h"
#include "BindingTest.h"
#include "platform/engine/Engine.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"

#include <memory>

using zarn::io::Json;

namespace {

struct DiskManagerBindingsTest : zarn::test::BindingTest {
  DiskManagerBindingsTest() {
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = persistent.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
  }
  zarn::io::testing::TempFolder persistent;
  // Declared after the folder, so the engine is destroyed first, while its data path still exists.
  std::unique_ptr<zarn::engine::Engine> engine;
};

}  // namespace

TEST_F(DiskManagerBindingsTest, TheSettingsStoreTakesScriptValues) {
  Run(R"(
    DiskManager.WriteTempDataToDisk("Settings", { isBgMusicOn = 1, battleTimeScale = "1.4" })
    music = DiskManager.ReadTempDataFromDisk("Settings").isBgMusicOn
    missing = DiskManager.ReadTempDataFromDisk("never written") == nil
  )");
  // Types survive the trip: 1 stays a number and "1.4" stays a string.
  EXPECT_EQ(DiskManager::ReadTempDataFromDisk("Settings"), Json::parse(R"({"battleTimeScale": "1.4", "isBgMusicOn": 1})"));
  EXPECT_EQ(Global<int>("music"), 1);
  EXPECT_TRUE(Global<bool>("missing"));
}
