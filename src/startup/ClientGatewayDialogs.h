#pragma once
// The dialogs of the gateway and the game-server session as the client can
// show them so far: the region panel opens through the panel manager; the
// confirm dialog (the retry dialogs) goes to the panel manager's confirm
// panel, which keeps its action for the player; the tip panels
// ("RequestErrorPanel", "ReConnectNetWorkPanel") and the stop-service notice
// still go to the log. Every dialog asked for is a step of the scene flow's
// trace. The waiting circle is the session's own.
#include "net/gateway/GatewayDialogs.h"

namespace ZarnDaemon {

class ClientGatewayDialogs final : public ZarnGamePlay::LoggedGatewayDialogs {
public:
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override;
  void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) override;
  void ShowStopServicePanel(const std::string& info) override;
  void ShowSwitchNetworkPanel(int mode) override;
};

}  // namespace ZarnDaemon
