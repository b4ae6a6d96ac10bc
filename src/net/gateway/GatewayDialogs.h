#pragma once
// What the gateway client shows the player, as the panel manager will offer it:
// the waiting circle, the confirm dialog, the script-driven tip panels, the
// stop-service notice and the server-switch panel. The panel manager is built
// above this module; it implements this interface and the start-up installs
// it (OvixHttpRequest::Setup). Until then the calls are recorded as shown
// dialogs (zarn::ui::DialogRecorder). Every call comes on the main thread.
#include "platform/io/JsonFwd.h"
#include "shell/ConfirmDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

class GatewayDialogs {
public:
  virtual ~GatewayDialogs() = default;
  virtual void ShowPanelLoadingCircle(bool isRequest) = 0;
  virtual void HidePanelLoadingCircle() = 0;
  virtual void ShowConfirCancelPanel(ConfirmDialog dialog) = 0;
  virtual void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) = 0;
  virtual void ShowStopServicePanel(const std::string& info) = 0;
  // Mode 2 is `SwitchMode` of the panel's modes.
  virtual void ShowSwitchNetworkPanel(int mode) = 0;
};

// Stands in for the panels until the panel manager offers them: what the
// player would be shown is recorded (and so printed) with its text key, text
// and buttons; no button can be pressed. A client with some of the panels
// overrides those.
class LoggedGatewayDialogs : public GatewayDialogs {
public:
  void ShowPanelLoadingCircle(bool) override {}
  void HidePanelLoadingCircle() override {}
  void ShowConfirCancelPanel(ConfirmDialog dialog) override;
  void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& param) override;
  void ShowStopServicePanel(const std::string& info) override;
  void ShowSwitchNetworkPanel(int mode) override;
};

}  // namespace ZarnGamePlay
