// The scripts' surface of the Lua host and of the panels' widget registry.
#include "ui/LuaHostBindings.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "ui/HostBindLua.h"
#include "ui/UILua2HostUtil.h"

#include <string>
#include <utility>
#include <vector>

namespace ZarnGameUI {

namespace {

using zarn::engine::SceneObject;
using zarn::script::Class;
using zarn::script::Delegate;
using zarn::script::Function;
using zarn::script::Resolve;
using UILuaToHostUtility::ControlState;
using UILuaToHostUtility::UILua2HostUtil;
using UILuaToHostUtility::UILua2HostUtilItem;

// The slots as read-write properties of the host.
template <std::size_t I> Function GetSlot(const HostBindLua& host) { return host.Slot(kLuaSlots[I].slot); }
template <std::size_t I> void SetSlot(HostBindLua& host, const Function& f) { host.SetSlot(kLuaSlots[I].slot, f); }
// The fold over the comma operator adds one property per index, in table order. A property takes
// the row's slot name, not the name of the global function: row 22 appears as
// LocalNotificationInit although it caches OnLocalNotificationInit. Passing data() as a C string
// works because the names in kLuaSlots are views of whole string literals, which end in a null
// character.
template <std::size_t... I> void BindSlots(Class<HostBindLua>& c, std::index_sequence<I...>) {
  (c.Property(kLuaSlots[I].name.data(), &GetSlot<I>, &SetSlot<I>), ...);
}

void RegisterHost(lua_State* L) {
  Class<HostBindLua> host(L, "ZarnGameUI", "HostBindLua");
  // GetInstance yields a reference, and the lambda passes on its address, so scripts work on the
  // one host. The strings are the names scripts call, so a spelling such as DisposetLuaState can
  // change only together with the scripts.
  host.StaticMethod("GetInstance", [] { return &HostBindLua::GetInstance(); })
      .Property("IsLuaStartupSuccess", &HostBindLua::IsLuaStartupSuccess)
      .Property("NeedDisposeLuaState", &HostBindLua::NeedDisposeLuaState)
      .Method("StartUpLua", &HostBindLua::StartUpLua)
      .Method("DisposetLuaState", &HostBindLua::DisposetLuaState)
      .Method("LuaStartUpCallBack", &HostBindLua::LuaStartUpCallBack)
      .Method("ReloadLuaFile", &HostBindLua::ReloadLuaFile)
      .Method("OpenCJson", &HostBindLua::OpenCJson)
      .Method("OpenLuaLooper", &HostBindLua::OpenLuaLooper)
      .Method("IsLuaFileExist", &HostBindLua::IsLuaFileExist)
      .Method("LuaGC", &HostBindLua::LuaGC)
      .Method("IsInGuide", &HostBindLua::IsInGuide)
      .Method("IsInConstraintGuide", &HostBindLua::IsInConstraintGuide)
      .Method("IsInFirstBattleGuide", &HostBindLua::IsInFirstBattleGuide)
      .Method("CheckEndBattleGuide", &HostBindLua::CheckEndBattleGuide)
      .Method("OnLocalNotificationInit", &HostBindLua::OnLocalNotificationInit)
      .Method("OnInitLocalSettings", &HostBindLua::OnInitLocalSettings);
  // Expands to the indices 0 to 25, one per row of kLuaSlots, so a row added there, with
  // kLuaSlotCount raised, becomes a script property with no edit here.
  BindSlots(host, std::make_index_sequence<kLuaSlotCount>{});
}

void RegisterWidgetRegistry(lua_State* L) {
  constexpr const char* ns = "UILuaToHostUtility";
  // The numbers are written out, not taken from the C++ ControlState, so a change to that enum has
  // to be repeated here.
  zarn::script::Enum(L, ns, "ControlState", {{"Dynamic", 0}, {"Static", 1}});
  // Items reach scripts as the argument of the callback given to PushControl, so their type has to
  // be bound too. Scripts get the number of components, counted at each read, but not the
  // components themselves.
  Class<UILua2HostUtilItem>(L, ns, "UILua2HostUtilItem")
      .ReadOnly("sceneObject", [](const UILua2HostUtilItem& item) { return item.sceneObject; })
      .ReadOnly("componentCount", [](const UILua2HostUtilItem& item) { return static_cast<int>(item.components.size()); });

  using Paths = const std::vector<std::string>&;
  using Handle = Delegate<int(UILua2HostUtilItem)>;
  // Resolve picks one C++ overload by its exact signature, and both forms then share a script
  // name: FindControl takes a path and a state, with or without a SceneObject in front. The
  // lambdas fix the script callback's type as Handle, which receives an item and returns an int.
  // The callback form of PushControlByControlState makes the same call as that of PushControl, so
  // it takes no ControlState.
  Class<UILua2HostUtil>(L, ns, "UILua2HostUtil")
      .Method("FindControl", Resolve<int(std::string_view, ControlState)>(&UILua2HostUtil::FindControl),
              Resolve<int(SceneObject&, std::string_view, ControlState)>(&UILua2HostUtil::FindControl))
      .Method("FindControls", Resolve<std::vector<int>(Paths)>(&UILua2HostUtil::FindControls),
              Resolve<std::vector<int>(SceneObject&, Paths)>(&UILua2HostUtil::FindControls))
      .Method("FindControlsByControlState",
              Resolve<std::vector<int>(Paths, ControlState)>(&UILua2HostUtil::FindControlsByControlState),
              Resolve<std::vector<int>(SceneObject&, Paths, ControlState)>(&UILua2HostUtil::FindControlsByControlState))
      .Method("PushControl", Resolve<int(SceneObject&)>(&UILua2HostUtil::PushControl),
              [](UILua2HostUtil& u, SceneObject& go, const Handle& handle) { return u.PushControl(go, handle); })
      .Method("PushControlByControlState", &UILua2HostUtil::PushControlByControlState,
              [](UILua2HostUtil& u, SceneObject& go, const Handle& handle) { return u.PushControl(go, handle); })
      .Method("Clear", &UILua2HostUtil::Clear)
      .Method("ClearDynamicPool", &UILua2HostUtil::ClearDynamicPool)
      .Method("RemoveDynamicControl", &UILua2HostUtil::RemoveDynamicControl)
      .Method("SetName", &UILua2HostUtil::SetName)
      .Method("SetActive", &UILua2HostUtil::SetActive)
      .Method("SetParent", &UILua2HostUtil::SetParent)
      .Method("SetLocalPosition", &UILua2HostUtil::SetLocalPosition)
      .Method("SetScale", &UILua2HostUtil::SetScale)
      .Method("SetOnClickEvent", &UILua2HostUtil::SetOnClickEvent)
      .Method("PlayTweenPosition", &UILua2HostUtil::PlayTweenPosition)
      .Method("PlayTweenPositionOver", &UILua2HostUtil::PlayTweenPositionOver)
      .Method("SetLabelText", &UILua2HostUtil::SetLabelText)
      .Method("GetLabelFontSize", &UILua2HostUtil::GetLabelFontSize)
      .Method("GetLabelSpacingY", &UILua2HostUtil::GetLabelSpacingY)
      .Method("SetLabelWidth", &UILua2HostUtil::SetLabelWidth)
      .Method("GetLabelWidth", &UILua2HostUtil::GetLabelWidth)
      .Method("GetLabelHeidth", &UILua2HostUtil::GetLabelHeidth)
      .Method("SetLabelOverflow", &UILua2HostUtil::SetLabelOverflow)
      .Method("SetSpriteName", &UILua2HostUtil::SetSpriteName)
      .Method("GetSpriteHeight", &UILua2HostUtil::GetSpriteHeight)
      .Method("GetSpriteWidth", &UILua2HostUtil::GetSpriteWidth)
      .Method("SetSpriteHeight", &UILua2HostUtil::SetSpriteHeight)
      .Method("SetSpriteWidth", &UILua2HostUtil::SetSpriteWidth)
      .Method("GetTextInputSelectState", &UILua2HostUtil::GetTextInputSelectState)
      .Method("SetTextInputValue", &UILua2HostUtil::SetTextInputValue)
      .Method("GetTextInputValue", &UILua2HostUtil::GetTextInputValue)
      .Method("SetToggleState", &UILua2HostUtil::SetToggleState)
      .Method("GetWidgetHeight", &UILua2HostUtil::GetWidgetHeight)
      .Method("SetWidgetHeight", &UILua2HostUtil::SetWidgetHeight)
      .Method("SetWidgetActualHeight", &UILua2HostUtil::SetWidgetActualHeight)
      .Method("GetPanelHeight", &UILua2HostUtil::GetPanelHeight)
      .Method("SetScrollViewResetPosition", &UILua2HostUtil::SetScrollViewResetPosition)
      .StaticMethod("JsonContainsKey", &UILua2HostUtil::JsonContainsKey);
}

}  // namespace

// Bindings belong to the Lua state they are made in, so this has to run for each new state before
// its scripts use these types.
void RegisterLuaHostBindings(lua_State* L) {
  RegisterHost(L);
  RegisterWidgetRegistry(L);
}

}  // namespace ZarnGameUI
