/*
 * Answers the device bridge's panel requests without opening a panel: a call first reports to the
 * seam registry that the default is in use, then leaves a trace. The tip and the confirm dialog go
 * to the recording functions, while closing, opening and the quit prompt become log lines.
 */
#include "channel/DevicePanels.h"

#include "platform/engine/Log.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/SeamRegistry.h"

#include <fmt/ranges.h>

#include <utility>

namespace ZarnAux {

using zarn::engine::Log;

void DevicePanels::Noted() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::DevicePanels); }

void DevicePanels::ClosePanelByDevice() {
  Noted();
  Log::Message("device: the back key closes the top panel");
}

void DevicePanels::ExitGameByDevice() {
  Noted();
  Log::Message("device: the back key asks whether to quit");
}

void DevicePanels::ShowTipPanel(const std::string& name, const std::string& text) {
  Noted();
  zarn::ui::DialogRecorder::Shown({name, text, {}});
}

void DevicePanels::CloseUIPanelByName(const std::string& name) {
  Noted();
  Log::Message("device: panel \"{}\" closes", name);
}

// The log marks a panel that may not be destroyed as resident; parameters a and b print as [a, b].
void DevicePanels::ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<std::string>& parameters) {
  Noted();
  Log::Message("device: panel \"{}\" opens{} with [{}]", name, canBeDestroyed ? "" : " (resident)", fmt::join(parameters, ", "));
}

void DevicePanels::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  Noted();
  ZarnGamePlay::RecordConfirmDialog(std::move(dialog));
}

}  // namespace ZarnAux
