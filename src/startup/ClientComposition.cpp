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
    LoginHandOver::Install(std::make_shared<OfflineSignIn>(setup.fail));
  } else {
    network_ = NetworkStartup::Make(setup, error);
    if (!network_) return false;
    LoginHandOver::Install(network_);
  }
  SeamRegistry::Connect(Seam::LoginHandOver);
  if (!setup.scriptsFolder.empty()) ZarnGameUI::HostBindLua::GetInstance().SetShippedScriptsFolder(setup.scriptsFolder);
  SceneFlowSeams::Trace = setup.trace;
  // A scene that cannot be loaded is content that cannot be used: the scene
  // flow goes back, but the run would only ask for the scene again.
  if (setup.fail) {
    SceneFlowSeams::ChangeFailed = [fail = setup.fail](const std::string& scene, const std::string&) {
      fail("the scene \"" + scene + "\" could not be loaded");
    };
  }
  return true;
}

void ClientComposition::Stop() {
  SceneFlowSeams::ChangeFailed = nullptr;
  if (!network_) return;
  network_->Stop();
  // The hand-over slot would keep the start-up past the engine otherwise.
  if (LoginHandOver::Installed() == network_.get()) LoginHandOver::Install(nullptr);
  network_.reset();
}

std::string ClientComposition::SeamReport() {
  std::string report;
  for (const SeamRow& row : SeamRegistry::Rows()) {
    const char* state = row.connected ? "connected" : row.filler.empty() ? "not built" : "default";
    report += fmt::format("seam {} ({}): {}\n", row.name, row.module, state);
  }
  return report;
}

}  // namespace ZarnDaemon
