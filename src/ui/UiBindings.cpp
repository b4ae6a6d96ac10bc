/*
 * Makes the panels, the loading circle and the panel manager available to Lua scripts.
 * RegisterUiBindings is the entry: it fills one Lua state with the panel classes, then the circle,
 * then the manager, and last the Lua host's own bindings. Small lambdas sit between the scripts
 * and the C++ methods where the types differ: enumerations cross as integers, and panel parameters
 * may be left out. Much of the manager's state crosses as copies, which a script has to assign
 * back as a whole for a change to take effect.
 */
#include "ui/UiBindings.h"

#include "net/panels/PanelLoadingCircle.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/StackGuard.h"
#include "records/panels/PanelRecords.h"
#include "ui/ConfirmCancelPanel.h"
#include "ui/LoadingScenePanel.h"
#include "ui/LuaHostBindings.h"
#include "ui/PanelParamStack.h"
#include "ui/QuitGamePanel.h"
#include "ui/ShopPanel.h"
#include "ui/SwitchNetworkPanel.h"
#include "ui/TemplatePanel.h"
#include "ui/UIManager.h"
#include "ui/city/MainSceneUI.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace zarn::script {
// The manager's one waiting circle lives as long as the process.
template <> struct ReferencePolicy<ZarnGameUI::PanelLoadingCircle> {
  static constexpr bool kReference = true;
  static CheckedRef<ZarnGameUI::PanelLoadingCircle> MakeHandle(ZarnGameUI::PanelLoadingCircle* circle) {
    // The liveness check answers true without looking at the circle, so a script's reference is
    // not refused. That holds only for the manager's own circle; a circle with a shorter life
    // would need a real check here.
    return {circle, [] { return true; }};
  }
};
}  // namespace zarn::script

namespace ZarnGameUI {

namespace {

using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::SceneObject;
using Params = std::optional<PanelParams>;
using Callback = std::function<void()>;

// Parameters a script leaves out become an empty list, so the C++ side does not have to tell
// missing from empty.
PanelParams Or(const Params& params) { return params.value_or(PanelParams{}); }

// The operations every template panel offers the scripts.
template <class T> zarn::script::Class<T>& PanelSurface(zarn::script::Class<T>&& c) {
  // Binds the same operations for whichever panel class T is, so each panel class below adds only
  // its own methods. The unload mode and the panel name cross as integers and are cast to their
  // enumerations here.
  c.Method("Show", [](T& p, int unloadMode, const Params& param) { p.Show(static_cast<AssetUnloadMode>(unloadMode), Or(param)); })
      .Method("Close", [](T& p, bool closeAll) { p.Close(closeAll); })
      .Method("OnClosePanelByDevice", [](T& p) { p.OnClosePanelByDevice(); })
      .Property("PanelName", [](const T& p) { return static_cast<int>(p.GetPanelName()); },
                [](T& p, int name) { p.SetPanelName(static_cast<PanelName>(name)); });
  // This refers to the temporary the caller passed in. Further calls must be chained in the same
  // statement, as RegisterPanels does; a stored reference would dangle after the semicolon.
  return c;
}

// Puts an enumeration under a class table: Namespace.Class.Name.
void NestEnum(lua_State* L, const char* ns, const char* cls, const char* name,
              std::span<const zarn::script::EnumMember> members) {
  // Remembers the stack height on entry, which the last line restores, so the caller's Lua stack
  // is left as it was.
  zarn::script::StackGuard guard(L);
  constexpr const char* kScratch = "__zarn_nested_enum";
  // The enumeration is first built inside a scratch global table, because Enum is given a
  // namespace name and not a class table. The rest of the function moves it to its place.
  zarn::script::Enum(L, kScratch, name, members);
  lua_getglobal(L, ns);        // [ns]
  lua_getfield(L, -1, cls);    // [ns cls]
  // The key is pushed before the value is fetched, since lua_rawset expects the key just below the
  // value.
  lua_pushstring(L, name);     // [ns cls name]
  lua_getglobal(L, kScratch);  // [ns cls name scratch]
  lua_getfield(L, -1, name);   // [ns cls name scratch enum]
  // Takes the scratch table out from between key and value.
  lua_remove(L, -2);           // [ns cls name enum]
  // A raw set writes straight into the class table without running a __newindex metamethod it may
  // have. It pops the key and the value, leaving the namespace and the class.
  lua_rawset(L, -3);           // cls[name] = enum
  // Drops the scratch global. The enumeration itself survives, because the class table now refers
  // to it.
  lua_pushnil(L);
  lua_setglobal(L, kScratch);
  lua_settop(L, guard.Top());
}

// The panels written in this system.
void RegisterPanels(lua_State* L) {
  PanelSurface(zarn::script::Class<TemplatePanel>(L, "ZarnGameUI", "TemplatePanel"));
  PanelSurface(zarn::script::Class<SwitchNetworkPanel>(L, "ZarnGameUI", "SwitchNetworkPanel"))
      .Method("OnClickGetServerInfoButton", &SwitchNetworkPanel::OnClickGetServerInfoButton)
      .Method("OnSelectServer", [](SwitchNetworkPanel& p, SceneObject* item) {
        // The panel's method takes a reference, so a call that passes no object is ignored instead
        // of dereferencing null.
        if (item) p.OnSelectServer(*item);
      });
  // The numbers must agree with SwitchNetworkPanel::Mode: a script hands one back to
  // ShowSwitchNetworkPanel, which casts it to that type. Passing ButtonMode, for example, arrives
  // as 1.
  const zarn::script::EnumMember modes[] = {{"None", 0}, {"ButtonMode", 1}, {"SwitchMode", 2}};
  // Must follow the registration of SwitchNetworkPanel above, because NestEnum looks that class
  // table up by name and writes into it.
  NestEnum(L, "ZarnGameUI", "SwitchNetworkPanel", "Mode", modes);
  PanelSurface(zarn::script::Class<ConfirmCancelPanel>(L, "", "ConfirmCancelPanel"))
      .Method("OnConfirmClicked", &ConfirmCancelPanel::OnConfirmClicked)
      .Method("OnCancelClicked", &ConfirmCancelPanel::OnCancelClicked);
  PanelSurface(zarn::script::Class<QuitGamePanel>(L, "ZarnGameUI", "QuitGamePanel"))
      .Method("OnConfirmClicked", &QuitGamePanel::OnConfirmClicked)
      .Method("OnCancelClicked", &QuitGamePanel::OnCancelClicked);
  // IsLogOut() returns something assignable, so the property's setter writes through the same call
  // that its getter reads.
  PanelSurface(zarn::script::Class<LoadingScenePanel>(L, "ZarnGameUI", "LoadingScenePanel"))
      .StaticProperty("IsLogOut", [] { return LoadingScenePanel::IsLogOut(); }, [](bool on) { LoadingScenePanel::IsLogOut() = on; })
      .Method("ClosePanel", &LoadingScenePanel::ClosePanel);
  PanelSurface(zarn::script::Class<ShopPanel>(L, "ZarnGameUI", "ShopPanel"));
  std::vector<zarn::script::EnumMember> names;
  // A name's value is its position in kPanelNames: the first is 0, the second 1. Scripts pass
  // these numbers back and they are cast to PanelName, so the table and the enumeration must keep
  // the same order. The names are handed on as bare character pointers, so each entry has to end
  // in a null character.
  for (int i = 0; i < static_cast<int>(std::size(kPanelNames)); ++i) names.push_back({kPanelNames[i].data(), i});
  zarn::script::Enum(L, "ZarnGameUI", "PanelName", names);
}

void RegisterCircle(lua_State* L) {
  // Only these two operations are offered on the circle object; scripts show and hide the circle
  // through ShowPanelLoadingCircle and HidePanelLoadingCircle of the manager, where the counter is
  // respected.
  zarn::script::Class<PanelLoadingCircle>(L, "ZarnGameUI", "PanelLoadingCircle")
      .Method("HideCircling", &PanelLoadingCircle::HideCircling)
      .Method("SetRequestTimingState", &PanelLoadingCircle::SetRequestTimingState);
}

// Binds the manager's state first and then its operations. Methods whose arguments need no
// conversion are bound by address; the others go through a lambda that casts integers to
// enumerations, replaces missing parameters, or fills in an argument scripts do not pass.
// DisableSceneContentRendering is of the last kind: it hands over an empty record, which is enough
// because the method ignores it. DestroyPanelByName is bound as an instance method although the
// C++ call beneath it is static, so scripts call it on a manager object.
void RegisterManager(lua_State* L) {
  using M = UIManager;
  // The getters of the panel maps, the showing state and the asset lists return by value. A script
  // that adds a key changes its own copy; assigning it back replaces the whole map, so entries the
  // manager added in between are lost. The asset lists are rebuilt in both directions because the
  // manager's maps order with std::less<>, which makes them a different type from the plain
  // std::map given to scripts. The StaticField entries bind the variable itself by address.
  zarn::script::Class<M> c(L, "ZarnGameUI", "UIManager");
  // State.
  c.StaticProperty("Instance", [] { return M::Instance.Get(); })
      .Property("CheckPingSignalPanel", &M::CheckPingSignalPanel)
      .ReadOnly("PanelLoadingCircle", [](const M&) { return &M::LoadingCircle(); })
      .StaticProperty("InstantiatedPanelDic", [] { return M::InstantiatedPanelDic; },
                      [](const M::PanelMap& map) { M::InstantiatedPanelDic = map; })
      .StaticProperty("TipPanelDic", [] { return M::TipPanelDic; }, [](const M::PanelMap& map) { M::TipPanelDic = map; })
      .StaticProperty("ForegroundPanelDic", [] { return M::ForegroundPanelDic; },
                      [](const M::PanelMap& map) { M::ForegroundPanelDic = map; })
      .StaticProperty("Scene3DPanels", [] { return M::Scene3DPanels; }, [](const M::PanelMap& map) { M::Scene3DPanels = map; })
      .StaticProperty("PanelShowingState", [] { return std::map<std::string, bool>(M::PanelShowingState.begin(), M::PanelShowingState.end()); },
                      [](const std::map<std::string, bool>& map) { M::PanelShowingState = {map.begin(), map.end()}; })
      // A copy: a script that changes it writes it back.
      .StaticProperty("ShowingPanelStack", [] { return M::ShowingPanelStack; },
                      [](const ZarnAux::PellumarStack<std::string>& stack) { M::ShowingPanelStack = stack; })
      .StaticProperty("UIDynamicAssets", [] { return std::map<std::string, std::vector<std::string>>(M::UIDynamicAssets.begin(), M::UIDynamicAssets.end()); },
                      [](const std::map<std::string, std::vector<std::string>>& map) { M::UIDynamicAssets = {map.begin(), map.end()}; })
      .StaticProperty("UIAvatarAssets", [] { return std::map<std::string, std::vector<std::string>>(M::UIAvatarAssets.begin(), M::UIAvatarAssets.end()); },
                      [](const std::map<std::string, std::vector<std::string>>& map) { M::UIAvatarAssets = {map.begin(), map.end()}; })
      .StaticProperty("MainSceneUI", [] { return MainSceneUI::Current(); })
      .StaticField("DarkAreaDesc", &M::DarkAreaDesc)
      .StaticField("LoadingCircleCounter", &M::LoadingCircleCounter)
      .StaticField("IsExitingByDevice", &M::IsExitingByDevice)
      .StaticField("IsInLoadingPanel", &M::IsInLoadingPanel)
      .StaticField("PANEL_LIMIT_COUNT", &M::PANEL_LIMIT_COUNT);
  // Lua panels.
  c.StaticMethod(
       "ShowUIPanel",
       [](const std::string& name, bool canBeDestroyed, const Params& param) { M::ShowUIPanel(name, canBeDestroyed, Or(param)); },
       [](int uiName, const Callback& callBack, int unloadMode, const Params& param) {
         // ShowUIPanel has two forms under one script name: the one above takes a panel's name as
         // text and shows a Lua panel, this one takes a PanelName number and shows a template
         // panel. No failure callback is passed, so callBack simply does not run when the panel
         // cannot be shown.
         M::ShowUIPanel(static_cast<PanelName>(uiName), callBack, static_cast<AssetUnloadMode>(unloadMode), Or(param));
       })
      .StaticMethod("ShowUIPanelNotPushStack",
                    [](const std::string& name, bool canBeDestroyed, bool push, const Params& param) {
                      // The extra flag between canBeDestroyed and the parameters is passed through
                      // unchanged; only the parameters need the wrapper, to turn a missing list
                      // into an empty one.
                      M::ShowUIPanelNotPushStack(name, canBeDestroyed, push, Or(param));
                    })
      .StaticMethod("BackUIPanel", &M::BackUIPanel)
      .StaticMethod("BackUIPanelForNotInStack", &M::BackUIPanelForNotInStack)
      .StaticMethod("CloseUIPanel", &M::CloseUIPanel)
      .StaticMethod("CloseUIPanelByName", &M::CloseUIPanelByName)
      .StaticMethod("CheckWaitingClosedPanel", &M::CheckWaitingClosedPanel)
      .StaticMethod("ClearPanelStack", &M::ClearPanelStack)
      .StaticMethod("ShowTipPanel", [](const std::string& name, const Params& param) { M::ShowTipPanel(name, Or(param)); })
      .StaticMethod("ShowForegroundPanel", [](const std::string& name, const Params& param) { M::ShowForegroundPanel(name, Or(param)); })
      .StaticMethod("CloseTipPanel", &M::CloseTipPanel)
      .StaticMethod("CloseForegroundPanel", &M::CloseForegroundPanel)
      .StaticMethod("CloseAllTipPanels", &M::CloseAllTipPanels)
      .StaticMethod("ShowHeader", &M::ShowHeader)
      .StaticMethod("HideHeader", &M::HideHeader)
      .StaticMethod("OnHeaderHideCompleted", &M::OnHeaderHideCompleted)
      .StaticMethod("DoCloseLuaPanelJob", &M::DoCloseLuaPanelJob)
      .StaticMethod("ClearCameraUI", &M::ClearCameraUI)
      .StaticMethod("InstantiatePanel", [](const std::string& name, int unloadMode, const std::function<void(SceneObject*)>& callBack) {
        // The callback can receive null when no panel could be made, a case the manager's own
        // callbacks test for first, and a script's callback has to do the same. It may also run
        // after this call has returned.
        M::InstantiatePanel(name, static_cast<AssetUnloadMode>(unloadMode), callBack);
      });
  // Template panels and the standard dialogs.
  c.StaticMethod("GetUI", [](int name) { return M::GetUI(static_cast<PanelName>(name)); })
      .Method("DestroyPanelByName", [](M&, const std::string& name) { M::DestroyPanelByName(name); })
      .StaticMethod("ShowConfirCancelPanel", [](const Params& param) { M::ShowConfirCancelPanel(Or(param)); })
      .StaticMethod("CloseConfirmCancelPanel", &M::CloseConfirmCancelPanel)
      .StaticMethod("ShowQuitGamePanel", [](const Params& param) { M::ShowQuitGamePanel(Or(param)); })
      .StaticMethod("CloseQuitGamePanel", &M::CloseQuitGamePanel)
      .StaticMethod("ShowSwitchNetworkPanel", [](int mode) { M::ShowSwitchNetworkPanel(static_cast<SwitchNetworkPanel::Mode>(mode)); })
      .StaticMethod("ShowStopServicePanel", &M::ShowStopServicePanel)
      .StaticMethod("ShowCheckUpdatePanel", [](const Params& param) { return M::ShowCheckUpdatePanel(Or(param)); })
      .StaticMethod("ShowUpdatePanel", [](const Params& param) { M::ShowUpdatePanel(Or(param)); })
      .StaticMethod("ShowVersionCheckPanel", [](const Params& param) { M::ShowVersionCheckPanel(Or(param)); })
      .StaticMethod("ResumeGame", &M::ResumeGame)
      .StaticMethod("ExitGame", &M::ExitGame)
      .StaticMethod("ExitGameByDevice", &M::ExitGameByDevice)
      .StaticMethod("ClosePanelByDevice", &M::ClosePanelByDevice);
  // The loading circle, the 3D scene and the panels' assets.
  c.StaticMethod("ShowPanelLoadingCircle", &M::ShowPanelLoadingCircle)
      .StaticMethod("HidePanelLoadingCircle", &M::HidePanelLoadingCircle)
      .StaticMethod("DisableSceneContentRendering", [] { M::DisableSceneContentRendering({}); })
      .StaticMethod("EnableSceneContentRendering", &M::EnableSceneContentRendering)
      .StaticMethod("RegisterUIDynamicAssets", &M::RegisterUIDynamicAssets)
      .StaticMethod("RegisterUIAvatarAssets", &M::RegisterUIAvatarAssets)
      .StaticMethod("UnloadUIAssetBundleByName", &M::UnloadUIAssetBundleByName)
      .StaticMethod("UnloadUIAvtarAssets", &M::UnloadUIAvtarAssets)
      .StaticMethod("UnloadSingleUIAssetBundle", &M::UnloadSingleUIAssetBundle)
      .StaticMethod("UnloadSingleUIAvatar", &M::UnloadSingleUIAvatar)
      .StaticMethod("UIAssetsGC", &M::UIAssetsGC)
      .StaticMethod("ShowDock", &M::ShowDock)
      .StaticMethod("HideDock", &M::HideDock);
}

}  // namespace

void RegisterUiBindings(lua_State* L) {
  // The panel classes come first, and with them the PanelName enumeration whose numbers scripts
  // pass to the manager's methods.
  RegisterPanels(L);
  RegisterCircle(L);
  RegisterManager(L);
  // Adds the Lua host's bindings to the same state, so one call of this function sets up the whole
  // panel interface.
  RegisterLuaHostBindings(L);
}

}  // namespace ZarnGameUI
