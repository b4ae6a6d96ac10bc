#pragma once
// What the server clock's tick reads of the server connection and the player
// data. The connection and the player data store fill it in when they are
// built; until then the start-up object passes none and the tick takes the
// player as not in the game.
//
// The connection's side of the other exchanges with this subsystem needs no
// seam here: its reply dispatch calls TimeManager::SetServerTimeStamp, and its
// reply handling keeps an IGBHoldBack (NotificationCenter.h) while it merges a
// reply and runs the reply's callback.
#include <cstdint>

namespace ZarnGamePlay {

class ServerConnectionSeam {
public:
  virtual ~ServerConnectionSeam() = default;

  // True from a successful after-enter-game reply until the connection is
  // dropped or the player logs out.
  [[nodiscard]] virtual bool IsInGame() const = 0;
  // The server time of the player's last energy change
  // ("player_info&&energyCTS").
  [[nodiscard]] virtual std::int64_t EnergyCTS() const = 0;
};

}  // namespace ZarnGamePlay
