#pragma once
// The hot update in the running client: the update manager on the start-up
// object (its first frame reads the recorded resource version), keeping the
// resource version in the start-up object's registry (Daemon::ResourceVersion)
// and showing its retry dialog through the client's dialogs.
#include "update/UpdateManagerServices.h"

namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

class ClientUpdateManagerServices final : public ZarnAux::UpdateManagerServices {
public:
  [[nodiscard]] int ResourceVersion() override;
  void SetResourceVersion(int version) override;
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override;
};

void ConnectUpdate(zarn::engine::SceneObject& startUpObject);
// The manager's services back to their default.
void DisconnectUpdate();

}  // namespace ZarnDaemon
