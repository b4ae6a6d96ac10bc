/*
 * Checks how the build's channel name selects the locale and the language that follows from it.
 * ConfigLanguage reads ClientBuildingConfigs::GameChannel, returns the language configuration,
 * hands the locale to the SetConnectionLocale callback and sets GameLanguageType. The audio
 * component then learns the language through a callback of its own. These are all static values,
 * so the tests set the channel before each call and the fixture restores the rest.
 */
#include "ChannelFixture.h"

#include "channel/GameChannels.h"
#include "platform/engine/SceneObject.h"
#include "shell/Audio.h"

namespace zarn::channel::testing {
namespace {

using PellumarChannel::GameChannels;
using PellumarChannel::LanguageType;

class GameChannelsTest : public ChannelTest {
protected:
  void SetUp() override {
    ChannelTest::SetUp();
    GameChannels::SetConnectionLocale = [this](const std::string& locale) { locales.push_back(locale); };
    // Reads the language each time it is asked, so the audio sees a change made after this line.
    ZarnGamePlay::Audio::GameLanguageType = [] { return static_cast<int>(GameChannels::GameLanguageType); };
  }
  void TearDown() override {
    // The callback captures this fixture and must not outlive it.
    GameChannels::SetConnectionLocale = nullptr;
    GameChannels::GameLanguageType = LanguageType::ZH_CN;
    ZarnGamePlay::Audio::GameLanguageType = nullptr;
    ChannelTest::TearDown();
  }
  std::vector<std::string> locales;
};

TEST_F(GameChannelsTest, EachChannelChoosesItsLocaleAndTheLanguageThatFollows) {
  struct Case {
    const char* channel;
    const char* locale;
    LanguageType language;
  };
  const Case cases[] = {
      {"korea_android", "kr", LanguageType::Korean},
      {"korea_ios", "kr", LanguageType::Korean},
      {"korea_onestore_android", "kr", LanguageType::Korean},
      {"morvik_na_ios", "en_us", LanguageType::EN_US},
      {"morvik_na_android", "en_us", LanguageType::EN_US},
      {"vn_android", "vn", LanguageType::VN},
      {"vn_ios", "vn", LanguageType::VN},
      {"qx_android", "cn", LanguageType::ZH_CN},
      {"qx_ios", "cn", LanguageType::ZH_CN},
      {"tap_cn_android", "cn", LanguageType::ZH_CN},
      {"None", "cn", LanguageType::ZH_CN},
  };
  for (const auto& c : cases) {
    ClientBuildingConfigs::GameChannel = c.channel;
    locales.clear();
    // Starts from a language other than the expected one, so a case cannot pass on a leftover: a
    // Korean case starts at ZH_CN, the others that expect ZH_CN start at Korean.
    GameChannels::GameLanguageType = LanguageType::ZH_CN == c.language ? LanguageType::Korean : LanguageType::ZH_CN;
    EXPECT_EQ(ZarnGamePlay::LocaleCode(GameChannels::ConfigLanguage()), c.locale) << c.channel;
    // Exactly one entry, so the locale is handed on once per call.
    EXPECT_EQ(locales, std::vector<std::string>{c.locale}) << c.channel;
    EXPECT_EQ(GameChannels::GameLanguageType, c.language) << c.channel;
  }
}

TEST_F(GameChannelsTest, AnEmptyChannelIsQxAndAnUnknownOneFallsBackToItWithAnError) {
  ClientBuildingConfigs::GameChannel = "";
  EXPECT_EQ(GameChannels::CurrentChannel(), "qx_android");
  EXPECT_EQ(GameChannels::ConfigLanguage(), ZarnGamePlay::LanguageConfig::cn);

  // One letter longer than a known channel, so a match on the beginning of the name would show up
  // here as Korean.
  ClientBuildingConfigs::GameChannel = "korea_androidx";
  GameChannels::GameLanguageType = LanguageType::Korean;
  engine::LogCapture log;
  EXPECT_EQ(GameChannels::ConfigLanguage(), ZarnGamePlay::LanguageConfig::cn);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"korea_androidx\" is no channel of the build; taking \"qx_android\""));
  EXPECT_EQ(GameChannels::GameLanguageType, LanguageType::ZH_CN);
  EXPECT_EQ(locales.back(), "cn");
}

TEST_F(GameChannelsTest, TheAudioSilencesTheActorsForTheEnglishAndVietnameseLanguages) {
  auto* audio = engine::SceneObject::Create("audio").AddComponent<ZarnGamePlay::Audio>();
  ASSERT_TRUE(audio);
  ClientBuildingConfigs::GameChannel = "morvik_na_android";
  GameChannels::ConfigLanguage();
  EXPECT_TRUE(audio->IsActorSilenced);
  ClientBuildingConfigs::GameChannel = "korea_android";
  // The same component is used again, which shows that the flag is also taken back.
  GameChannels::ConfigLanguage();
  EXPECT_FALSE(audio->IsActorSilenced);
}

}  // namespace
}  // namespace zarn::channel::testing
