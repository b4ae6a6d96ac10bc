#include "startup/ClientGatewayDialogs.h"

#include "platform/engine/Log.h"
#include "ui/UIManager.h"

namespace ZarnDaemon {

void ClientGatewayDialogs::ShowSwitchNetworkPanel(int mode) {
  using Mode = ZarnGameUI::SwitchNetworkPanel::Mode;
  if (mode < static_cast<int>(Mode::None) || mode > static_cast<int>(Mode::SwitchMode)) {
    zarn::engine::Log::Error("gateway: no region panel mode {}", mode);
    return;
  }
  ZarnGameUI::UIManager::ShowSwitchNetworkPanel(static_cast<Mode>(mode));
}

}  // namespace ZarnDaemon
