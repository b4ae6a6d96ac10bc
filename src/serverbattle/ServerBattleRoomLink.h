#pragma once
// What the server battle manager uses of the battle room and of the loading
// screen: opening a room, sending to it, and the loading screen's progress.
// The default goes to the room client (ServerBattleUDPClient::Instance) and
// the scene change's progress bar; tests put their own in its place. Main
// thread only.
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <string>

namespace ZarnServerBattle {

class ServerBattleRoomLink {
public:
  virtual ~ServerBattleRoomLink() = default;
  virtual void Open(std::int64_t roomId, const std::string& host, int port, const std::string& secretCode, int missionId);
  [[nodiscard]] virtual bool IsOpen() const;
  // Sends one message to the open room; nothing without one.
  virtual void Send(const zarn::io::Json& message);
  // The loading screen's progress, 0 to 1 (0 without a scene change).
  [[nodiscard]] virtual float LoadingProgress() const;
};

}  // namespace ZarnServerBattle
