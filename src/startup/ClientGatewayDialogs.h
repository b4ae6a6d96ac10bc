#pragma once
// The gateway's dialogs as the client can show them so far: the region panel
// opens through the panel manager; the dialogs whose panels are not built yet
// still go to the log.
#include "net/gateway/GatewayDialogs.h"

namespace ZarnDaemon {

class ClientGatewayDialogs final : public ZarnGamePlay::LoggedGatewayDialogs {
public:
  void ShowSwitchNetworkPanel(int mode) override;
};

}  // namespace ZarnDaemon
