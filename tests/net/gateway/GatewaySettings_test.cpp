#include "net/gateway/GatewaySettings.h"

#include "../../platform/io/TestSupport.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

using namespace zarn;

namespace {

struct GatewaySettingsTest : ::testing::Test {
  void SetUp() override { GatewaySettings::Reset(); }
  void TearDown() override { GatewaySettings::Reset(); }
  io::testing::TempFolder folder;
  engine::LogCapture log;
};

}  // namespace

TEST_F(GatewaySettingsTest, EachValueIsCheckedForItsForm) {
  struct Case {
    bool (*check)(std::string_view) noexcept;
    std::string text;
    bool good;
  } cases[] = {
      {&GatewaySettings::IsGatewayKey, "0123456789abcdef", true},
      {&GatewaySettings::IsGatewayKey, "!#$%&'()*+,-./:;", true},
      {&GatewaySettings::IsGatewayKey, "0123456789abcde", false},
      {&GatewaySettings::IsGatewayKey, "0123456789abcdefg", false},
      {&GatewaySettings::IsGatewayKey, "0123456789 abcde", true},
      {&GatewaySettings::IsGatewayKey, "0123456789\tabcde", false},
      {&GatewaySettings::IsGatewayKey, "0123456789abcd\xc3\xa9", false},
      {&GatewaySettings::IsDeveloperToken, "0123456789abcdefghijklmnopqrstuv", true},
      {&GatewaySettings::IsDeveloperToken, "0123456789ABCDEFGHIJKLMNOPQRSTUV", false},
      {&GatewaySettings::IsDeveloperToken, "0123456789abcdefghijklmnopqrstu", false},
      {&GatewaySettings::IsDeveloperToken, "0123456789abcdefghijklmnopqrst-v", false},
      {&GatewaySettings::IsAppId, "7", true},
      {&GatewaySettings::IsAppId, "a", true},
      {&GatewaySettings::IsAppId, "", false},
      {&GatewaySettings::IsAppId, "12", false},
      {&GatewaySettings::IsAppId, "-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.good) << c.text;
}

TEST_F(GatewaySettingsTest, AFileSetsTheValuesAndAWrongOneIsRefusedWithoutShowingIt) {
  EXPECT_FALSE(GatewaySettings::LoadFromFile((folder / "missing.json").string()));
  EXPECT_TRUE(GatewaySettings::GatewayKey().empty());

  io::testing::WriteText(folder / "good.json",
                         R"({"gatewayKey":"0123456789abcdef","developerToken":"0123456789abcdefghijklmnopqrstuv","appId":"3","other":1})");
  EXPECT_TRUE(GatewaySettings::LoadFromFile((folder / "good.json").string()));
  EXPECT_EQ(GatewaySettings::GatewayKey(), "0123456789abcdef");
  EXPECT_EQ(GatewaySettings::DeveloperToken(), "0123456789abcdefghijklmnopqrstuv");
  EXPECT_EQ(GatewaySettings::AppId(), "3");

  // One bad value: it is named, not shown; the others are taken.
  io::testing::WriteText(folder / "bad.json", R"({"gatewayKey":"short-secret-key","developerToken":"SECRETTOKEN","appId":7})");
  EXPECT_FALSE(GatewaySettings::LoadFromFile((folder / "bad.json").string()));
  EXPECT_EQ(GatewaySettings::GatewayKey(), "short-secret-key");
  EXPECT_EQ(GatewaySettings::DeveloperToken(), "0123456789abcdefghijklmnopqrstuv");
  EXPECT_EQ(GatewaySettings::AppId(), "3");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "developer token has the wrong form"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"appId\""));

  for (const char* text : {"not json", "[1,2]", ""}) {
    io::testing::WriteText(folder / "broken.json", text);
    EXPECT_FALSE(GatewaySettings::LoadFromFile((folder / "broken.json").string())) << text;
  }
  EXPECT_EQ(GatewaySettings::GatewayKey(), "short-secret-key");
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("SECRETTOKEN"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("short-secret-key"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("0123456789abcdef"), std::string::npos) << line.text;
  }
}
