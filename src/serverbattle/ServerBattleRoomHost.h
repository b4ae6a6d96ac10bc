#pragma once
// What the battle room client asks of the parts around it: the signed-in
// player, the game-server connection and team data, the panels, the scripts,
// the battle panel and the server battle manager. The start-up library fills
// what exists; each default does nothing (or answers "none") and logs once,
// at its first use, that it is not connected. Every call comes on the main
// thread.
#include "platform/io/JsonFwd.h"

#include <functional>
#include <string>

namespace ZarnServerBattle {

class ServerBattleRoomHost {
public:
  virtual ~ServerBattleRoomHost() = default;

  // The own player id (0 when unknown).
  [[nodiscard]] virtual int PlayerUid();
  // A game-server request without data or callback.
  virtual void Request(const std::string& route);
  // True when the player data holds the player's team ("team&&info").
  [[nodiscard]] virtual bool InTeam();

  // The waiting circle: shown with its counter 1, or hidden with it 0.
  virtual void SetLoadingCircle(bool shown);
  // The one-button confirm dialog with the localised text of textKey.
  virtual void ShowConfirmDialog(const std::string& textKey, std::function<void()> confirm);
  // A script tip panel by name, with the localised text of textKey as its
  // only argument, or with none when textKey is empty.
  virtual void ShowTipPanel(const std::string& panel, const std::string& textKey);
  // Goes back from the current panel.
  virtual void BackUIPanel();
  // A numbered script event with the room's message.
  virtual void PostScriptEvent(int id, const zarn::io::Json& message);
  // The battle panel's automatic-battle display, when the panel exists.
  virtual void SetAutoBattleState(bool on);

  // The server battle manager. An accepted connect reply: the reply becomes
  // the battle report, the manager's stage and sub-stage take areaStage, and
  // the scene is loaded fresh (stage 1) or to catch up.
  virtual void OnConnectAccepted(const zarn::io::Json& reply, int areaStage);
  virtual void StartBattleCountDown();
  // One act-4 batch (report key to records), then each key in order.
  virtual void ManagermentBattleReports(const zarn::io::Json& report);
  virtual void HandleBattleInfoEvents(float key);
  // The initial data is complete; reply is the merged connect reply. The
  // manager stores its reports in an alliance-boss battle, marks the data
  // complete and, when the scene is in, continues the preparation.
  virtual void InitialDataComplete(const zarn::io::Json& reply);
  // The connected room fell silent: the return-or-give-up dialog of the
  // reconnect path (return to the room, or leave it).
  virtual void ShowReconnectDialog();
  // The room was left before its initial data completed: the battle that was
  // loading is given up and the player goes back.
  virtual void LeaveLoadingBattle();
};

}  // namespace ZarnServerBattle
