#pragma once
// The login scene's hand-over to the network start-up. The start-up screen
// calls Start() once the logo is up; the network start-up installs itself here
// and begins: background music, server addresses, network data, locale and
// table files, the gateway ping and the start-up request, until the player is
// signed in, and then asks the scene change for "MainScene" (or the guide's
// scene).
//
// Until it is installed, Start() logs that nothing takes the hand-over.
//
// The network start-up also drives the repair button (Daemon::CanFixClient and
// Daemon::ConfigFixClientButton): false when it sends the start-up request,
// true on a reply without a redirection.
#include <memory>

namespace ZarnDaemon {

class LoginHandOver {
public:
  virtual ~LoginHandOver() = default;
  // NetWorkConnection.ShowSwitchNetworkPanel: deletes the persistent data when
  // the application version changed, then starts the network start-up.
  virtual void ShowSwitchNetworkPanel() = 0;
  // The client repair's restart: forgets the update-check panel it showed
  // (NetWorkConnection.CheckUpdatePanel = null) and sends the start-up
  // request anew (NetWorkConnection.InitGame).
  virtual void InitGameAgain() = 0;

  static void Install(std::shared_ptr<LoginHandOver> handOver);
  [[nodiscard]] static LoginHandOver* Installed();
  static void Start();
};

}  // namespace ZarnDaemon
