// Server-run battles go on on the game server while the client is away. After
// every entry into the game the coordinator learns whether the player still
// has an open battle room and offers to return to it or to give it up; a
// stale multi-player or ranking battle view is offered only a way out. The
// same file resets the battle on logout, passes the return to the foreground
// to a running server battle and forgets the team data when the server says so.
#include "battle/flow/BattleManager.h"

#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <exception>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::Json;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// Settles what becomes of a server battle after an entry into the game. CheckLastBattleState
// stores the room id and leads either to ReconnectBattle or GiveUpBattle, or, with no room, to one
// of the quit methods that end the stale view. A refused give-up comes back to
// CheckLastBattleState with the stored id, so the player is asked again. The logout handler is
// registered from OnActivated until OnDeactivated.
constexpr const char* kReturnRoute = "connector.battleHandler.returnRoom";
constexpr const char* kLeaveRoomRoute = "connector.battleHandler.leaveRoom";
constexpr const char* kLeaveTeamRoute = "connector.teamHandler.leaveTeam";
constexpr const char* kInstanceZonePreparePanel = "InstanceZonePrepareBattlePanel";

// A missing entry and a stored null both count as no team. ResetTeamInfo stores null, so after a
// successful reset this returns false.
bool HoldsTeamInfo() {
  const zarn::io::JsonNode team = DataCenterManager::GetInstance().GetUserDataByKey("team&&info");
  return team && !team.IsNull();
}

}  // namespace

// The handler object doubles as the flag for being registered, so a second activation does not add
// it twice. It is kept because the removal must name the same handler.
void BattleManager::OnActivated() {
  if (logoutHandler_) return;
  logoutHandler_ = ZarnNotification::EventHandler::Bind<&BattleManager::OnLogoutGame>(this);
  NotificationCenter::GetInstance().AddEventHandler(Events::LOG_OUT_GAME, *logoutHandler_);
}

// The handler is bound to this object, so it has to be taken off before the object goes away. The
// reset lets a later activation register again.
void BattleManager::OnDeactivated() {
  if (!logoutHandler_) return;
  NotificationCenter::GetInstance().RemoveEventHandler(Events::LOG_OUT_GAME, *logoutHandler_);
  logoutHandler_.reset();
}

void BattleManager::CheckLastBattleState(int roomId, bool isRelogin) {
  BattleEndServices& end = *services_.End;
  if (end.IsInConstraintGuide()) return;
  // Kept for ReconnectBattle, which sends it, and for the repeated question after a failed
  // give-up. During the constraint guide the method has already returned and the old id stays.
  roomId_ = roomId;
  zarn::engine::Handle<BattleManager> self(this);
  // Wraps a member function for a dialog button. A button pressed after the manager is gone then
  // does nothing.
  const auto action = [self](void (BattleManager::*member)()) {
    return [self, member] {
      if (BattleManager* manager = self.Get()) (manager->*member)();
    };
  };
  if (roomId != 0) {
    // After a relogin the player is taken back into the room without being asked.
    if (isRelogin) {
      ReconnectBattle();
      return;
    }
    ConfirmDialog dialog;
    dialog.key = "reconnect_battle_return";
    dialog.message = end.LocalText(dialog.key);
    dialog.confirm = action(&BattleManager::ReconnectBattle);
    dialog.cancel = action(&BattleManager::GiveUpBattle);
    dialog.confirmLabel = end.LocalText("reconnect_battle_ok");
    dialog.cancelLabel = end.LocalText("reconnect_battle_cancel");
    end.ShowConfirmDialog(std::move(dialog));
    return;
  }
  const BattleTypes type = CurrentBattleType();
  // No room is open any more, yet the client still shows a server battle. There is nothing to
  // return to, so the dialog has one button that leaves it.
  if (type == BattleTypes::RPVP || type == BattleTypes::MPVE) {
    ConfirmDialog dialog;
    dialog.key = "reconnect_battle_quit";
    dialog.message = end.LocalText(dialog.key);
    dialog.confirm = action(type == BattleTypes::RPVP ? &BattleManager::QuitLastRPVPBattle : &BattleManager::QuitLastMPVEBattle);
    dialog.oneButton = true;
    end.ShowConfirmDialog(std::move(dialog));
    return;
  }
  if (end.TopPanelName() == kInstanceZonePreparePanel) end.BackUIPanel();
}

// Sends the stored roomId_, so CheckLastBattleState must have run first. The tip panels are closed
// before the request goes out.
void BattleManager::ReconnectBattle() {
  BattleEndServices& end = *services_.End;
  end.CloseAllTipPanels();
  zarn::engine::Handle<BattleManager> self(this);
  end.Request(kReturnRoute, Json{{"_roomId", roomId_}, {"battleTime", -1}},
              [self](bool ok, const Json& data) {
                if (BattleManager* manager = self.Get()) manager->OnReturnBattleCallBack(ok, data);
              },
              nullptr);
}

void BattleManager::GiveUpBattle() {
  BattleEndServices& end = *services_.End;
  zarn::engine::Handle<BattleManager> self(this);
  end.Request(kLeaveRoomRoute, Json::object(),
              [self](bool ok, const Json& data) {
                if (BattleManager* manager = self.Get()) manager->OnGiveUpBattleCallBack(ok, data);
              },
              nullptr);
  // Sent without waiting for the reply about the room, so the team is left even if leaving the
  // room is refused.
  if (HoldsTeamInfo()) end.Request(kLeaveTeamRoute);
}

// On a refusal the question is put again. Passing false for the relogin matters: true would take
// the player straight back into the battle being given up. Success needs no further step.
void BattleManager::OnGiveUpBattleCallBack(bool resultState, const Json&) {
  if (!resultState) CheckLastBattleState(roomId_, false);
}

void BattleManager::QuitLastMPVEBattle() {
  EndBattle();
  services_.End->CloseUIPanelByName("MultiPlayersLoadingPanel");
}

void BattleManager::QuitLastRPVPBattle() {
  EndBattle();
  services_.End->CloseUIPanelByName("RankingBattleLoadingPanel");
}

// Other battle types are not passed on, the server-held PVP among them.
void BattleManager::ResumeBattleEnterForeground() {
  const BattleTypes type = CurrentBattleType();
  if (type == BattleTypes::RPVP || type == BattleTypes::MPVE) services_.Server->BattleResumeEnterForeground();
}

void BattleManager::ResetTeamInfo() {
  DataCenterManager& store = DataCenterManager::GetInstance();
  for (const char* key : {"team&&info", "team&&applicants", "instance_zone&&room_info", "iz_member_info",
                          "iz_member_ready_state"}) {
    // Each key has its own try block, so one that cannot be written is logged and the remaining
    // keys are still cleared.
    try {
      store.UpdateUserDataByKey(key, Json());
    } catch (const std::exception& e) {
      Log::Error("team reset: \"{}\": {}", key, e.what());
    }
  }
}

// The battle is torn down while its type is still set, as ResetBattleState chooses the runner by
// it. Unlike LeaveBattle, this clears the battle module too.
void BattleManager::OnLogoutGame(const std::any*, ZarnNotification::ZarnEventArgs*) {
  ResetBattleState();
  SetCurrentBattleType(BattleTypes::None);
  SetCurrentBattleModule(BattleModules::None);
  SetCurrentFunGameType(FunGameTypes::None);
}

}  // namespace ZarnGamePlay
