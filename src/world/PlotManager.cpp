#include "world/PlotManager.h"

#include "world/PlotServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotManager);

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

std::shared_ptr<PlotServices>& Installed() {
  static std::shared_ptr<PlotServices> services = std::make_shared<PlotServices>();
  return services;
}

}  // namespace

void PlotManager::SetServices(std::shared_ptr<PlotServices> services) {
  Installed() = services ? std::move(services) : std::make_shared<PlotServices>();
}

PlotServices& PlotManager::Services() { return *Installed(); }

SceneObject* PlotManager::InstantiateAvatar(int itemId, int actorId, zarn::engine::Transform& trans) {
  SceneObject* avatar = Services().SpawnAvatar(itemId, actorId);
  if (!avatar) {
    Log::Error("plot: the avatar of hero {} for actor {} cannot be made", itemId, actorId);
    return nullptr;
  }
  avatar->SetName("Plot_avatar_" + trans.Object().Name());
  avatar->GetTransform().SetPositionAndRotation(trans.Position(), trans.Rotation());
  auto& slot = PlotAvatarDic[actorId];
  if (!slot) slot = zarn::engine::Handle<SceneObject>(avatar);
  return avatar;
}

SceneObject* PlotManager::Avatar(int actorId) const {
  const auto found = PlotAvatarDic.find(actorId);
  return found == PlotAvatarDic.end() ? nullptr : found->second.Get();
}

void PlotManager::SetCameraState() { Services().SetPlotCameraState(); }

}  // namespace ZarnGamePlay
