#pragma once
// The login scene's hand-over to the network start-up in the running client:
// the shipped bundles first (as the hot update leaves them), then the
// connection component on the start-up object, connected to the parts above
// it, and the gateway client, and the start-up runs against the gateway. The
// channel's locale goes to the connection, and with an identity service the
// device's publisher SDK stands in for the channel sign-in. The repair's
// restart forgets the update-check panel and sends the start-up request anew.
#include "shell/LoginHandOver.h"

#include <functional>
#include <memory>
#include <string>

namespace zarn::device {
class HeadlessPublisherSdk;
}
namespace zarn::io {
class NetService;
}

namespace ZarnDaemon {

struct ClientSetup;

class NetworkStartup final : public LoginHandOver, public std::enable_shared_from_this<NetworkStartup> {
public:
  // Null, with the reason in error, for a certificate file that cannot be
  // read or an identity service that is not HTTPS; else the gateway
  // addresses are set.
  static std::shared_ptr<NetworkStartup> Make(const ClientSetup& setup, std::string& error);
  ~NetworkStartup() override;
  NetworkStartup(const NetworkStartup&) = delete;
  NetworkStartup& operator=(const NetworkStartup&) = delete;

  void ShowSwitchNetworkPanel() override;
  void InitGameAgain() override;
  void Stop();

private:
  NetworkStartup() = default;
  void StartOnLoginScene();

  std::string developerUser_;
  std::string caText_;
  std::unique_ptr<zarn::device::HeadlessPublisherSdk> publisherSdk_;
  std::function<void(const std::string&)> fail_;
  std::unique_ptr<zarn::io::NetService> service_;
  bool started_ = false;
};

}  // namespace ZarnDaemon
