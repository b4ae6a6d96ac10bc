/*
 * Provides the update manager with its services and opens the update panel for the start-up run.
 * ConnectUpdate installs services without a fail hook, so failures are only logged;
 * OpenUpdatePanel replaces them with ones that also call the run's hook. DisconnectUpdate clears
 * the services and the expansion-folder hook but leaves the manager component on its object.
 */
#include "startup/UpdateConnection.h"

#include "platform/engine/SceneObject.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/Daemon.h"
#include "channel/DeviceStatusMonitor.h"
#include "platform/engine/Log.h"
#include "ui/UIManager.h"
#include "update/OBBManager.h"
#include "update/UpdateManager.h"
#include "update/UpdatePanel.h"

namespace ZarnDaemon {

int ClientUpdateManagerServices::ResourceVersion() { return Daemon::ResourceVersion; }

void ClientUpdateManagerServices::SetResourceVersion(int version) { Daemon::ResourceVersion = version; }

void ClientUpdateManagerServices::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  ClientGatewayDialogs().ShowConfirCancelPanel(std::move(dialog));
}

void ClientUpdateManagerServices::UpdateFailed(const std::string& why) {
  zarn::engine::Log::Error("update: {}", why);
  if (fail_) fail_(why);
}

void OpenUpdatePanel(ZarnGameUI::PanelParams params, std::function<void()> done, ClientUpdateManagerServices::FailHook fail) {
  // Installed before the panel is shown, so a failure during opening already reaches this run's
  // hook.
  ZarnAux::UpdateManager::SetServices(std::make_shared<ClientUpdateManagerServices>(std::move(fail)));
  // Pads or cuts the list to six entries so that the finish action lands at index 6. Four
  // parameters, for example, gain two default ones before it.
  params.resize(6);
  // Shared with the action, which may outlive this function. It also tells an update that finished
  // and closed its panel inside ShowUpdatePanel from a panel that never opened: both leave no
  // panel to find.
  auto finished = std::make_shared<bool>(false);
  params.emplace_back(ZarnGameUI::PanelAction([finished, done = std::move(done)] {
    *finished = true;
    if (done) done();
  }));
  ZarnGameUI::UIManager::ShowUpdatePanel(std::move(params));
  // Neither running nor through: its template is not among the built-in ones.
  if (!*finished && !zarn::engine::SceneObject::FindObjectOfType<ZarnAux::UpdatePanel>())
    ZarnAux::UpdateManager::ReportFailure("the update panel did not open");
}

void ConnectUpdate(zarn::engine::SceneObject& startUpObject) {
  ZarnAux::UpdateManager::SetServices(std::make_shared<ClientUpdateManagerServices>());
  // Added only when absent, so connecting again does not put a second manager on the object.
  if (!startUpObject.GetComponent<ZarnAux::UpdateManager>()) startUpObject.AddComponent<ZarnAux::UpdateManager>();
  // The Android activity's folder of expansion files goes to their manager.
  ZarnAux::DeviceStatusMonitor::SetExpansionFolder = [](const std::string& folder) {
    ZarnAux::OBBManager::Instance().OBBDIRECTORY_PATH = folder;
  };
  SeamRegistry::Connect(Seam::UpdateServices);
  SeamRegistry::Connect(Seam::DeviceExpansionFolder);
}

void DisconnectUpdate() {
  ZarnAux::UpdateManager::SetServices(nullptr);
  ZarnAux::DeviceStatusMonitor::SetExpansionFolder = nullptr;
}

}  // namespace ZarnDaemon
