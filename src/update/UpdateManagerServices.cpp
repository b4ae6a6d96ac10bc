/*
 * Default answers to the update code's outside needs: the resource version is kept in a plain
 * member, dialogs go to the logging recorder and a final failure becomes an error line. Each call
 * first tells the seam registry that the default was used.
 */
#include "update/UpdateManagerServices.h"

#include "platform/engine/Log.h"
#include "shell/SeamRegistry.h"

namespace ZarnAux {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

int UpdateManagerServices::ResourceVersion() {
  SeamRegistry::DefaultUsed(Seam::UpdateServices);
  return version_;
}

void UpdateManagerServices::SetResourceVersion(int version) {
  SeamRegistry::DefaultUsed(Seam::UpdateServices);
  version_ = version;
}

void UpdateManagerServices::ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) {
  SeamRegistry::DefaultUsed(Seam::UpdateServices);
  ZarnGamePlay::LoggedGatewayDialogs().ShowConfirCancelPanel(std::move(dialog));
}

void UpdateManagerServices::UpdateFailed(const std::string& why) {
  SeamRegistry::DefaultUsed(Seam::UpdateServices);
  zarn::engine::Log::Error("update: {}", why);
}

}  // namespace ZarnAux
