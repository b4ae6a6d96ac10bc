#pragma once
// The channel layer's vocabulary: the sign-in modes, the build channels by
// name, the locales and the custom events the game reports to the channel.
// The game language is the shell's (ZarnAux::LanguageType), which the audio
// and the shared helpers read too.
#include "shell/CtrlUtilitiesServices.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace PellumarChannel {

enum class SDKLoginMode { Pellumar = 0, SDK_COMMON = 1, SDK_KR = 2 };

enum class Channels {
  None = 0,
  qx_ios = 1,
  qx_android = 2,
  morvik_na_ios = 3,
  morvik_na_android = 4,
  tap_cn_android = 5,
  vn_android = 6,
  vn_ios = 7,
  korea_android = 8,
  korea_ios = 9,
  korea_onestore_android = 10,
};

using LanguageType = ZarnAux::LanguageType;

enum class CustomEventCode {
  CreateRole = 1,
  FinishTutorial = 2,
  CreateGuild = 3,
  Retention_2 = 4,
  Retention_7 = 5,
  Retention_7_Level = 6,
  FriendsCount = 7,
  Loyalty_1 = 8,
  Loyalty_2 = 9,
  Loyalty_3 = 10,
  FirstLoginType = 11,
  LevelUpType = 12,
  Registration = 15,
  Login = 16,
};

inline constexpr std::pair<std::string_view, SDKLoginMode> kSDKLoginModeNames[] = {
    {"Pellumar", SDKLoginMode::Pellumar}, {"SDK_COMMON", SDKLoginMode::SDK_COMMON}, {"SDK_KR", SDKLoginMode::SDK_KR}};

inline constexpr std::pair<std::string_view, Channels> kChannelNames[] = {
    {"None", Channels::None},
    {"qx_ios", Channels::qx_ios},
    {"qx_android", Channels::qx_android},
    {"morvik_na_ios", Channels::morvik_na_ios},
    {"morvik_na_android", Channels::morvik_na_android},
    {"tap_cn_android", Channels::tap_cn_android},
    {"vn_android", Channels::vn_android},
    {"vn_ios", Channels::vn_ios},
    {"korea_android", Channels::korea_android},
    {"korea_ios", Channels::korea_ios},
    {"korea_onestore_android", Channels::korea_onestore_android},
};

inline constexpr std::pair<std::string_view, LanguageType> kLanguageTypeNames[] = {
    {"ZH_CN", LanguageType::ZH_CN}, {"EN_US", LanguageType::EN_US}, {"VN", LanguageType::VN}, {"Korean", LanguageType::Korean}};

inline constexpr std::pair<std::string_view, CustomEventCode> kCustomEventCodeNames[] = {
    {"CreateRole", CustomEventCode::CreateRole},
    {"FinishTutorial", CustomEventCode::FinishTutorial},
    {"CreateGuild", CustomEventCode::CreateGuild},
    {"Retention_2", CustomEventCode::Retention_2},
    {"Retention_7", CustomEventCode::Retention_7},
    {"Retention_7_Level", CustomEventCode::Retention_7_Level},
    {"FriendsCount", CustomEventCode::FriendsCount},
    {"Loyalty_1", CustomEventCode::Loyalty_1},
    {"Loyalty_2", CustomEventCode::Loyalty_2},
    {"Loyalty_3", CustomEventCode::Loyalty_3},
    {"FirstLoginType", CustomEventCode::FirstLoginType},
    {"LevelUpType", CustomEventCode::LevelUpType},
    {"Registration", CustomEventCode::Registration},
    {"Login", CustomEventCode::Login},
};

// The member of that name; nothing for another text.
[[nodiscard]] std::optional<Channels> ParseChannel(std::string_view name) noexcept;
[[nodiscard]] std::string_view ChannelName(Channels channel) noexcept;
// The member of that number; nothing for another number.
[[nodiscard]] std::optional<CustomEventCode> CustomEventCodeOf(int code) noexcept;

}  // namespace PellumarChannel

namespace ZarnGamePlay {

// The locales; a member's name is its locale code.
enum class LanguageConfig { cn = 0, cn_tap = 1, en_us = 2, vn = 3, kr = 4 };

inline constexpr std::pair<std::string_view, LanguageConfig> kLanguageConfigNames[] = {
    {"cn", LanguageConfig::cn}, {"cn_tap", LanguageConfig::cn_tap}, {"en_us", LanguageConfig::en_us},
    {"vn", LanguageConfig::vn}, {"kr", LanguageConfig::kr}};

[[nodiscard]] std::string_view LocaleCode(LanguageConfig locale) noexcept;

}  // namespace ZarnGamePlay
