#pragma once
// The running client's composition: what the program hands over from its
// command line, and everything connected from it. Without a gateway the login
// scene hands over to the offline sign-in; with one, the network start-up
// takes the hand-over once the login scene is in: the connection component
// joins the start-up object with its host, dialogs, player, clock and push
// routes, the gateway client gets its addresses and dialogs, and the push
// handlers their host. The scene flow's own seams are connected by the
// start-up object when it is created (Daemon::OnCreated).
#include <functional>
#include <memory>
#include <string>

namespace ZarnDaemon {

struct ClientSetup {
  // The gateway, as the program took its option apart: an empty host is the
  // offline sign-in; port 0 keeps the addresses' own ports.
  std::string gatewayScheme = "https";
  std::string gatewayHost;
  int gatewayPort = 0;
  std::string caFile;         // PEM certificate authorities trusted besides the system's
  std::string developerUser;  // signs in as this user once the start-up is through
  std::string scriptsFolder;  // the shipped scripts; empty: the content's "Lua" folder
  // Told every step of the scene flow in words.
  std::function<void(const std::string&)> trace;
};

class NetworkStartup;

class ClientComposition {
public:
  ClientComposition();
  ~ClientComposition();  // Stop()
  ClientComposition(const ClientComposition&) = delete;
  ClientComposition& operator=(const ClientComposition&) = delete;

  // Installs the login scene's hand-over. False, with the reason in error,
  // for a certificate file that cannot be read; nothing is installed then.
  bool Compose(const ClientSetup& setup, std::string& error);
  // Stops the connection and the gateway client before the engine goes.
  void Stop();

  // One line per seam: "seam <name> (<module>): connected|default|not built".
  [[nodiscard]] static std::string SeamReport();

private:
  std::shared_ptr<NetworkStartup> network_;
};

}  // namespace ZarnDaemon
