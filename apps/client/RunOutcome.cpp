/*
 * Turns the client's live state and the frame loop's result into the exit code and last line of a
 * run. TakeRunSnapshot reads the dialog, scene and network singletons into plain strings, and
 * WaitingFor picks one phrase from them. The caller stores that phrase in RunEnd, where Conclude
 * joins it with the counts and the first logged error. The snapshot has to be taken before the
 * network is stopped, or the step it was at is lost.
 */
#include "apps/client/RunOutcome.h"

#include "apps/client/Signals.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/engine/SceneManager.h"
#include "platform/io/Json.h"
#include "platform/io/JsonLoose.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/AsyncLoadSceneManager.h"

#include <fmt/core.h>

namespace zarn::client {
namespace {

using ZarnGamePlay::NetWorkConnection;

std::string GameServer(const NetWorkConnection& net) {
  const auto host = zarn::io::JsonMemberAs<std::string>(net.Connector, "host");
  const auto port = zarn::io::JsonMemberLooseAs<int>(net.Connector, "port");
  // Either member missing gives a placeholder, so NetworkStep can append the result at any stage
  // of the connection.
  if (!host || !port) return "(no game server address yet)";
  return fmt::format("{}:{}", *host, *port);
}

std::string NetworkStep() {
  auto* net = NetWorkConnection::Instance();
  if (!net) return "the network start-up to begin (the login scene and the shipped bundles)";
  // Checked before the connection state: once in the game only an outstanding request counts as a
  // wait, and "" lets WaitingFor fall through to the scene.
  if (net->IsInGame) return net->IsRequesting() ? "a game-server reply to a request" : "";
  using State = NetWorkConnection::GameServerState;
  switch (net->CurrentGameServerState()) {
    case State::None:
      return net->Connector.is_null() ? "the gateway's start-up and sign-in replies" : "the game-server connection to start";
    case State::StartConnect:
    case State::Connecting: return "the game-server connection to " + GameServer(*net);
    case State::Connected: return "entering the game on " + GameServer(*net);
    case State::Disconnect: return "the game-server reconnection to " + GameServer(*net);
  }
  return "";
}

// A logged error of several lines (a script's search path, say) as one line,
// so that the run's last line is its whole cause: the lines trimmed and
// joined with "; ", or a space after a line that ends with a colon.
std::string OneLine(const std::string& text) {
  // For example "not found:\n\ta.lua\n\tb.lua" becomes "not found: a.lua; b.lua".
  std::string joined;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::size_t first = text.find_first_not_of(" \t", start);
    // On a blank line the search stops at the line break itself, so first equals end and the line
    // is skipped; this also drops the empty piece inside "\r\n". Past this test end is at least 1,
    // so end - 1 cannot wrap.
    if (first != std::string::npos && first < end) {
      const std::size_t last = text.find_last_not_of(" \t", end - 1);
      if (!joined.empty()) joined += joined.back() == ':' ? " " : "; ";
      joined.append(text, first, last + 1 - first);
    }
    start = end + 1;
  }
  return joined;
}

}  // namespace

RunSnapshot TakeRunSnapshot(const std::string& untilScene, bool withGateway) {
  RunSnapshot snapshot;
  if (const auto& dialog = zarn::ui::DialogRecorder::Open()) snapshot.openDialog = zarn::ui::DialogRecorder::Describe(*dialog);
  if (auto* scenes = ZarnDaemon::AsyncLoadSceneManager::Instance.Get(); scenes && scenes->IsLoadingScene())
    snapshot.loadingScene = scenes->CurrentAsyncLoadScene;
  snapshot.activeScene = zarn::engine::SceneManager::ActiveSceneName();
  snapshot.untilScene = untilScene;
  // Without a gateway the step stays empty, so WaitingFor never blames a connection that was not
  // asked for.
  if (withGateway) snapshot.networkStep = NetworkStep();
  return snapshot;
}

std::string WaitingFor(const RunSnapshot& s) {
  if (!s.openDialog.empty()) return "waiting for a button of the open " + s.openDialog;
  if (!s.loadingScene.empty()) return "waiting for the scene \"" + s.loadingScene + "\" to load";
  if (!s.networkStep.empty()) return "waiting for " + s.networkStep;
  if (!s.untilScene.empty())
    return "waiting for the scene \"" + s.untilScene + "\" (the scene \"" + s.activeScene + "\" is in, no change under way)";
  return "nothing pending (the scene \"" + s.activeScene + "\" is in)";
}

// The text brings its own leading "; ", so callers append it unconditionally and a run without
// errors gains nothing.
std::string FirstErrorSuffix(std::size_t errors, const std::string& firstError) {
  if (errors == 0) return {};
  if (errors == 1) return "; the error: " + OneLine(firstError);
  return fmt::format("; the first of {} errors: {}", errors, OneLine(firstError));
}

// The first matching case wins, so a run with both a signal and a time-out exits with the signal's
// code. With 120 frames and 2 seconds, the shared part reads "after 120 frames (2.00 s of game
// time)".
RunVerdict Conclude(const RunEnd& e) {
  const std::string after = fmt::format("after {} frames ({:.2f} s of game time)", e.frames, e.gameSeconds);
  const std::string cause = FirstErrorSuffix(e.errors, e.firstError);
  if (e.signal != 0)
    return {SignalExitCode(e.signal), fmt::format("stopped by {} {}; {}{}", SignalName(e.signal), after, e.waiting, cause)};
  if (e.timedOut)
    return {kExitTimeout, fmt::format("--timeout of {} s ran out {}; {}{}", e.timeoutSeconds, after, e.waiting, cause)};
  if (!e.fault.empty()) return {kExitFailed, fmt::format("the run cannot go on {}: {}{}", after, e.fault, cause)};
  if (!e.missedScene.empty()) {
    return {kExitFailed, fmt::format("scene \"{}\" was not reached within the frame limit ({} frames, {:.2f} s of game time); {}{}",
                                     e.missedScene, e.frames, e.gameSeconds, e.waiting, cause)};
  }
  if (!e.unfinishedPlay.empty())
    return {kExitFailed, fmt::format("the play-through did not complete {}: {}; {}{}", after, e.unfinishedPlay, e.waiting, cause)};
  // Logged errors alone still fail a run that otherwise stopped as asked. The first error is part
  // of this sentence, so the suffix is not appended as well.
  if (e.errors > 0) {
    return {kExitFailed, fmt::format("stopped {}, but the run logged {} error{}; the first: {}", after, e.errors,
                                     e.errors == 1 ? "" : "s", OneLine(e.firstError))};
  }
  return {kExitOk, "stopped " + after};
}

// The frame loop calls this after each frame until it returns text, so "" means "ask again".
std::string SignedInLine() {
  auto* net = NetWorkConnection::Instance();
  if (!net || !net->IsInGame) return "";
  return fmt::format("signed in as user {}, zone {}, game server {}", net->UserId, net->Zone, GameServer(*net));
}

}  // namespace zarn::client
