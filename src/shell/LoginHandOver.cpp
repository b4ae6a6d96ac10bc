/*
 * Keeps one process-wide hand-over object under shared ownership and forwards the start of the
 * login flow to it; a later Install replaces the earlier object.
 */
#include "shell/LoginHandOver.h"

#include "platform/engine/Log.h"
#include "shell/SeamRegistry.h"

namespace ZarnDaemon {

namespace {
// Returned by reference so Install can assign to it; created on first use.
std::shared_ptr<LoginHandOver>& Slot() {
  static std::shared_ptr<LoginHandOver> handOver;
  return handOver;
}
}  // namespace

void LoginHandOver::Install(std::shared_ptr<LoginHandOver> handOver) { Slot() = std::move(handOver); }

LoginHandOver* LoginHandOver::Installed() { return Slot().get(); }

void LoginHandOver::Start() {
  if (auto* handOver = Slot().get()) {
    handOver->ShowSwitchNetworkPanel();
  } else {
    SeamRegistry::DefaultUsed(Seam::LoginHandOver);
    zarn::engine::Log::Warning("the login scene is ready but no network start-up takes the hand-over");
  }
}

}  // namespace ZarnDaemon
