/*
 * Links the battle room client, the push listener and the server battle manager. What the client
 * reports goes through the live host to the manager, the dialogs, the scripts and the panels,
 * while the listener's battle calls go through the second adapter to the manager or, for the room
 * stage, to the client. The manager is looked up on each call, and the base class answers when
 * there is none. Both directions share the one client instance, which ConnectServerBattleRoom has
 * to give its host before room messages can reach the game.
 */
#include "startup/ServerBattleRoomConnection.h"

#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "config/DescriptionFormatter.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "net/pomelo/BattleRoomSeam.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleRoomHost.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/Daemon.h"
#include "ui/UIManager.h"

#include <utility>

namespace ZarnDaemon {
namespace {

using ZarnServerBattle::ServerBattleManager;
using ZarnServerBattle::ServerBattleUDPClient;

// The player, the requests and the team data; the connection's waiting
// circle; the dialogs and tip panels as the connection shows them; the
// scripts' numbered events; the battle panel's automatic-battle display; the
// panel manager's stack; the server battle manager's joining, count-down,
// reports and preparation while it lives.
class LiveServerBattleRoomHost final : public ZarnServerBattle::ServerBattleRoomHost {
public:
  int PlayerUid() override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->UID : 0;
  }
  // Sends an empty JSON object and passes no reply handler, so nothing here learns how the request
  // ended. Without a connection the request is dropped with a warning, not queued.
  void Request(const std::string& route) override {
    if (ZarnGamePlay::NetWorkConnection* connection = ZarnGamePlay::NetWorkConnection::Instance())
      connection->Request(route, zarn::io::Json::object(), nullptr);
    else zarn::engine::Log::Warning("battle room: no game-server connection for the request {}", route);
  }
  bool InTeam() override {
    const auto team = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("team&&info");
    return team && !team.IsNull();
  }
  void SetLoadingCircle(bool shown) override {
    if (ZarnGamePlay::NetWorkConnection* connection = ZarnGamePlay::NetWorkConnection::Instance())
      connection->SetPanelLoadingCircle(shown);
  }
  void ShowConfirmDialog(const std::string& textKey, std::function<void()> confirm) override {
    ZarnGamePlay::ConfirmDialog dialog;
    // The dialog carries both the key and the text formatted from it.
    dialog.key = textKey;
    dialog.message = ::DescriptionFormatter::Instance().DescFormat(textKey);
    dialog.confirm = std::move(confirm);
    dialog.oneButton = true;
    dialogs_.ShowConfirCancelPanel(std::move(dialog));
  }
  void ShowTipPanel(const std::string& panel, const std::string& textKey) override {
    std::vector<zarn::io::Json> param;
    // An empty key gives the panel an empty parameter list, not a list holding one empty text.
    if (!textKey.empty()) param.emplace_back(::DescriptionFormatter::Instance().DescFormat(textKey));
    dialogs_.ShowTipPanel(panel, param);
  }
  void PostScriptEvent(int id, const zarn::io::Json& message) override {
    // The arguments live on this stack frame and are passed by address, so they are valid only
    // until the post returns. The whole message is their single element.
    ZarnNotification::ScriptArgs args;
    args.elements.emplace_back(message);
    ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(id, &args);
  }
  void BackUIPanel() override { ZarnGameUI::UIManager::BackUIPanel(); }
  void SetAutoBattleState(bool on) override {
    ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
    // The display is changed only when both a battle manager and its panel exist; otherwise the
    // new state is not kept here for a panel that opens later.
    if (ZarnGameUI::BattleMainUI* panel = manager ? ZarnGameUI::BattlePanelLink::PanelOf(*manager) : nullptr)
      panel->SetAutoBattleState(on);
  }

  // The server battle manager, while it lives.
  void OnConnectAccepted(const zarn::io::Json& reply, int areaStage) override {
    ServerBattleManager* manager = ServerBattleManager::Instance.Get();
    if (!manager) return ServerBattleRoomHost::OnConnectAccepted(reply, areaStage);
    // The report and both stage values are set before the scene load is started, so that the load
    // finds them in place. The same number goes into the battle stage, as an enum, and into
    // SubStage, as it came.
    manager->SetServerBattleReport(reply);
    manager->SetBattleStage(static_cast<ZarnServerBattle::BattleStage>(areaStage));
    manager->SubStage = areaStage;
    // Only LoadingStage takes the normal start; every other stage number is treated as a return to
    // a battle already under way.
    if (areaStage == static_cast<int>(ZarnServerBattle::BattleStage::LoadingStage)) manager->ReadyToLoadScene();
    else manager->ReconnectToLoadScene();
  }
  void StartBattleCountDown() override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->StartBattleCountDown();
    else ServerBattleRoomHost::StartBattleCountDown();
  }
  void ManagermentBattleReports(const zarn::io::Json& report) override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->ManagermentBattleReports(report);
    else ServerBattleRoomHost::ManagermentBattleReports(report);
  }
  void HandleBattleInfoEvents(float key) override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->HandleBattleInfoEvents(key);
    else ServerBattleRoomHost::HandleBattleInfoEvents(key);
  }
  // The merged reply is the manager's battle report from here on.
  void InitialDataComplete(const zarn::io::Json& reply) override {
    ServerBattleManager* manager = ServerBattleManager::Instance.Get();
    if (!manager) return ServerBattleRoomHost::InitialDataComplete(reply);
    // The order matters: the reply is stored first, then an alliance boss battle also has its
    // "report" member processed, and only then is the preload data completed. A reply without that
    // member skips the middle step.
    manager->SetServerBattleReport(reply);
    const ZarnGamePlay::BattleManager* coordinator = ZarnGamePlay::BattleManager::Instance.Get();
    if (coordinator && coordinator->CurrentBattleModule() == ZarnGamePlay::BattleModules::MPVE_ALLIANCEBOSS) {
      if (const zarn::io::Json* report = zarn::io::JsonMember(reply, "report")) manager->ManagermentBattleReports(*report);
    }
    manager->AssemblingPreloadResourcesDataCompleted();
  }
  // The loading of the battle is given up: a scene change still under way
  // goes back where it began, a loaded battle is left for "MainScene".
  void LeaveLoadingBattle() override {
    // The scene change is tested first: while one is under way only that is abandoned, and
    // EndBattle is not called even if a coordinator exists. EndBattle is reached when there is no
    // loader or it is idle, and with no coordinator either, nothing happens.
    if (auto* loader = AsyncLoadSceneManager::Instance.Get(); loader && loader->IsLoadingScene()) {
      loader->AbandonChange("the battle room's initial data did not complete");
    } else if (ZarnGamePlay::BattleManager* coordinator = ZarnGamePlay::BattleManager::Instance.Get()) {
      coordinator->EndBattle();
    }
  }

private:
  ClientGatewayDialogs dialogs_;
};

// The room stage is the room client's; the battle's reset, room, end and
// report flag the server battle manager's.
class RoomStageServerBattle final : public ZarnGamePlay::ServerBattleSeam {
public:
  // Here and in the three methods below, the manager is fetched at the moment of the call, so this
  // object may be installed before the manager exists and may outlive it.
  void InitBattleData() override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->InitBattleData();
    else ServerBattleSeam::InitBattleData();
  }
  void CreatBattleUDPClient(const zarn::io::Json& roomInfo, bool isReplay) override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->CreatBattleUDPClient(roomInfo, isReplay);
    else ServerBattleSeam::CreatBattleUDPClient(roomInfo, isReplay);
  }
  void EndBattle() override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->EndBattle();
    else ServerBattleSeam::EndBattle();
  }
  void ExcuteBattleEndReport(const zarn::io::Json* report) override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->ExcuteBattleEndReport(report);
    else ServerBattleSeam::ExcuteBattleEndReport(report);
  }
  // Reads the manager's flag directly, so the answer can change between two calls.
  [[nodiscard]] bool StartHandleBattleEvents() const override {
    const ServerBattleManager* manager = ServerBattleManager::Instance.Get();
    return manager ? manager->StartHandleBattleEvents : ServerBattleSeam::StartHandleBattleEvents();
  }
  [[nodiscard]] Stage CurrentUDPStage() const override {
    // The cast goes by number, not by name: the seam's Stage and the client's BattleUDPStage must
    // keep the same values in the same order, or both this getter and the setter below would
    // report or set a different stage without any error.
    return static_cast<Stage>(ServerBattleUDPClient::Instance().CurrentUDPStage());
  }
  void SetCurrentUDPStage(Stage stage) override {
    ServerBattleUDPClient::Instance().SetCurrentUDPStage(static_cast<ServerBattleUDPClient::BattleUDPStage>(stage));
  }
};

class RoomClientBattleRoom final : public ZarnGamePlay::BattleRoomSeam {
public:
  // Acts on the shared client, so disconnecting through any instance of this class closes the same
  // room connection.
  void DisConnect() override { ServerBattleUDPClient::Instance().DisConnect(); }
};

}  // namespace

// The host is set before the listener gets its server battle, so a battle call arriving through
// the listener finds a client that already has its host.
void ConnectServerBattleRoom() {
  ServerBattleUDPClient::Instance().SetHost(std::make_shared<LiveServerBattleRoomHost>());
  ZarnGamePlay::NetWorkEventsListener::SetServerBattle(std::make_shared<RoomStageServerBattle>());
  SeamRegistry::Connect(Seam::BattleRoomHost);
  SeamRegistry::Connect(Seam::BattleRoomPanelStack);
  SeamRegistry::Connect(Seam::BattleRoomServerBattle);
  SeamRegistry::Connect(Seam::ServerBattle);
}

void DisconnectServerBattleRoom() {
  // The client is disconnected while its host is still set; with the host cleared first, anything
  // the client reports while disconnecting would not reach the live one.
  ServerBattleUDPClient::Instance().DisConnect();
  ServerBattleUDPClient::Instance().SetHost(nullptr);
  ZarnGamePlay::NetWorkEventsListener::SetServerBattle(nullptr);
}

// Each call makes a new object, but they are interchangeable, as none holds state of its own.
std::shared_ptr<ZarnGamePlay::BattleRoomSeam> ServerBattleRoom() { return std::make_shared<RoomClientBattleRoom>(); }

}  // namespace ZarnDaemon
