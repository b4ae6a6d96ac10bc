#pragma once
// What the update manager needs of the parts above it: the resource version
// the client reads (the start-up object's Daemon.ResourceVersion), the
// panel manager's confirm dialog, and where an update that cannot go on (its
// tables do not load, its assets do not start) is reported. The start-up library installs its own
// (UpdateManager::SetServices); until then this default keeps the version
// here and records the dialog as shown (zarn::ui::DialogRecorder), and its
// first use reports once that the seam UpdateServices is not connected.
// Main thread.
#include "net/gateway/GatewayDialogs.h"

#include <string>

namespace ZarnAux {

class UpdateManagerServices {
public:
  virtual ~UpdateManagerServices() = default;
  [[nodiscard]] virtual int ResourceVersion();
  virtual void SetResourceVersion(int version);
  virtual void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog);
  // The update stopped for good: logged as an error by default.
  virtual void UpdateFailed(const std::string& why);

private:
  int version_ = 0;
};

}  // namespace ZarnAux
