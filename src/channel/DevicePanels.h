#pragma once
// What the device bridge asks of the panel manager, which stands above this
// module: the device back key's two steps, the tip panel, closing and opening
// panels by name and the confirm dialog. The start-up library installs the
// panel manager's implementation (DeviceStatusMonitor::SetPanels); until then
// this base records what would be shown (zarn::ui::DialogRecorder) and logs
// the rest, and its first use reports that the seam is not connected.
#include "shell/ConfirmDialog.h"

#include <string>
#include <vector>

namespace ZarnAux {

class DevicePanels {
public:
  virtual ~DevicePanels() = default;
  // The back key's first press: the top panel closes.
  virtual void ClosePanelByDevice();
  // The back key's second press within its window: the quit prompt.
  virtual void ExitGameByDevice();
  virtual void ShowTipPanel(const std::string& name, const std::string& text);
  virtual void CloseUIPanelByName(const std::string& name);
  virtual void ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<std::string>& parameters);
  virtual void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog);

protected:
  static void Noted();
};

}  // namespace ZarnAux
