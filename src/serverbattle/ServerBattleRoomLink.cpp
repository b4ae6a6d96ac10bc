/*
 * Joins the battle manager to the shared room client and to the scene loader's progress. It keeps
 * no state, so each answer reflects the current client or loader.
 */
#include "serverbattle/ServerBattleRoomLink.h"

#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/AsyncLoadSceneManager.h"

namespace ZarnServerBattle {

void ServerBattleRoomLink::Open(std::int64_t roomId, const std::string& host, int port, const std::string& secretCode,
                                int missionId) {
  ServerBattleUDPClient::Instance().CreatClient(roomId, host, port, secretCode, missionId);
}

// Says only that a client object exists; the room may not have accepted the connection yet.
bool ServerBattleRoomLink::IsOpen() const { return ServerBattleUDPClient::Instance().UdpClient() != nullptr; }

void ServerBattleRoomLink::Send(const zarn::io::Json& message) { ServerBattleUDPClient::Instance().SendAct(message); }

float ServerBattleRoomLink::LoadingProgress() const {
  const auto* loader = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
  return loader ? loader->CurrentProgress : 0.0f;
}

}  // namespace ZarnServerBattle
