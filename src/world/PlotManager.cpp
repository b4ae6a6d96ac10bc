/*
 * Keeps the services shared by the plot components, registers spawned avatars by actor id and
 * turns the end of a drag into a notification. The drag handler exists between activation and
 * deactivation, while the services are static and can be used without an instance.
 */
#include "world/PlotManager.h"

#include "world/PlotServices.h"

#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotManager);

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Built on first use, so the default services exist whichever caller comes first.
std::shared_ptr<PlotServices>& Installed() {
  static std::shared_ptr<PlotServices> services = std::make_shared<PlotServices>();
  return services;
}

}  // namespace

void PlotManager::SetServices(std::shared_ptr<PlotServices> services) {
  // Null puts fresh defaults in place, which lets Services() dereference without a test.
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
  // A second avatar for an id that has a live one is still placed and returned, but Avatar() goes
  // on giving the first.
  if (!slot) slot = zarn::engine::Handle<SceneObject>(avatar);
  return avatar;
}

SceneObject* PlotManager::Avatar(int actorId) const {
  const auto found = PlotAvatarDic.find(actorId);
  return found == PlotAvatarDic.end() ? nullptr : found->second.Get();
}

void PlotManager::OnActivated() {
  if (!zarn::engine::Engine::Current()) return;
  if (!gestures_) gestures_.emplace();
  if (!dragEnd_) {
    // The callback holds a handle instead of a bare pointer, so a drag that ends after the
    // component is gone does nothing.
    dragEnd_ = gestures_->AddDragEndHandler([self = zarn::engine::Handle<PlotManager>(this)](int, zarn::engine::Vector2) {
      if (PlotManager* manager = self.Get()) manager->OnPlayerMoveReleased();
    });
  }
}

void PlotManager::OnDeactivated() {
  if (gestures_ && dragEnd_) gestures_->RemoveHandler(dragEnd_);
  // Emptied so that the next activation, which tests it, subscribes again.
  dragEnd_ = {};
}

void PlotManager::OnPlayerMoveReleased() {
  const BattleTypes type = Services().CurrentBattleType();
  if (type != BattleTypes::PVE && type != BattleTypes::PLOT) return;
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PLOT_MOVE_RELEASED);
}

void PlotManager::SetCameraState() { Services().SetPlotCameraState(); }

}  // namespace ZarnGamePlay
