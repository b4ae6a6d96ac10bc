#pragma once
// What the update manager needs of the parts above it: the resource version
// the client reads (the start-up object's Daemon.ResourceVersion) and the
// panel manager's confirm dialog. The start-up library installs its own
// (UpdateManager::SetServices); until then this default keeps the version
// here and records the dialog as shown (zarn::ui::DialogRecorder), and its
// first use reports once that the seam UpdateServices is not connected.
// Main thread.
#include "net/gateway/GatewayDialogs.h"

namespace ZarnAux {

class UpdateManagerServices {
public:
  virtual ~UpdateManagerServices() = default;
  [[nodiscard]] virtual int ResourceVersion();
  virtual void SetResourceVersion(int version);
  virtual void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog);

private:
  int version_ = 0;
};

}  // namespace ZarnAux
