// The end of a server battle: stopped once, the last moment in slow motion
// (none when a replay is skipped), the boss's death awaited (at least 2 s),
// then the result panel of the battle's mode. The panels open through the
// coordinator's end-of-battle services.
#include "serverbattle/ServerBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "serverbattle/ServerUnitHandlers.h"

#include <algorithm>

namespace ZarnServerBattle {

using zarn::engine::Routine;
using zarn::engine::WaitSeconds;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

namespace {

constexpr float kEndPanelWait = 2;

}  // namespace

void ServerBattleManager::ExcuteBattleEndReport(const Json* item) {
  // The flag is set before the coordinator is looked up, so even an end that finds no coordinator
  // uses up the one execution.
  if (_isBattleEndExcuted) return;
  _isBattleEndExcuted = true;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  if (ZarnGameUI::BattleMainUI* panel = ZarnGameUI::BattlePanelLink::PanelOf(*coordinator)) panel->Object().SetActive(false);
  if (auto panel = coordinator->BattleUI()) panel->DeactiveBattleUI();
  coordinator->Services().End->CloseUIPanelByName("TeamChatPanel");
  const BattleTypes type = coordinator->CurrentBattleType();
  const BattleModules module = coordinator->CurrentBattleModule();
  // The record is read only within this call and not kept for the delayed part. For other battles,
  // or if it does not parse, BattleResult keeps the value it already has.
  if (item && (type == BattleTypes::PVP || module == BattleModules::MPVE_ALLIANCEBOSS)) {
    if (const auto record = Parse<Data::BattleEndData>(*item)) {
      BattleResult = static_cast<ZarnServerBattle::BattleResult>(record->WinnerSide);
    }
  }
  // With IsBattleStart cleared, SendCommand and the team movement send nothing more to the room.
  StartHandleBattleEvents = IsBattleStart = false;
  if (_isSkipingPVPBattle) {
    ShowEndBattlePanel();
  } else {
    zarn::engine::Handle<ServerBattleManager> self(this);
    // The slow motion may end after this battle has been left. The handle covers a manager that is
    // gone, and the captured count covers one that has moved on: captured at 3 and found at 4, the
    // callback does nothing.
    coordinator->AdjustTimeScaleForEndBattle([self, battle = _battlesEnded] {
      ServerBattleManager* manager = self.Get();
      if (manager && manager->_battlesEnded == battle) manager->ReadyToShowEndBattlePanel();
    });
  }
  if (type == BattleTypes::MPVE) AllActorsStopMoveAround();
}

void ServerBattleManager::ReadyToShowEndBattlePanel() { StartRoutine(WaitForShowEndBattlePanel()); }

Routine ServerBattleManager::WaitForShowEndBattlePanel() {
  float death = 0;
  if (BattleManager* coordinator = Coordinator()) {
    if (const Actor* boss = coordinator->CurrentBossActor(); boss && boss->GetHero()) death = boss->GetHero()->CharacterItem->DeathDuration;
  }
  // The longer of the two times counts: a death of 3.5 s waits 3.5 s, one of 1.2 s waits 2 s, and
  // without a boss or its hero death stays 0 and the wait is 2 s.
  co_await WaitSeconds(std::max(kEndPanelWait, death));
  // Looked up again, because the coordinator may have gone during the wait.
  BattleManager* coordinator = Coordinator();
  // The quit path closes the dead-player panel and disconnects from the room, then shows the end
  // panel itself; false keeps it from sending the leave request.
  if (coordinator && coordinator->CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS) QuitAllianceBossBattle(false);
  else ShowEndBattlePanel();
}

void ServerBattleManager::ShowEndBattlePanel() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  ZarnGamePlay::BattleEndServices& end = *coordinator->Services().End;
  end.StopBgMusic();
  end.StopSoundEffect();
  const bool won = BattleResult == ZarnServerBattle::BattleResult::Attack_Win;
  const BattleModules module = coordinator->CurrentBattleModule();
  switch (coordinator->CurrentBattleType()) {
    case BattleTypes::MPVE:
      if (module != BattleModules::MPVE_ALLIANCEBOSS) return;
      // A player who did not join gets no result panel; the battle is ended directly.
      if (!AllianceBossJoinBattleResult) {
        coordinator->EndBattle();
        return;
      }
      end.ShowUIPanel(won ? "AllianceBossBattleVictoryPanel" : "BattleDefeatPanel", true, {});
      return;
    case BattleTypes::RPVP:
      if (module == BattleModules::PVP_Alliance) end.ShowUIPanel("AllianceClashBattleEndPanel", true, {Json(won)});
      return;
    case BattleTypes::PVP: end.ShowUIPanel(won ? "ArenaVictoryPanel" : "BattleDefeatPanel", true, {}); return;
    default: return;
  }
}

void ServerBattleManager::AllActorsStopMoveAround() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // A copy, so that appending the alliance's actors does not change the coordinator's own team
  // list.
  std::vector<Actor*> actors = coordinator->PlayerTeam;
  actors.insert(actors.end(), coordinator->AllianceTeam.begin(), coordinator->AllianceTeam.end());
  for (Actor* actor : actors) {
    if (!actor || actor->IsDead()) continue;
    // Each living actor is stopped where it stands now, so ending the circling does not move it to
    // another place.
    const zarn::engine::Vector3 at = actor->GetTransform().Position();
    units_->StopAroundTarget(*actor, at.x, at.z);
  }
}

void ServerBattleManager::QuitAllianceBossBattle(bool needRequestLeaveBossBattle) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  coordinator->Services().End->CloseUIPanelByName("AllianceBossPlayerDeadPanel");
  ServerBattleUDPClient& room = ServerBattleUDPClient::Instance();
  if (room.UdpClient()) room.SendAct(Json{{"act", static_cast<int>(ServerBattleUDPClient::BattleAction::Disconnect)}});
  // Without a request the panel follows at once. With one, it is shown by LeaveBossBattleCallback
  // and only when the request succeeds.
  if (!needRequestLeaveBossBattle) {
    ShowEndBattlePanel();
    return;
  }
  zarn::engine::Handle<ServerBattleManager> self(this);
  coordinator->Services().End->Request(
      "connector.allianceHandler.leaveBossBattle", Json{{"missionId", MissionId}},
      [self](bool ok, const Json& data) {
        if (ServerBattleManager* manager = self.Get()) manager->LeaveBossBattleCallback(ok, data);
      },
      nullptr);
}

void ServerBattleManager::LeaveBossBattleCallback(bool isSuccess, const Json&) {
  if (isSuccess) ShowEndBattlePanel();
}

}  // namespace ZarnServerBattle
