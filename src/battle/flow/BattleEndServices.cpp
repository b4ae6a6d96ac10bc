/*
 * Answers the calls that the end of a battle makes on its neighbours. Requests go to the network
 * connection, the constraint-guide test to the script host and text lookups to the description
 * formatter. The other methods report through one helper that their neighbour is not connected,
 * then return at once with a neutral result, so the caller goes on without waiting. All of them
 * can be overridden except the one-argument Request, which lands in the virtual one.
 */
#include "battle/flow/BattleEndServices.h"

#include "config/DescriptionFormatter.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "shell/SceneFlowSeams.h"

#include <set>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// The set lives as long as the process and is keyed by the text, so methods that pass the same
// text share one report: BackUIPanel, TopPanelName and CloseUIPanelByName log once between them.
// It has no lock, which main-thread use allows.
void Unconnected(const char* what) {
  static std::set<std::string, std::less<>> told;
  // Looked up before inserting: a call already told of allocates nothing.
  if (told.contains(std::string_view(what))) return;
  told.emplace(what);
  // What is not built yet reports once, as an open seam does.
  Log::Message("end of battle: {} is not connected; the call does nothing", what);
}

}  // namespace

void BattleEndServices::Request(const std::string& route, const zarn::io::Json& body, Reply reply,
                                std::function<void()> timedOut) {
  NetWorkConnection* connection = NetWorkConnection::Instance();
  if (!connection) {
    Log::Error("end of battle: no server connection for \"{}\"", route);
    // The timeout callback can run before Request returns, so a caller must have its own state
    // ready before the call. The reply is not run on this path.
    if (timedOut) timedOut();
    return;
  }
  if (timedOut) connection->RequestOrTakeBack(route, body, std::move(reply), std::move(timedOut));
  else connection->Request(route, body, std::move(reply), true);
}

// Null callbacks become empty std::functions, which test false: the call takes the plain Request
// branch, and without a connection it just logs.
void BattleEndServices::Request(const std::string& route) { Request(route, zarn::io::Json::object(), nullptr, nullptr); }

void BattleEndServices::ShowUIPanel(const std::string& name, bool, const std::vector<zarn::io::Json>&) {
  Unconnected("the panel manager's script panels");
  Log::Message("end of battle: panel \"{}\" would open", name);
}
void BattleEndServices::ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>&) {
  Unconnected("the panel manager's tip panels");
  Log::Message("end of battle: tip panel \"{}\" would open", name);
}
void BattleEndServices::ShowConfirmDialog(ConfirmDialog dialog) {
  Unconnected("the confirm dialog");
  Log::Message("end of battle: confirm dialog \"{}\" would open", dialog.message);
}
void BattleEndServices::CloseAllTipPanels() { Unconnected("the panel manager's tip panels"); }
void BattleEndServices::BackUIPanel() { Unconnected("the panel manager's stack"); }
std::string BattleEndServices::TopPanelName() {
  Unconnected("the panel manager's stack");
  return {};
}
void BattleEndServices::CloseUIPanelByName(const std::string&) { Unconnected("the panel manager's stack"); }
void BattleEndServices::BlurMainCamera(bool) { Unconnected("the scene blur"); }
void BattleEndServices::StopBgMusic() { Unconnected("the audio"); }
void BattleEndServices::StopSoundEffect() { Unconnected("the audio"); }
void BattleEndServices::ResetCameraState() { Unconnected("the camera reset"); }
void BattleEndServices::EnterCameraTrigger(zarn::engine::SceneObject&, zarn::engine::Transform&) {
  Unconnected("the battle camera's triggers");
}
void BattleEndServices::FollowSingleTarget(zarn::engine::Transform*, const zarn::engine::Vector3&) {
  Unconnected("the battle camera's follow");
}
void BattleEndServices::PlayStory(int, std::function<void()> done) {
  Unconnected("the story player");
  if (done) done();
}
bool BattleEndServices::CheckEndBattleGuide() {
  Unconnected("the scripts' guide check");
  return false;
}
bool BattleEndServices::IsInConstraintGuide() { return ZarnDaemon::SceneFlowSeams::ScriptHost().IsInConstraintGuide(); }
std::string BattleEndServices::LocalText(const std::string& key) { return DescriptionFormatter::Instance().DescFormat(key); }

}  // namespace ZarnGamePlay
