#pragma once
// The Lua host in the running client: every module's bindings and the
// start-up object's repair flags for it, the scene flow's script host, and
// the event bus's way into the scripts. The scripts start (StartUpLua) as the
// last step of bringing the content up to date: after the offline sign-in has
// loaded the shipped tables, or after the network start-up's update step.
#include "ui/LuaHostServices.h"

#include <filesystem>

namespace ZarnDaemon {

class ClientLuaHostServices final : public ZarnGameUI::LuaHostServices {
public:
  void RegisterBindings(lua_State* L) override;
  [[nodiscard]] bool IsClientFixing() override;
  void ClearClientFixing() override;
  [[nodiscard]] bool CanFixClient() override;
  void DisableClientFix() override;
};

// The folder of the scripts the content ships: the content's "Lua" folder.
[[nodiscard]] std::filesystem::path ContentScriptsFolder();
// Connects the host; its shipped scripts come from the folder set before
// (ClientComposition), else from ContentScriptsFolder().
void ConnectLuaHost();
// Takes the host out again: a fresh host, the bus without scripts.
void DisconnectLuaHost();
// StartUpLua of the connected host; false when the scripts did not start.
bool StartScripts();

}  // namespace ZarnDaemon
