#pragma once
// The dialogs of the gateway and the game-server session as the client can
// show them so far: the region panel opens through the panel manager; the
// dialogs whose panels are not built yet (the confirm and retry dialogs,
// "RequestErrorPanel", the stop-service notice) are recorded as shown, which
// the client prints.
#include "net/gateway/GatewayDialogs.h"

namespace ZarnDaemon {

class ClientGatewayDialogs final : public ZarnGamePlay::LoggedGatewayDialogs {
public:
  void ShowSwitchNetworkPanel(int mode) override;
};

}  // namespace ZarnDaemon
