#include "startup/ServerBattleRoomConnection.h"

#include "battle/flow/BattleManager.h"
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
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"

#include <utility>

namespace ZarnDaemon {
namespace {

using ZarnServerBattle::ServerBattleManager;
using ZarnServerBattle::ServerBattleUDPClient;

class LiveServerBattleRoomHost final : public ZarnServerBattle::ServerBattleRoomHost {
public:
  int PlayerUid() override {
    const ZarnGamePlay::Player* player = Daemon::Player.Get();
    return player ? player->UID : 0;
  }
  void Request(const std::string& route) override {
    if (ZarnGamePlay::NetWorkConnection* connection = ZarnGamePlay::NetWorkConnection::Instance())
      connection->Request(route, zarn::io::Json::object(), nullptr);
    else zarn::engine::Log::Warning("battle room: no game-server connection for the request {}", route);
  }
  bool InTeam() override {
    const auto team = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("team&&info");
    return team && !team.IsNull();
  }

  // The server battle manager, while it lives.
  void OnConnectAccepted(const zarn::io::Json& reply, int areaStage) override {
    ServerBattleManager* manager = ServerBattleManager::Instance.Get();
    if (!manager) return ServerBattleRoomHost::OnConnectAccepted(reply, areaStage);
    manager->SetServerBattleReport(reply);
    manager->SetBattleStage(static_cast<ZarnServerBattle::BattleStage>(areaStage));
    manager->SubStage = areaStage;
    static bool told = false;
    if (!std::exchange(told, true)) zarn::engine::Log::Warning("battle room: the server battle's scene load is not built; the join stops here");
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
    manager->SetServerBattleReport(reply);
    const ZarnGamePlay::BattleManager* coordinator = ZarnGamePlay::BattleManager::Instance.Get();
    if (coordinator && coordinator->CurrentBattleModule() == ZarnGamePlay::BattleModules::MPVE_ALLIANCEBOSS) {
      if (const zarn::io::Json* report = zarn::io::JsonMember(reply, "report")) manager->ManagermentBattleReports(*report);
    }
    manager->AssemblingPreloadResourcesDataCompleted();
  }
};

// The room stage is the room client's; the battle's reset, end and report
// flag the server battle manager's; opening a battle's room is not built yet
// and keeps the recording default.
class RoomStageServerBattle final : public ZarnGamePlay::ServerBattleSeam {
public:
  void InitBattleData() override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->InitBattleData();
    else ServerBattleSeam::InitBattleData();
  }
  void EndBattle() override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->EndBattle();
    else ServerBattleSeam::EndBattle();
  }
  void ExcuteBattleEndReport(const zarn::io::Json* report) override {
    if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->ExcuteBattleEndReport(report);
    else ServerBattleSeam::ExcuteBattleEndReport(report);
  }
  [[nodiscard]] bool StartHandleBattleEvents() const override {
    const ServerBattleManager* manager = ServerBattleManager::Instance.Get();
    return manager ? manager->StartHandleBattleEvents : ServerBattleSeam::StartHandleBattleEvents();
  }
  [[nodiscard]] Stage CurrentUDPStage() const override {
    return static_cast<Stage>(ServerBattleUDPClient::Instance().CurrentUDPStage());
  }
  void SetCurrentUDPStage(Stage stage) override {
    ServerBattleUDPClient::Instance().SetCurrentUDPStage(static_cast<ServerBattleUDPClient::BattleUDPStage>(stage));
  }
};

class RoomClientBattleRoom final : public ZarnGamePlay::BattleRoomSeam {
public:
  void DisConnect() override { ServerBattleUDPClient::Instance().DisConnect(); }
};

}  // namespace

void ConnectServerBattleRoom() {
  ServerBattleUDPClient::Instance().SetHost(std::make_shared<LiveServerBattleRoomHost>());
  ZarnGamePlay::NetWorkEventsListener::SetServerBattle(std::make_shared<RoomStageServerBattle>());
  SeamRegistry::Connect(Seam::BattleRoomHost);
  SeamRegistry::Connect(Seam::ServerBattle);
}

void DisconnectServerBattleRoom() {
  ServerBattleUDPClient::Instance().DisConnect();
  ServerBattleUDPClient::Instance().SetHost(nullptr);
  ZarnGamePlay::NetWorkEventsListener::SetServerBattle(nullptr);
}

std::shared_ptr<ZarnGamePlay::BattleRoomSeam> ServerBattleRoom() { return std::make_shared<RoomClientBattleRoom>(); }

}  // namespace ZarnDaemon
