/*
 * Joins the shared Lua host to the client: it gets the services object that registers the bindings
 * and passes the repair flags through to Daemon, and it becomes the scene flow's script host and
 * the source of the event bus's script sink. ConnectLuaHost must come before StartScripts, which
 * runs the host set up here.
 */
#include "startup/LuaHostConnection.h"

#include "platform/engine/Application.h"
#include "shell/LuaScriptEventSink.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/AllBindings.h"
#include "startup/Daemon.h"
#include "ui/HostBindLua.h"

#include <memory>

namespace ZarnDaemon {

using ZarnGameUI::HostBindLua;

void ClientLuaHostServices::RegisterBindings(lua_State* L) { RegisterAllBindings(L); }
bool ClientLuaHostServices::IsClientFixing() { return Daemon::IsClientFixing; }
void ClientLuaHostServices::ClearClientFixing() { Daemon::IsClientFixing = false; }
bool ClientLuaHostServices::CanFixClient() { return Daemon::CanFixClient; }

// The flag changes before the button is configured again, so that call already finds it false.
void ClientLuaHostServices::DisableClientFix() {
  Daemon::CanFixClient = false;
  Daemon::ConfigFixClientButton();
}

std::filesystem::path ContentScriptsFolder() {
  return std::filesystem::path(zarn::engine::Application::StreamingAssetsPath()) / "Lua";
}

void ConnectLuaHost() {
  auto host = HostBindLua::Shared();
  host->SetServices(std::make_shared<ClientLuaHostServices>());
  if (host->ShippedScriptsFolder().empty()) host->SetShippedScriptsFolder(ContentScriptsFolder());
  SceneFlowSeams::InstallScriptHost(host);
  ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(host->EventSink());
  SeamRegistry::Connect(Seam::SceneFlowScriptHost);
  SeamRegistry::Connect(Seam::LuaHostServices);
}

// The bus and the scene flow let go of the old host first; then the shared instance is reset.
void DisconnectLuaHost() {
  ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(nullptr);
  SceneFlowSeams::InstallScriptHost(nullptr);
  HostBindLua::ResetInstance();
}

bool StartScripts() { return HostBindLua::GetInstance().StartUpLua(); }

}  // namespace ZarnDaemon
