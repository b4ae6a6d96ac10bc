#include "startup/HudConnections.h"

#include "battle/actors/Actor.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "net/data/Player.h"
#include "platform/engine/Camera.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/TimeManager.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

namespace {

class RegistryHudView final : public ZarnGameUI::HudView {
public:
  [[nodiscard]] zarn::engine::Camera* GameCamera() const override { return Daemon::MainCameraComponent.Get(); }
  [[nodiscard]] zarn::engine::Camera* WidgetCamera() const override { return Daemon::WidgetCamera.Get(); }
  [[nodiscard]] zarn::ui::UIRoot* Root() const override { return Daemon::UIRoot.Get(); }
  [[nodiscard]] zarn::engine::SceneObject* WidgetContainer() const override { return Daemon::UICanBeDestroyedContainer.Get(); }
  [[nodiscard]] std::string PlayerName() const override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->Name() : std::string();
  }
  [[nodiscard]] std::int64_t ServerTimeStamp() const override {
    const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
    return clock ? clock->GetServerTimeStamp() : 0;
  }
};

// The battle room as the HUD sends to it; the facts of server-driven actors
// stay on their defaults until the server battle's actors exist.
class RoomHudServerBattle final : public ZarnGameUI::HudServerBattle {
public:
  void SendAct(const zarn::io::Json& message) override { ZarnServerBattle::ServerBattleUDPClient::Instance().SendAct(message); }
};

}  // namespace

void ConnectHud() {
  ZarnGameUI::HudServices hud = ZarnGameUI::Hud::Services();
  hud.View = std::make_shared<RegistryHudView>();
  hud.Server = std::make_shared<RoomHudServerBattle>();
  ZarnGameUI::Hud::SetServices(std::move(hud));
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Hud = std::make_shared<ZarnGameUI::HudActorWidgets>();
  ZarnGamePlay::Actor::SetServices(std::move(actors));
}

void DisconnectHud() {
  ZarnGameUI::Hud::SetServices({});
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Hud = std::make_shared<ZarnGamePlay::ActorHud>();
  ZarnGamePlay::Actor::SetServices(std::move(actors));
}

}  // namespace ZarnDaemon
