/*
 * Checks how the client reads its two settings files. Each test writes a small JSON text into a
 * temporary folder, hands the path to LoadLocalSettings or LoadGatewaySettings, and looks at the
 * returned flag, the error text and the captured log. Accepted values land in holders shared by
 * the whole process (GatewaySettings, HostBindLua, AddonManager), so whatever a test sets there
 * has to be put back before the next one runs.
 */
#include "apps/client/SettingsFiles.h"

#include "../../platform/io/TestSupport.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Log.h"
#include "ui/HostBindLua.h"
#include "update/AddonManager.h"

#include <gtest/gtest.h>

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using namespace zarn::io::testing;

namespace {

struct SettingsFilesTest : ::testing::Test {
  TempFolder folder;
  LogCapture log;
  std::string error;
  // Resets the gateway holder only; a test that fills one of the other two puts it back itself.
  void TearDown() override { GatewaySettings::Reset(); }
  std::string Write(const std::string& name, const std::string& text) {
    WriteText(folder / name, text);
    return (folder / name).string();
  }
};

}  // namespace

// Neither file is written here, so both paths lead to nothing; only the gateway loader turns that
// into false and an error text.
TEST_F(SettingsFilesTest, AMissingLocalFileIsNoErrorButAMissingGatewayFileIs) {
  EXPECT_TRUE(zarn::client::LoadLocalSettings((folder / "config.local.json").string(), error));
  EXPECT_FALSE(zarn::client::LoadGatewaySettings((folder / "g.json").string(), error));
  EXPECT_NE(error.find("g.json\" does not exist"), std::string::npos) << error;
}

// A folder, an unreadable file or a text that is no JSON object ends with the
// file's name; none of them aborts.
TEST_F(SettingsFilesTest, AFileThatCannotBeReadIsAnErrorNamingIt) {
  // The folder takes the file's name, so the path exists and the leniency towards a missing local
  // file does not cover it.
  std::filesystem::create_directories(folder / "config.local.json");
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {(folder / "config.local.json").string(), "config.local.json\" is a folder, not a file"},
      {Write("list.json", "[1]"), "list.json\" is not a JSON object"},
      {Write("cut.json", "{\"gatewayKey\":"), "cut.json\" is not a JSON object"},
  };
  for (const auto& c : cases) {
    // Cleared so that the text searched below comes from this case's load and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(zarn::client::LoadLocalSettings(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(SettingsFilesTest, UnknownKeysAreWarnedAboutAndTheRestIsTaken) {
  // "gatewaykey" differs from a real key in letter case only and "developerTokn" by one missing
  // letter, so both get a suggestion; "colour" resembles none and gets the list of keys instead.
  const auto path = Write("g.json", R"({"gatewaykey":"x","developerTokn":"y","colour":1,"gatewayKey":"0123456789abcdef"})");
  ASSERT_TRUE(zarn::client::LoadGatewaySettings(path, error)) << error;
  EXPECT_EQ(GatewaySettings::GatewayKey(), "0123456789abcdef");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key \"gatewaykey\" is ignored; did you mean \"gatewayKey\"?"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key \"developerTokn\" is ignored; did you mean \"developerToken\"?"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key \"colour\" is ignored (the keys are \"gatewayKey\""));
  // The crash-report keys belong to config.local.json only.
  log.Clear();
  const auto local = Write("config.local.json", R"({"crashReportAppId":"a","appId":"z"})");
  ASSERT_TRUE(zarn::client::LoadLocalSettings(local, error)) << error;
  // Holds only because the log was cleared after the gateway file's load, which left warnings with
  // these same words.
  EXPECT_FALSE(log.Contains("unknown key"));
}

TEST_F(SettingsFilesTest, AValueOfTheWrongFormInTheGatewayFileIsAnError) {
  // Five characters, where the key accepted in the test above has sixteen. Unlike an unknown key,
  // which costs a warning, this makes the whole load fail.
  const auto path = Write("g.json", R"({"gatewayKey":"short"})");
  EXPECT_FALSE(zarn::client::LoadGatewaySettings(path, error));
  EXPECT_NE(error.find("g.json\" holds a value of the wrong form"), std::string::npos) << error;
}

// The script cipher's settings come from config.local.json, without a warning.
TEST_F(SettingsFilesTest, TheLocalFileSetsTheScriptCipher) {
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  const auto path = Write("config.local.json", R"({"scriptPassPhrase": "LocalPhrase1", "scriptSalt": "LocalSlt",
                                                  "scriptVector": "LocalVector00016"})");
  ASSERT_TRUE(zarn::client::LoadLocalSettings(path, error)) << error;
  EXPECT_EQ(host.CipherSettings(), (ZarnGameUI::ScriptCipherSettings{"LocalPhrase1", "LocalSlt", "LocalVector00016"}));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "unknown key"));
  // The cipher settings sit in the shared instance; the reset keeps them out of later tests.
  ZarnGameUI::HostBindLua::ResetInstance();
}

// The add-on archive's address is a setting of config.local.json; a value that
// is no text stops the client with the file's name and keeps the earlier one.
TEST_F(SettingsFilesTest, TheLocalFileSetsTheAddonArchiveAddress) {
  auto& addon = ZarnDaemon::AddonManager::GetInstance();
  const auto path = Write("config.local.json", R"({"addonArchiveUrl": "https://cdn.example/addon/addon.jpg"})");
  ASSERT_TRUE(zarn::client::LoadLocalSettings(path, error)) << error;
  EXPECT_EQ(addon.ArchiveUrl(), "https://cdn.example/addon/addon.jpg");
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "unknown key"));
  const auto wrong = Write("config.local.json", R"({"addonArchiveUrl": 7})");
  EXPECT_FALSE(zarn::client::LoadLocalSettings(wrong, error));
  EXPECT_NE(error.find("config.local.json\": \"addonArchiveUrl\" is not a text"), std::string::npos) << error;
  EXPECT_EQ(addon.ArchiveUrl(), "https://cdn.example/addon/addon.jpg");
  // Empties the shared manager's address again, since TearDown does not touch it.
  addon.SetArchiveUrl({});
}
