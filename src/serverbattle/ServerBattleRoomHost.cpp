#include "serverbattle/ServerBattleRoomHost.h"

#include "platform/engine/Log.h"
#include "platform/ui/DialogRecorder.h"

#include <mutex>
#include <set>
#include <string_view>

namespace ZarnServerBattle {
namespace {

void NotConnected(std::string_view what) {
  // The lock covers both the lookup and the insertion, so two threads with the same text still log
  // it once.
  static std::mutex lock;
  // Holds its own strings because many texts are put together for the call and are gone
  // afterwards. std::less<> lets find take the view without building a string.
  static std::set<std::string, std::less<>> told;
  std::lock_guard guard(lock);
  if (told.find(what) != told.end()) return;
  told.emplace(what);
  zarn::engine::Log::Warning("battle room: {} is not connected; nothing is done", what);
}

}  // namespace

int ServerBattleRoomHost::PlayerUid() {
  NotConnected("the player id");
  return 0;
}
// The route is part of the text, so each different route gets its own single warning.
void ServerBattleRoomHost::Request(const std::string& route) { NotConnected("the game-server request " + route); }
bool ServerBattleRoomHost::InTeam() {
  NotConnected("the team data");
  return false;
}
void ServerBattleRoomHost::SetLoadingCircle(bool) { NotConnected("the waiting circle"); }
// The dialogs are recorded all the same, so a headless run shows what the
// player was asked.
void ServerBattleRoomHost::ShowConfirmDialog(const std::string& textKey, std::function<void()>) {
  // The confirm callback is dropped: whatever a caller hangs on the confirmation does not happen
  // with this default.
  NotConnected("the confirm dialog \"" + textKey + "\"");
  zarn::ui::DialogRecorder::Shown({textKey, "", {"Confirm"}});
}
void ServerBattleRoomHost::ShowTipPanel(const std::string& panel, const std::string& textKey) {
  NotConnected("the tip panel \"" + panel + "\"");
  zarn::ui::DialogRecorder::Shown({panel, textKey, {}});
}
void ServerBattleRoomHost::BackUIPanel() { NotConnected("the panel stack"); }
void ServerBattleRoomHost::PostScriptEvent(int id, const zarn::io::Json&) {
  NotConnected("the script event " + std::to_string(id));
}
void ServerBattleRoomHost::SetAutoBattleState(bool) { NotConnected("the battle panel"); }
void ServerBattleRoomHost::OnConnectAccepted(const zarn::io::Json&, int) { NotConnected("the server battle manager"); }
void ServerBattleRoomHost::StartBattleCountDown() { NotConnected("the server battle count-down"); }
void ServerBattleRoomHost::ManagermentBattleReports(const zarn::io::Json&) { NotConnected("the report timeline"); }
void ServerBattleRoomHost::HandleBattleInfoEvents(float) { NotConnected("the battle clock of the reports"); }
void ServerBattleRoomHost::InitialDataComplete(const zarn::io::Json&) { NotConnected("the server battle preparation"); }
void ServerBattleRoomHost::ShowReconnectDialog() { NotConnected("the reconnect dialog"); }
void ServerBattleRoomHost::LeaveLoadingBattle() { NotConnected("the server battle's loading"); }

}  // namespace ZarnServerBattle
