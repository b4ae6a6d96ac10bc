#pragma once
// What the push handlers ask of the parts above this module. The start-up
// library installs implementations (NetWorkEventsListener::SetHost and
// SetServerBattle); until then these bases do what a client without those
// parts would. Every call comes on the main thread.
#include "platform/io/Json.h"

#include <string>
#include <vector>

namespace ZarnNotification {
struct ScriptArgs;
}

namespace ZarnGamePlay {

class PushHost {
public:
  virtual ~PushHost() = default;
  // The progress of the scene change: 1 or more once the last one completed;
  // below 1 while one is under way or before the first has completed.
  [[nodiscard]] virtual float SceneLoadProgress() { return 1.0F; }
  virtual void CloseUIPanelByName(const std::string& name) {}
  // The battle's team information is reset (the team broke up).
  virtual void ResetTeamInfo() {}
  // Calls a script function by name with the arguments (null: none).
  virtual void CallScript(const std::string& function, const ZarnNotification::ScriptArgs* args) {}
  virtual void SendChannelCustomEventToLua(int customEventCode) {}
  // A request with no body and no callback to the game server; the default
  // goes through the connection's request queue.
  virtual void Request(const std::string& route);
};

// The server-run battle as the pushes drive it. The default records every
// call it is handed (the server-run battle replaces it; tests read it) and
// keeps the room stage the handlers check.
class ServerBattleSeam {
public:
  enum class Stage { None = 0, Connecting = 1, Connected = 2 };

  virtual ~ServerBattleSeam() = default;
  virtual void InitBattleData() { Calls.emplace_back("InitBattleData"); }
  virtual void CreatBattleUDPClient(const zarn::io::Json& roomInfo, bool isReplay) {
    Calls.push_back(isReplay ? "CreatBattleUDPClient(replay)" : "CreatBattleUDPClient");
    RoomInfos.push_back(roomInfo);
  }
  virtual void EndBattle() { Calls.emplace_back("EndBattle"); }
  // The end-of-battle report; null sends none of its own.
  virtual void ExcuteBattleEndReport(const zarn::io::Json* report) { Calls.emplace_back("ExcuteBattleEndReport"); }
  // True while the battle handles the reports of a running battle.
  [[nodiscard]] virtual bool StartHandleBattleEvents() const { return HandlingBattleEvents; }
  // The stage of the battle room's connection.
  [[nodiscard]] virtual Stage CurrentUDPStage() const { return RoomStage; }
  virtual void SetCurrentUDPStage(Stage stage) { RoomStage = stage; }
  // True while a server-run battle was started and is not ready yet (its
  // sides have not all landed); held match pushes wait for it.
  [[nodiscard]] virtual bool IsBattlePending() const { return BattlePending; }

  std::vector<std::string> Calls;
  std::vector<zarn::io::Json> RoomInfos;
  bool HandlingBattleEvents = false;
  bool BattlePending = false;
  Stage RoomStage = Stage::None;
};

}  // namespace ZarnGamePlay
