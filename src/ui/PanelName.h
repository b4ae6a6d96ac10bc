#pragma once
// The template panels the panel manager opens by enumeration; a value's name
// is also the panel's name in the panel table.
#include <optional>
#include <string_view>

namespace ZarnGameUI {

enum class PanelName : int {
  LevelMap = 0,
  LoadingScenePanel = 1,
  CameraControlUI = 2,
  BattleMainUI = 3,
  DialogUI = 4,
  BlackScreenUI = 5,
  LoginUI = 6,
  PlotSelectorUI = 7,
  MatchingBattlePanel = 8,
  CountDownPanel = 9,
  ConnectionTips = 10,
  UpdatePanel = 11,
  ConfirmCancelPanel = 12,
  StoryPanel = 13,
  VersionCheckPanel = 14,
  StopServicesPanel = 15,
  DownloadConfigPanel = 16,
  CheckUpdatePanel = 17,
};

inline constexpr std::string_view kPanelNames[] = {
    "LevelMap",           "LoadingScenePanel", "CameraControlUI",   "BattleMainUI",      "DialogUI",
    "BlackScreenUI",      "LoginUI",           "PlotSelectorUI",    "MatchingBattlePanel", "CountDownPanel",
    "ConnectionTips",     "UpdatePanel",       "ConfirmCancelPanel", "StoryPanel",        "VersionCheckPanel",
    "StopServicesPanel",  "DownloadConfigPanel", "CheckUpdatePanel"};

// The value's name; empty for a number outside the enumeration.
[[nodiscard]] constexpr std::string_view NameOf(PanelName name) noexcept {
  const auto i = static_cast<int>(name);
  return i >= 0 && i < static_cast<int>(std::size(kPanelNames)) ? kPanelNames[i] : std::string_view{};
}

}  // namespace ZarnGameUI
