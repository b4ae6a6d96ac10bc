/*
 * Gives the neutral answers used while no real services are installed: 0 for numbers and null for
 * objects. Each answer first warns through one helper, once per kind of service.
 */
#include "serverbattle/ServerBattleServices.h"

#include "platform/engine/Log.h"

#include <set>
#include <string_view>

namespace ZarnServerBattle {
namespace {

void NotConnected(std::string_view what) {
  // Stores views and not strings, so callers must pass text that lives on, as the literals below
  // do.
  static std::set<std::string_view> told;
  if (told.insert(what).second) zarn::engine::Log::Warning("server battle: {} is not connected", what);
}

}  // namespace

int ServerBattleServices::PlayerUid() const {
  NotConnected("the signed-in player");
  return 0;
}

zarn::engine::SceneObject* ServerBattleServices::WidgetContainer() const {
  NotConnected("the widget container");
  return nullptr;
}

int ServerBattleServices::PlayerDiamonds() const {
  NotConnected("the player's diamonds");
  return 0;
}

int ServerBattleServices::InventoryCount(int) const {
  NotConnected("the player's inventory");
  return 0;
}

ZarnRender::MainCameraController* ServerBattleServices::CameraController() const {
  NotConnected("the main camera's controller");
  return nullptr;
}

}  // namespace ZarnServerBattle
