#pragma once
// What the Lua host needs of the modules above it and beside it: every
// module's script surface for a new state, the start-up object's repair
// flags, the channel layer's initialisation and the hot update's list of
// re-imported script files. The start-up library installs its own
// (HostBindLua::SetServices); each default keeps the host working alone and
// reports its first use once (seams LuaHostServices, LuaChannelInit and
// LuaReImportList).
//
// Main thread.
#include <functional>

struct lua_State;

namespace ZarnGameUI {

class LuaHostServices {
public:
  virtual ~LuaHostServices() = default;

  // Binds the scripts' surface of every module into a new state. The default
  // binds the shell's and the UI framework's surfaces only.
  virtual void RegisterBindings(lua_State* L);
  // The start-up object's client-repair flag, cleared at every start of the scripts.
  [[nodiscard]] virtual bool IsClientFixing();
  virtual void ClearClientFixing();
  // Whether the repair button may show; DisableClientFix clears that and hides it.
  [[nodiscard]] virtual bool CanFixClient();
  virtual void DisableClientFix();
  // Initialises the channel layer and runs `done` once it is ready. The
  // default has no channel layer and runs `done` at once.
  virtual void InitChannel(std::function<void()> done);
  // Empties the hot update's list of script files it re-imported. The
  // default has no such list.
  virtual void ClearReImportLuaFiles();
};

}  // namespace ZarnGameUI
