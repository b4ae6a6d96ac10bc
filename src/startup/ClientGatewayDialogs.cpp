#include "startup/ClientGatewayDialogs.h"

#include "platform/engine/Log.h"
#include "shell/SceneFlowSeams.h"
#include "ui/UIManager.h"

namespace ZarnDaemon {

void ClientGatewayDialogs::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  SceneFlowSeams::TraceStep("dialog: confirm \"" + dialog.message + "\"");
  SceneFlowSeams::Panels().ShowConfirCancelPanel(dialog.message, std::move(dialog.confirm));
}

void ClientGatewayDialogs::ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) {
  SceneFlowSeams::TraceStep("dialog: " + name);
  LoggedGatewayDialogs::ShowTipPanel(name, param);
}

void ClientGatewayDialogs::ShowStopServicePanel(const std::string& info) {
  SceneFlowSeams::TraceStep("dialog: StopServicesPanel");
  LoggedGatewayDialogs::ShowStopServicePanel(info);
}

void ClientGatewayDialogs::ShowSwitchNetworkPanel(int mode) {
  using Mode = ZarnGameUI::SwitchNetworkPanel::Mode;
  if (mode < static_cast<int>(Mode::None) || mode > static_cast<int>(Mode::SwitchMode)) {
    zarn::engine::Log::Error("gateway: no region panel mode {}", mode);
    return;
  }
  SceneFlowSeams::TraceStep("dialog: SwitchNetworkPanel");
  ZarnGameUI::UIManager::ShowSwitchNetworkPanel(static_cast<Mode>(mode));
}

}  // namespace ZarnDaemon
