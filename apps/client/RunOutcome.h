#pragma once
// How a run of the headless client ends: its exit code, and for a run that
// ends without meeting its stop condition, what it was waiting for (the open
// dialog, else the scene load, else the network step), for its last line.
#include <cstddef>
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

// How the run ended, as the frame loop saw it.
struct RunEnd {
  int frames = 0;
  double gameSeconds = 0;
  int signal = 0;              // the stop signal, 0 for none
  bool timedOut = false;
  double timeoutSeconds = 0;
  std::string fault;           // why the run could not go on (the first error gives the detail), "" for nothing
  std::string missedScene;     // the --until-scene scene it did not reach, "" for none
  std::string unfinishedPlay;  // why the --play-through did not complete, "" when it did or was not asked for
  std::string waiting;         // WaitingFor of the last frame
  std::size_t errors = 0;      // errors logged
  std::string firstError;
};

struct RunVerdict {
  int code = kExitOk;
  std::string lastLine;  // without the program's name
};

// "; the first of N errors: <first>" (or "; the error: <it>") to end a failed
// run's last line with, or "" when no error was logged.
[[nodiscard]] std::string FirstErrorSuffix(std::size_t errors, const std::string& firstError);

// The exit code and the last line: a stop signal, then --timeout, then a fault,
// then a missed scene, then an unfinished play-through, then logged errors; a run that logged an error never
// exits 0, and every line of a failed run names the first error.
[[nodiscard]] RunVerdict Conclude(const RunEnd& end);
// "signed in as user U, zone Z, game server host:port" once the connection
// has entered the game; "" before.
[[nodiscard]] std::string SignedInLine();

}  // namespace zarn::client
