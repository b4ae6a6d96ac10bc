// The running client's main city: the theme the scripts' settings stored in
// the temporary data file, and a formation hero the player does not have.
#include "startup/MainCityConnection.h"

#include "platform/engine/Engine.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the engine's persistent data path at a fresh temporary folder, writes one "Settings"
// document after another through DiskManager and reads the theme back from the same services
// object. Only a whole number under "sceneState" counts: 2 and 3 come back, while "2", 2.5 and an
// array give nothing. The inner block ends the engine before its folder is removed.
TEST(MainCityConnection, TheStoredThemeIsTheSettingsWholeNumberSceneState) {
  std::string pattern = (fs::temp_directory_path() / "zarn-city-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
  const fs::path persistent = mkdtemp(pattern.data());
  zarn::engine::EngineConfig config;
  config.application.persistentDataPath = persistent.string();
  {
    zarn::engine::Engine engine(config);
    ZarnDaemon::ClientMainCityServices city;
    EXPECT_EQ(city.StoredSceneTheme(), std::nullopt) << "no file";
    struct Case {
      const char* settings;
      std::optional<int> theme;
    } cases[] = {
        {R"({"isBgMusicOn": 1})", std::nullopt},
        {R"({"sceneState": "2"})", std::nullopt},
        {R"({"sceneState": 2.5})", std::nullopt},
        {R"([2])", std::nullopt},
        {R"({"sceneState": 2, "isSoundOn": 0})", 2},
        {R"({"sceneState": 3})", 3},
    };
    for (const Case& c : cases) {
      ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", zarn::io::Json::parse(c.settings)));
      EXPECT_EQ(city.StoredSceneTheme(), c.theme) << c.settings;
    }
    EXPECT_EQ(city.HeroOf(4242), std::nullopt);
  }
  // With an error code, a failed removal does not throw out of the test.
  std::error_code ec;
  fs::remove_all(persistent, ec);
}

}  // namespace
