#include "ui/UiBindings.h"

#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/StackGuard.h"
#include "ui/LuaHostBindings.h"
#include "ui/PanelParamStack.h"
#include "ui/SwitchNetworkPanel.h"
#include "ui/TemplatePanel.h"
#include "ui/UIManager.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace ZarnGameUI {

namespace {

using AssetBundleManagement::AssetUnloadMode;

// The operations every template panel offers the scripts.
template <class T> zarn::script::Class<T>& PanelSurface(zarn::script::Class<T>&& c) {
  c.Method("Show", [](T& p, int unloadMode, const std::optional<PanelParams>& param) {
     p.Show(static_cast<AssetUnloadMode>(unloadMode), param.value_or(PanelParams{}));
   })
      .Method("Close", [](T& p, bool closeAll) { p.Close(closeAll); })
      .Method("OnClosePanelByDevice", [](T& p) { p.OnClosePanelByDevice(); })
      .Property("PanelName", [](const T& p) { return static_cast<int>(p.GetPanelName()); },
                [](T& p, int name) { p.SetPanelName(static_cast<PanelName>(name)); });
  return c;
}

// Puts an enumeration under a class table: Namespace.Class.Name.
void NestEnum(lua_State* L, const char* ns, const char* cls, const char* name,
              std::span<const zarn::script::EnumMember> members) {
  zarn::script::StackGuard guard(L);
  constexpr const char* kScratch = "__zarn_nested_enum";
  zarn::script::Enum(L, kScratch, name, members);
  lua_getglobal(L, ns);        // [ns]
  lua_getfield(L, -1, cls);    // [ns cls]
  lua_pushstring(L, name);     // [ns cls name]
  lua_getglobal(L, kScratch);  // [ns cls name scratch]
  lua_getfield(L, -1, name);   // [ns cls name scratch enum]
  lua_remove(L, -2);           // [ns cls name enum]
  lua_rawset(L, -3);           // cls[name] = enum
  lua_pushnil(L);
  lua_setglobal(L, kScratch);
  lua_settop(L, guard.Top());
}

}  // namespace

void RegisterUiBindings(lua_State* L) {
  PanelSurface(zarn::script::Class<TemplatePanel>(L, "ZarnGameUI", "TemplatePanel"));
  PanelSurface(zarn::script::Class<SwitchNetworkPanel>(L, "ZarnGameUI", "SwitchNetworkPanel"))
      .Method("OnClickGetServerInfoButton", &SwitchNetworkPanel::OnClickGetServerInfoButton)
      .Method("OnSelectServer", [](SwitchNetworkPanel& p, zarn::engine::SceneObject* item) {
        if (item) p.OnSelectServer(*item);
      });
  const zarn::script::EnumMember modes[] = {{"None", 0}, {"ButtonMode", 1}, {"SwitchMode", 2}};
  NestEnum(L, "ZarnGameUI", "SwitchNetworkPanel", "Mode", modes);
  std::vector<zarn::script::EnumMember> names;
  for (int i = 0; i < static_cast<int>(std::size(kPanelNames)); ++i) names.push_back({kPanelNames[i].data(), i});
  zarn::script::Enum(L, "ZarnGameUI", "PanelName", names);
  zarn::script::Class<UIManager>(L, "ZarnGameUI", "UIManager")
      .StaticMethod("ShowSwitchNetworkPanel", [](int mode) { UIManager::ShowSwitchNetworkPanel(static_cast<SwitchNetworkPanel::Mode>(mode)); })
      .StaticMethod("ClearCameraUI", [](bool isForceDestroy) { UIManager::ClearCameraUI(isForceDestroy); })
      .StaticMethod("GetUI", [](int name) { return UIManager::GetUI(static_cast<PanelName>(name)); });
  RegisterLuaHostBindings(L);
}

}  // namespace ZarnGameUI
