#include "startup/UpdateConnection.h"

#include "platform/engine/SceneObject.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/Daemon.h"
#include "update/UpdateManager.h"

namespace ZarnDaemon {

int ClientUpdateManagerServices::ResourceVersion() { return Daemon::ResourceVersion; }

void ClientUpdateManagerServices::SetResourceVersion(int version) { Daemon::ResourceVersion = version; }

void ClientUpdateManagerServices::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  ClientGatewayDialogs().ShowConfirCancelPanel(std::move(dialog));
}

void ConnectUpdate(zarn::engine::SceneObject& startUpObject) {
  ZarnAux::UpdateManager::SetServices(std::make_shared<ClientUpdateManagerServices>());
  if (!startUpObject.GetComponent<ZarnAux::UpdateManager>()) startUpObject.AddComponent<ZarnAux::UpdateManager>();
  SeamRegistry::Connect(Seam::UpdateServices);
}

void DisconnectUpdate() { ZarnAux::UpdateManager::SetServices(nullptr); }

}  // namespace ZarnDaemon
