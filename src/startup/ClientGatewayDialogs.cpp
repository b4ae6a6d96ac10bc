/*
 * Passes the gateway's dialog requests on to UIManager, converting each one's data into the form
 * the panel expects. Nothing is kept between calls.
 */
#include "startup/ClientGatewayDialogs.h"

#include "platform/engine/Log.h"
#include "ui/UIManager.h"

namespace ZarnDaemon {

using ZarnGameUI::PanelAction;
using ZarnGameUI::UIManager;

ZarnGameUI::PanelParams ConfirmParams(ZarnGamePlay::ConfirmDialog dialog) {
  // The panel reads these by position, so the order is part of the contract: message, confirm and
  // cancel actions, their labels, the one-button flag, then the key. Each field is moved out once
  // from the by-value dialog.
  return {std::move(dialog.message), PanelAction(std::move(dialog.confirm)), PanelAction(std::move(dialog.cancel)),
          std::move(dialog.confirmLabel), std::move(dialog.cancelLabel), dialog.oneButton, std::move(dialog.key)};
}

void ClientGatewayDialogs::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  UIManager::ShowConfirCancelPanel(ConfirmParams(std::move(dialog)));
}

void ClientGatewayDialogs::ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) {
  UIManager::ShowTipPanel(name, ZarnGameUI::ToPanelParams(param));
}

void ClientGatewayDialogs::ShowStopServicePanel(const std::string& info) { UIManager::ShowStopServicePanel(info); }

void ClientGatewayDialogs::ShowSwitchNetworkPanel(int mode) {
  using Mode = ZarnGameUI::SwitchNetworkPanel::Mode;
  // Checked before the cast so that only values from None to SwitchMode, both included, become a
  // Mode. Others are logged and open no panel.
  if (mode < static_cast<int>(Mode::None) || mode > static_cast<int>(Mode::SwitchMode)) {
    zarn::engine::Log::Error("gateway: no region panel mode {}", mode);
    return;
  }
  UIManager::ShowSwitchNetworkPanel(static_cast<Mode>(mode));
}

}  // namespace ZarnDaemon
