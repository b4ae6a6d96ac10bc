/*
 * Puts the server battle manager on the start-up object and ties it to the rest of the client: it
 * gets services that read the Daemon registry and the inventory, a runner that lets the battle
 * coordinator drive it, and its unit actions. Disconnecting takes back the runner and the shared
 * instance, but leaves the component on the object.
 */
#include "startup/ServerBattleConnection.h"

#include "battle/flow/BattleManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/engine/SceneObject.h"
#include "render/MainCameraController.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleManagerRunner.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerUnitActions.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

namespace {

using ZarnServerBattle::ServerBattleManager;

class RegistryServerBattleServices final : public ZarnServerBattle::ServerBattleServices {
public:
  // Zero also stands for no player, so a caller cannot tell a missing player from a UID of 0; the
  // diamonds below behave the same way.
  [[nodiscard]] int PlayerUid() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->UID : 0;
  }
  [[nodiscard]] zarn::engine::SceneObject* WidgetContainer() const override { return Daemon::UICanBeDestroyedContainer.Get(); }
  [[nodiscard]] int PlayerDiamonds() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->Diamonds() : 0;
  }
  [[nodiscard]] int InventoryCount(int itemId) const override {
    return ZarnGamePlay::InstanceDataManager::GetInstance().GetInventoryCount(itemId);
  }
  [[nodiscard]] ZarnRender::MainCameraController* CameraController() const override {
    return Daemon::MainCameraController.Get();
  }
};

void SetServerRunner(std::shared_ptr<ZarnGamePlay::ServerBattleRunner> runner) {
  ZarnGamePlay::BattleManager* coordinator = ZarnGamePlay::BattleManager::Instance.Get();
  if (!coordinator) return;
  // The services are replaced as a whole, so the current set is copied and only its Server entry
  // changed; building a new set would lose the other entries. Without a coordinator the runner is
  // dropped, and nothing installs it later.
  ZarnGamePlay::BattleFlowServices services = coordinator->Services();
  services.Server = std::move(runner);
  coordinator->SetServices(std::move(services));
}

}  // namespace

void ConnectServerBattle(zarn::engine::SceneObject& startUpObject) {
  // A component already present is reused, so a second call does not add another manager; it only
  // gives the same one new services, runner and units.
  auto* manager = startUpObject.GetComponent<ServerBattleManager>();
  if (!manager) manager = startUpObject.AddComponent<ServerBattleManager>();
  ServerBattleManager::Instance = manager;
  manager->SetServices(std::make_shared<RegistryServerBattleServices>());
  SetServerRunner(std::make_shared<ZarnServerBattle::ServerBattleManagerRunner>(manager));
  SeamRegistry::Connect(Seam::ServerBattleServices);
  manager->SetUnits(std::make_shared<ZarnServerBattle::ServerUnitActions>());
  SeamRegistry::Connect(Seam::ServerUnits);
}

void DisconnectServerBattle() {
  SetServerRunner(nullptr);
  ServerBattleManager::Instance.Reset();
  SeamRegistry::Connect(Seam::ServerBattleServices, false);
  SeamRegistry::Connect(Seam::ServerUnits, false);
}

}  // namespace ZarnDaemon
