/*
 * Gives the battle HUD its view of the running client through three adapter objects: one over the
 * start-up registry, one over the server battle and its room client, one over the battle panel.
 * The adapters hold no pointers of their own; they look their source up when called and answer
 * with null, zero, an empty text or the panel defaults when it is absent. ConnectHud installs them
 * together with the widgets that serve the actors, and DisconnectHud puts default services back.
 */
#include "startup/HudConnections.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "net/data/Player.h"
#include "platform/engine/Camera.h"
#include "platform/io/Json.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/TimeManager.h"
#include "startup/Daemon.h"

#include <climits>

namespace ZarnDaemon {

namespace {

// Because the registry is read at call time, this object can be installed before the cameras, the
// UI root or the player exist. The pointers it returns may be null and belong to the registry's
// objects, so a caller should ask again instead of keeping them across scenes.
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

// The battle room as the HUD sends to it, the players of the server battle
// and the facts of its server-driven actors.
class RoomHudServerBattle final : public ZarnGameUI::HudServerBattle {
public:
  // Being server-driven is decided by the actor's dynamic type, not by a flag. OwnerUID and
  // TeamTag use the same cast and answer 0 for an actor of another type.
  [[nodiscard]] bool IsServerActor(const ZarnGamePlay::Actor& actor) const override {
    return dynamic_cast<const ZarnServerBattle::ServerActor*>(&actor) != nullptr;
  }
  [[nodiscard]] std::int64_t OwnerUID(const ZarnGamePlay::Actor& actor) const override {
    const auto* unit = dynamic_cast<const ZarnServerBattle::ServerActor*>(&actor);
    return unit ? unit->OwnerUID() : 0;
  }
  [[nodiscard]] int TeamTag(const ZarnGamePlay::Actor& actor) const override {
    const auto* unit = dynamic_cast<const ZarnServerBattle::ServerActor*>(&actor);
    return unit ? unit->TeamTag : 0;
  }
  void SendAct(const zarn::io::Json& message) override { ZarnServerBattle::ServerBattleUDPClient::Instance().SendAct(message); }
  [[nodiscard]] int GetTeamNumberByUID(std::int64_t uid) const override {
    const auto* server = ZarnServerBattle::ServerBattleManager::Instance.Get();
    // The battle manager takes an int, so an id outside its range is answered with team 0 before
    // the cast. Without the test, 4294967297 would typically narrow to 1 and return the team of
    // player 1.
    return server && uid >= INT_MIN && uid <= INT_MAX ? server->GetTeamNumberByUID(static_cast<int>(uid)) : 0;
  }
  [[nodiscard]] int CurrentBattlePlayerCount() const override {
    const auto* server = ZarnServerBattle::ServerBattleManager::Instance.Get();
    // The player list is JSON, so its type is tested first; a value that is not an array counts as
    // no players.
    return server && server->CurrentBattlePlayers.is_array() ? static_cast<int>(server->CurrentBattlePlayers.size()) : 0;
  }
  [[nodiscard]] std::string PlayerRoleName(int index) const override {
    const auto* server = ZarnServerBattle::ServerBattleManager::Instance.Get();
    // With two players, indexes 0 and 1 are read, while -1 and 2 give an empty name. A player
    // entry without a usable roleName gives an empty name too.
    if (!server || !server->CurrentBattlePlayers.is_array() || index < 0 ||
        static_cast<std::size_t>(index) >= server->CurrentBattlePlayers.size())
      return {};
    return zarn::io::JsonMemberAs<std::string>(server->CurrentBattlePlayers[static_cast<std::size_t>(index)], "roleName")
        .value_or(std::string());
  }
};

// The parts of the battle panel that the coordinator holds, looked up at each
// call: without a panel (none opened yet, or destroyed with its scene) the
// defaults answer.
class CoordinatorPanelParts final : public ZarnGameUI::BattlePanelParts {
public:
  [[nodiscard]] bool CanFlyToCollectEnergy() const override { return Live().CanFlyToCollectEnergy(); }
  int AddEnergy() override { return Live().AddEnergy(); }
  [[nodiscard]] zarn::engine::Vector3 GetCurrentEnergyBallPosition() const override { return Live().GetCurrentEnergyBallPosition(); }
  void AddEnergyShownCount(int index) override { Live().AddEnergyShownCount(index); }
  [[nodiscard]] zarn::engine::Vector3 CKLProgressBarPosition() const override { return Live().CKLProgressBarPosition(); }
  [[nodiscard]] zarn::ui::UIWidget* MembersContainerWidget() const override { return Live().MembersContainerWidget(); }
  [[nodiscard]] zarn::engine::SceneObject* MemberGridObject(MemberGrid grid) const override {
    return Live().MemberGridObject(grid);
  }
  bool ShowBossBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                        int iconIndex) override {
    return Live().ShowBossBuffIcon(buffKey, path, time, attackerId, layerCount, iconIndex);
  }
  bool RemoveBossBuffIcon(int buffKey) override { return Live().RemoveBossBuffIcon(buffKey); }

private:
  // Goes from the battle manager to its panel and falls back to one shared default object, so the
  // forwarding methods need no null test. The reference is meant for a single call: the panel
  // behind it can go away with its scene.
  [[nodiscard]] static ZarnGameUI::BattlePanelParts& Live() {
    static ZarnGameUI::BattlePanelParts none;
    ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
    ZarnGameUI::BattleMainUI* panel = manager ? ZarnGameUI::BattlePanelLink::PanelOf(*manager) : nullptr;
    return panel ? *panel : none;
  }
};

}  // namespace

void ConnectHud() {
  // Works on a copy of the current services and replaces three members, so whatever else was set
  // there survives. The actor services below are handled in the same way.
  ZarnGameUI::HudServices hud = ZarnGameUI::Hud::Services();
  hud.View = std::make_shared<RegistryHudView>();
  hud.Server = std::make_shared<RoomHudServerBattle>();
  hud.Panel = std::make_shared<CoordinatorPanelParts>();
  ZarnGameUI::Hud::SetServices(std::move(hud));
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Hud = std::make_shared<ZarnGameUI::HudActorWidgets>();
  ZarnGamePlay::Actor::SetServices(std::move(actors));
}

// The HUD's own services are replaced as a whole, but in the actor services just the Hud member
// changes, since the rest was not set by ConnectHud. It gets a plain ActorHud instead of null, so
// actors still have an object to call.
void DisconnectHud() {
  ZarnGameUI::Hud::SetServices({});
  ZarnGamePlay::ActorServices actors = ZarnGamePlay::Actor::Services();
  actors.Hud = std::make_shared<ZarnGamePlay::ActorHud>();
  ZarnGamePlay::Actor::SetServices(std::move(actors));
}

}  // namespace ZarnDaemon
