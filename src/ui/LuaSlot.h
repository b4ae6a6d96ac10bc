#pragma once
// The script functions the client calls often, each looked up once and kept
// in a slot of the Lua host: the slot's name (as the scripts see it on the
// host) and the global function it holds. The entrance slots are cached after
// "LuaEntrance" has run; the guide slots after "CSGuideAssistant" is
// required, and again after every reload of the scripts.
#include <array>
#include <cstddef>
#include <string_view>

namespace ZarnGameUI {

enum class LuaSlot : int {
  ShowPanelFunc,
  OnClosePanelFunc,
  OnClosePanelByDeviceFunc,
  UnloadPanelFunc,
  DistributeCSEventsFunc,
  DistributeIGBEventsFunc,
  InitGuideFunc,
  OnLevelWasLoadedFunc,
  IsInGuideFunc,
  IsInConstraintGuideFunc,
  IsInFirstBattleGuideFunc,
  StartFirstBattleGuideFunc,
  IntoFirstBattleGuideModeFunc,
  CheckEndBattleGuideFunc,
  CloseGuidePanelFunc,
  AddSubGuideStepFunc,
  TriggerGuideBySkillFunc,
  TriggerPointAvatarGuideFunc,
  TeacherBattleToGuideModeFunc,
  TeacherRefreshTaskValue,
  TeachPlayAgain,
  HideHeader,
  LocalNotificationInit,
  InitLocalSettings,
  RegisterListenerForLua,
  ExcutePomeloListenerCallbackFunc,
};

inline constexpr std::size_t kLuaSlotCount = 26;

struct LuaSlotInfo {
  LuaSlot slot;
  std::string_view name;      // the slot's field name
  std::string_view function;  // the script function it caches
};

// In slot order.
inline constexpr std::array<LuaSlotInfo, kLuaSlotCount> kLuaSlots{{
    {LuaSlot::ShowPanelFunc, "ShowPanelFunc", "ShowPanelByName"},
    {LuaSlot::OnClosePanelFunc, "OnClosePanelFunc", "OnClosePanelByName"},
    {LuaSlot::OnClosePanelByDeviceFunc, "OnClosePanelByDeviceFunc", "OnClosePanelByDevice"},
    {LuaSlot::UnloadPanelFunc, "UnloadPanelFunc", "UnloadPanelByName"},
    {LuaSlot::DistributeCSEventsFunc, "DistributeCSEventsFunc", "DistributeCSEvents"},
    {LuaSlot::DistributeIGBEventsFunc, "DistributeIGBEventsFunc", "DistributeIGBEvents"},
    {LuaSlot::InitGuideFunc, "InitGuideFunc", "InitGuide"},
    {LuaSlot::OnLevelWasLoadedFunc, "OnLevelWasLoadedFunc", "OnLevelWasLoaded"},
    {LuaSlot::IsInGuideFunc, "IsInGuideFunc", "IsInGuide"},
    {LuaSlot::IsInConstraintGuideFunc, "IsInConstraintGuideFunc", "IsInConstraintGuide"},
    {LuaSlot::IsInFirstBattleGuideFunc, "IsInFirstBattleGuideFunc", "IsInFirstBattleGuide"},
    {LuaSlot::StartFirstBattleGuideFunc, "StartFirstBattleGuideFunc", "StartFirstBattleGuide"},
    {LuaSlot::IntoFirstBattleGuideModeFunc, "IntoFirstBattleGuideModeFunc", "IntoFirstBattleGuideMode"},
    {LuaSlot::CheckEndBattleGuideFunc, "CheckEndBattleGuideFunc", "CheckEndBattleGuide"},
    {LuaSlot::CloseGuidePanelFunc, "CloseGuidePanelFunc", "CloseGuidePanel"},
    {LuaSlot::AddSubGuideStepFunc, "AddSubGuideStepFunc", "AddSubGuideStep"},
    {LuaSlot::TriggerGuideBySkillFunc, "TriggerGuideBySkillFunc", "TriggerGuideBySkill"},
    {LuaSlot::TriggerPointAvatarGuideFunc, "TriggerPointAvatarGuideFunc", "TriggerPointAvatarGuide"},
    {LuaSlot::TeacherBattleToGuideModeFunc, "TeacherBattleToGuideModeFunc", "TeacherBattleToGuideMode"},
    {LuaSlot::TeacherRefreshTaskValue, "TeacherRefreshTaskValue", "TeacherRefreshTaskValue"},
    {LuaSlot::TeachPlayAgain, "TeachPlayAgain", "TeachPlayAgain"},
    {LuaSlot::HideHeader, "HideHeader", "HideHeader"},
    {LuaSlot::LocalNotificationInit, "LocalNotificationInit", "OnLocalNotificationInit"},
    {LuaSlot::InitLocalSettings, "InitLocalSettings", "InitLocalSettings"},
    {LuaSlot::RegisterListenerForLua, "RegisterListenerForLua", "RegisterListenerForLua"},
    {LuaSlot::ExcutePomeloListenerCallbackFunc, "ExcutePomeloListenerCallbackFunc", "ExcutePomeloListenerCallback"},
}};

// Cached once "LuaEntrance" has run, in this order.
inline constexpr std::array<LuaSlot, 12> kEntranceSlots{
    LuaSlot::InitGuideFunc,           LuaSlot::ShowPanelFunc,          LuaSlot::OnClosePanelFunc,
    LuaSlot::OnClosePanelByDeviceFunc, LuaSlot::UnloadPanelFunc,       LuaSlot::DistributeCSEventsFunc,
    LuaSlot::DistributeIGBEventsFunc, LuaSlot::OnLevelWasLoadedFunc,   LuaSlot::LocalNotificationInit,
    LuaSlot::InitLocalSettings,       LuaSlot::RegisterListenerForLua, LuaSlot::ExcutePomeloListenerCallbackFunc};

// Cached once "CSGuideAssistant" is required, in this order, and again at a reload.
inline constexpr std::array<LuaSlot, 14> kGuideSlots{
    LuaSlot::IsInGuideFunc,           LuaSlot::IsInConstraintGuideFunc,     LuaSlot::IsInFirstBattleGuideFunc,
    LuaSlot::StartFirstBattleGuideFunc, LuaSlot::IntoFirstBattleGuideModeFunc, LuaSlot::CheckEndBattleGuideFunc,
    LuaSlot::CloseGuidePanelFunc,     LuaSlot::AddSubGuideStepFunc,         LuaSlot::TriggerGuideBySkillFunc,
    LuaSlot::TriggerPointAvatarGuideFunc, LuaSlot::TeacherBattleToGuideModeFunc, LuaSlot::TeacherRefreshTaskValue,
    LuaSlot::TeachPlayAgain,          LuaSlot::HideHeader};

[[nodiscard]] constexpr const LuaSlotInfo& InfoOf(LuaSlot slot) noexcept { return kLuaSlots[static_cast<std::size_t>(slot)]; }

}  // namespace ZarnGameUI
