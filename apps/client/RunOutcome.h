#pragma once
// How a run of the headless client ends: its exit code, and for a run that
// ends without meeting its stop condition, what it was waiting for (the open
// dialog, else the scene load, else the network step), for its last line.
#include <string>

namespace zarn::client {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // unusable content or settings, or --until-scene not reached
inline constexpr int kExitUsage = 2;    // the command line was refused
inline constexpr int kExitTimeout = 3;  // --timeout ran out
// A stop signal exits with 128 + its number (130 for SIGINT, 143 for SIGTERM).
[[nodiscard]] constexpr int SignalExitCode(int signal) noexcept { return 128 + signal; }

// What the run was doing when it ended, as read from the client's state.
struct RunSnapshot {
  std::string openDialog;    // the open dialog described, "" for none
  std::string loadingScene;  // the scene a scene change is loading, "" for none
  std::string activeScene;
  std::string untilScene;    // the --until-scene scene, "" for none
  std::string networkStep;   // the network step not yet done, "" for none
};

// Reads the running client: the dialog recorder, the scene change, the
// network connection (with a gateway only).
[[nodiscard]] RunSnapshot TakeRunSnapshot(const std::string& untilScene, bool withGateway);
// "waiting for ..." in words, the most telling first.
[[nodiscard]] std::string WaitingFor(const RunSnapshot& snapshot);
// "signed in as user U, zone Z, game server host:port" once the connection
// has entered the game; "" before.
[[nodiscard]] std::string SignedInLine();

}  // namespace zarn::client
