#pragma once
// The dialogs of the gateway and the game-server session through the panel
// manager: the confirm and retry dialogs (ConfirmCancelPanel, its text key
// kept for the record of shown dialogs), the script tip panels
// ("RequestErrorPanel", "ReConnectNetWorkPanel"), the stop-service notice and
// the region panel. The waiting circle is the session's own.
#include "net/gateway/GatewayDialogs.h"
#include "ui/PanelParam.h"

namespace ZarnDaemon {

class ClientGatewayDialogs final : public ZarnGamePlay::GatewayDialogs {
public:
  void ShowPanelLoadingCircle(bool) override {}
  void HidePanelLoadingCircle() override {}
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override;
  void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) override;
  void ShowStopServicePanel(const std::string& info) override;
  void ShowSwitchNetworkPanel(int mode) override;
};

// The confirm dialog's positional parameters.
[[nodiscard]] ZarnGameUI::PanelParams ConfirmParams(ZarnGamePlay::ConfirmDialog dialog);

}  // namespace ZarnDaemon
