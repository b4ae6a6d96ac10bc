/*
 * Checks the build settings and their replacement from a local JSON file. Each test starts from
 * the built-in values, may write a file under the temp folder and load it, then compares the
 * static settings and the captured log. A file that can't be used makes the load return false.
 */
#include "config/ClientBuildingConfigs.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct LocalConfig : testing::Test {
  fs::path file = fs::temp_directory_path() / ("zarn_local_config_" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of the statement, so the text is complete before a load
  // reads it.
  void Write(const std::string& text) { std::ofstream(file) << text; }
  void TearDown() override {
    fs::remove(file);
    // The settings are static: without this reset an override would leak into the next test.
    ClientBuildingConfigs::ResetToDefaults();
  }
};

}  // namespace

TEST_F(LocalConfig, DefaultsHaveTheDocumentedForms) {
  EXPECT_EQ(ClientBuildingConfigs::BuildVersion, "1");
  EXPECT_EQ(ClientBuildingConfigs::Resourceversion, 1000);
  EXPECT_EQ(ClientBuildingConfigs::GameChannel, "korea_android");
  EXPECT_EQ(ClientBuildingConfigs::CrashReportAppId().size(), 10u);
  EXPECT_EQ(ClientBuildingConfigs::CrashReportAppKey().size(), 36u);
}

TEST_F(LocalConfig, OverridesReplaceCredentialsWithoutLoggingThem) {
  zarn::engine::LogCapture log;
  Write(R"({"crashReportAppId":"0123456789","crashReportAppKey":"abcdef01-2345-6789-abcd-ef0123456789"})");
  EXPECT_TRUE(ClientBuildingConfigs::LoadLocalOverrides(file.string()));
  EXPECT_EQ(ClientBuildingConfigs::CrashReportAppId(), "0123456789");
  EXPECT_EQ(ClientBuildingConfigs::CrashReportAppKey(), "abcdef01-2345-6789-abcd-ef0123456789");
  // The key ends in the same ten digits, so this one search covers both values.
  EXPECT_FALSE(log.Contains("0123456789"));
}

TEST_F(LocalConfig, BadFilesKeepTheDefaults) {
  const std::string defaultId = ClientBuildingConfigs::CrashReportAppId();
  for (const char* text : {"not json", "[1,2]", R"({"crashReportAppId":5})",
                           R"({"crashReportAppId":"XYZ","crashReportAppKey":"k"})"}) {
    SCOPED_TRACE(text);
    zarn::engine::LogCapture log;
    Write(text);
    EXPECT_FALSE(ClientBuildingConfigs::LoadLocalOverrides(file.string()));
    EXPECT_EQ(ClientBuildingConfigs::CrashReportAppId(), defaultId);
    EXPECT_FALSE(log.Contains("XYZ"));
  }
  EXPECT_FALSE(ClientBuildingConfigs::LoadLocalOverrides((file.string() + ".missing")));
}

TEST_F(LocalConfig, AFolderInPlaceOfTheFileIsRefusedWithItsName) {
  // A folder at the path exists but can't be read as a file, unlike the missing path above.
  fs::create_directories(file);
  zarn::engine::LogCapture log;
  EXPECT_FALSE(ClientBuildingConfigs::LoadLocalOverrides(file.string()));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, file.string()));
  fs::remove(file);
}
