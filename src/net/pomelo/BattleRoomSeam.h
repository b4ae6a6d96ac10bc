#pragma once
// What the game-server client needs of the battle room: when a live
// game-server connection ends, the battle-room connection is closed too. The
// server-run battle implements it with its room client; until then the client
// is given none.
namespace ZarnGamePlay {

class BattleRoomSeam {
public:
  virtual ~BattleRoomSeam() = default;
  // Main thread. Closes the room connection when there is one; nothing otherwise.
  virtual void DisConnect() = 0;
};

}  // namespace ZarnGamePlay
