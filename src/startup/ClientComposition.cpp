/*
 * Chooses who takes over after the login scene and undoes that choice at the end. Compose installs
 * either the offline sign-in or a NetworkStartup, which it shares with the hand-over slot;
 * network_ is set only in the second case, and Stop acts on nothing else.
 */
#include "startup/ClientComposition.h"

#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/NetworkStartup.h"
#include "startup/OfflineSignIn.h"
#include "ui/HostBindLua.h"

#include <fmt/format.h>

namespace ZarnDaemon {

ClientComposition::ClientComposition() = default;

ClientComposition::~ClientComposition() { Stop(); }

bool ClientComposition::Compose(const ClientSetup& setup, std::string& error) {
  if (setup.gatewayHost.empty()) {
    LoginHandOver::Install(std::make_shared<OfflineSignIn>());
  } else {
    network_ = NetworkStartup::Make(setup, error);
    if (!network_) return false;
    LoginHandOver::Install(network_);
  }
  SeamRegistry::Connect(Seam::LoginHandOver);
  if (!setup.scriptsFolder.empty()) ZarnGameUI::HostBindLua::GetInstance().SetShippedScriptsFolder(setup.scriptsFolder);
  SceneFlowSeams::Trace = setup.trace;
  return true;
}

void ClientComposition::Stop() {
  // Returns at once for an offline run or a second call, so the destructor may follow an explicit
  // Stop.
  if (!network_) return;
  network_->Stop();
  // The hand-over slot would keep the start-up past the engine otherwise.
  if (LoginHandOver::Installed() == network_.get()) LoginHandOver::Install(nullptr);
  // Released last, because the comparison above needs the pointer to tell this start-up's own
  // hand-over from one installed by somebody else, which stays.
  network_.reset();
}

std::string ClientComposition::SeamReport() {
  std::string report;
  for (const SeamRow& row : SeamRegistry::Rows()) {
    // A connected seam reports "connected" whatever its filler; only an unconnected one is told
    // apart by whether the filler is empty.
    const char* state = row.connected ? "connected" : row.filler.empty() ? "not built" : "default";
    report += fmt::format("seam {} ({}): {}\n", row.name, row.module, state);
  }
  return report;
}

}  // namespace ZarnDaemon
