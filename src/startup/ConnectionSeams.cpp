/*
 * Answers questions about the game server from the live connection and the player data store. The
 * connection is looked up on every call, so these objects can be made before it exists.
 */
#include "startup/ConnectionSeams.h"

#include "config/ClientBuildingConfigs.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;

bool LiveServerConnection::IsInGame() const {
  const NetWorkConnection* connection = NetWorkConnection::Instance();
  return connection && connection->IsInGame;
}

std::int64_t LiveServerConnection::EnergyCTS() const {
  const auto node = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("player_info&&energyCTS");
  // A value that is missing or not readable as an integer gives 0.
  return node.AsInt64().value_or(0);
}

void ConnectionMissingAssetReporter::Notify(const std::string& route, nlohmann::json body) {
  // Without a connection the report is dropped, not queued for later.
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->Notify(route, zarn::io::Json(body));
}

std::string ConnectionMissingAssetReporter::BuildVersion() const { return ClientBuildingConfigs::BuildVersion; }

}  // namespace ZarnDaemon
