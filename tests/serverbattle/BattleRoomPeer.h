#pragma once
// The battle room peer (tools/peers/battle_room_peer.py) as a child process on
// 127.0.0.1, ended by its process id when the object goes, and a wait that
// runs the main-thread queue meanwhile.
#include "../platform/io/TestSupport.h"
#include "shell/DoOnMainThread.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ZarnServerBattle::testing {

class BattleRoomPeer {
public:
  explicit BattleRoomPeer(std::vector<std::string> options) : process_(Args(std::move(options))) {}
  [[nodiscard]] int Port() const noexcept { return process_.Port(); }

private:
  static std::vector<std::string> Args(std::vector<std::string> options) {
    std::vector<std::string> args = {"python3", zarn::io::testing::PeersDir() + "/battle_room_peer.py", "--max-seconds", "90"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  zarn::io::testing::PeerProcess process_;
};

// Runs the main-thread queue until done() holds or the real time is up. The
// limit only ends a wait that is failing anyway, so it is ample for a busy machine.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30),
                    const std::function<void()>& each = {}) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (each) each();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace ZarnServerBattle::testing
