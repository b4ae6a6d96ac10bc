#include "ui/UiBindings.h"

#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/StackGuard.h"
#include "ui/SwitchNetworkPanel.h"
#include "ui/TemplatePanel.h"
#include "ui/UIManager.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

// Panel parameters cross as nil, booleans, numbers (whole numbers as
// integers) and texts; anything else is a script error naming the element.
template <> struct zarn::script::Stack<ZarnGameUI::PanelParam> {
  using P = ZarnGameUI::PanelParam;
  static void Push(lua_State* L, const P& value) {
    std::visit(
        [L](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) lua_pushnil(L);
          else script::Push(L, v);
        },
        value);
  }
  static P Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TNONE:
      case LUA_TNIL: return std::monostate{};
      case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
      case LUA_TSTRING: return Stack<std::string>::Get(L, idx);
      case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, idx);
        if (std::trunc(n) == n && n > -9.2e18 && n < 9.2e18) return static_cast<std::int64_t>(n);
        return static_cast<double>(n);
      }
      default: throw ArgumentError(idx, "a panel parameter is nil, a boolean, a number or a text");
    }
  }
  static bool Is(lua_State* L, int idx) noexcept {
    const int t = lua_type(L, idx);
    return t == LUA_TNONE || t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TSTRING || t == LUA_TNUMBER;
  }
};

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
}

}  // namespace ZarnGameUI
