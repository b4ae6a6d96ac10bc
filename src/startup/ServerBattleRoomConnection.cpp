#include "startup/ServerBattleRoomConnection.h"

#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "net/pomelo/BattleRoomSeam.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "serverbattle/ServerBattleRoomHost.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {
namespace {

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
};

// The room stage is the room client's; the rest of the server battle is not
// built yet and keeps the recording default.
class RoomStageServerBattle final : public ZarnGamePlay::ServerBattleSeam {
public:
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
