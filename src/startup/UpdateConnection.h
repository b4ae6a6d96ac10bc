#pragma once
// The hot update in the running client: the update manager on the start-up
// object (its first frame reads the recorded resource version), keeping the
// resource version in the start-up object's registry (Daemon::ResourceVersion)
// and showing its retry dialog through the client's dialogs; an update that
// cannot go on is told to the run's fail hook; the Android activity's folder
// of expansion files goes to the expansion-file manager. OpenUpdatePanel runs
// the start-up update through the update panel.
#include "update/UpdateManagerServices.h"

#include "ui/PanelParam.h"

#include <functional>
#include <string>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

class ClientUpdateManagerServices final : public ZarnAux::UpdateManagerServices {
public:
  using FailHook = std::function<void(const std::string&)>;
  explicit ClientUpdateManagerServices(FailHook fail = {}) : fail_(std::move(fail)) {}
  [[nodiscard]] int ResourceVersion() override;
  void SetResourceVersion(int version) override;
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override;
  void UpdateFailed(const std::string& why) override;

private:
  FailHook fail_;
};

void ConnectUpdate(zarn::engine::SceneObject& startUpObject);
// Opens the update panel with the start-up reply's parameters (addon list,
// patch list, patch address, locale version, table versions, table sizes);
// done runs once the update has finished and the scripts have started. A
// failure goes to fail.
void OpenUpdatePanel(ZarnGameUI::PanelParams params, std::function<void()> done, ClientUpdateManagerServices::FailHook fail);
// The manager's services back to their default.
void DisconnectUpdate();

}  // namespace ZarnDaemon
