// The start of a client battle once its field is set up: the heroes are
// placed and land, the story before the battle plays (not on a replay), the
// start hint shows, and then the battle clock and the first patrol start.
// Every step goes on from the callback of the one before. A plot battle tells
// the scene's plots on the bus when its field is ready ("battle_scene_loaded");
// each of its checkpoint battles tells them when it starts
// (ClientBattleManagerPatrol.cpp).
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"

#include "battle/actors/ClientActor.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;

void ClientBattleManager::PostPlotBattleEvent(std::string_view event, std::optional<int> battleId) const {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator || coordinator->CurrentBattleType() != BattleTypes::PLOT) return;
  ZarnNotification::ZarnEventArgs args;
  if (battleId) args.Data().Add(ZarnNotification::ArgKeys::battleId, *battleId);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
}

void ClientBattleManager::ReadyToBattle() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  PostPlotBattleEvent(ZarnNotification::Events::BATTLE_SCENE_LOADED, std::nullopt);
  SetActorsPosition();
  SetCameraState(nullptr);
  zarn::engine::Handle<ClientBattleManager> self(this);
  coordinator->Landing().ActorsStartLanding(coordinator->PlayerTeam, [self](Actor* actor) {
    if (ClientBattleManager* client = self.Get()) client->CheckBattleBeforeStory(actor);
  }, true);
}

void ClientBattleManager::SetActorsPosition() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const BattleModules module = Module();
  if (module != BattleModules::PVP_Simulator) {
    std::stable_sort(coordinator->PlayerTeam.begin(), coordinator->PlayerTeam.end(), [](const Actor* a, const Actor* b) {
      return a && b && SortPlayersByAttackRange(*a, *b) < 0;
    });
  }
  SetupFormationLocators(_currentBattlePathIndex);
  SetPlayerMembersPosition(_currentBattlePathIndex);
  SetHostageNpcMembersPosition(-1);
  if (coordinator->CurrentBoss()) coordinator->Circling().CaculateTeamCenterLocatorPos();
  if (module == BattleModules::PVE_Crusade_Hero || module == BattleModules::PVP_Simulator ||
      module == BattleModules::PVE_Arena || module == BattleModules::PVE_DUEL) {
    SetCrusadeEnemiesPosition();
  }
}

namespace {

// Every living unit of the battle takes the storage of its fight now, before
// the battle's clock starts, rather than when its section starts.
void PrepareUnitsForFight(const BattleManager& coordinator) {
  for (const auto& [id, actor] : coordinator.AllActors) {
    auto* unit = dynamic_cast<ClientActor*>(actor);
    if (unit && !unit->IsDead()) unit->PrepareForFight(coordinator.AllActors.size());
  }
}

Actor* FirstLiving(const std::vector<Actor*>& team) {
  const auto found = std::find_if(team.begin(), team.end(), [](const Actor* a) { return a && !a->IsDead(); });
  return found == team.end() ? nullptr : *found;
}

}  // namespace

void ClientBattleManager::SetCameraState(zarn::engine::SceneObject* cameraObject) {
  if (!cameraObject) cameraObject = zarn::engine::SceneObject::Find("maincamera_position");
  if (!cameraObject) {
    Log::Error("client battle: the scene has no camera trigger \"maincamera_position\"; the camera stays as it is");
    return;
  }
  const BattleManager* coordinator = Coordinator();
  if (Actor* hero = coordinator ? FirstLiving(coordinator->PlayerTeam) : nullptr) {
    EndServices().EnterCameraTrigger(*cameraObject, hero->GetTransform());
  }
}

void ClientBattleManager::SetBattleCameraState() {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator || coordinator->CurrentBattleMode != BattleModes::BattleMode_A || coordinator->PlayerTeam.empty()) return;
  Actor* hero = FirstLiving(coordinator->PlayerTeam);
  // With nobody alive the camera keeps its target and measures from hero 0.
  const Actor* reference = hero ? hero : coordinator->PlayerTeam.front();
  if (!reference) return;
  EndServices().FollowSingleTarget(hero ? &hero->GetTransform() : nullptr, reference->GetTransform().Position());
}

void ClientBattleManager::CheckBattleBeforeStory(Actor*) {
  if (IsPlayAgain || !HasStoryLine(kBattleBeforeStory)) {
    ShowBattleStartHint();
  } else {
    ExcuteStoryLine(kBattleBeforeStory, [this] { ShowBattleStartHint(); });
  }
}

void ClientBattleManager::ShowBattleStartHint() {
  BattleManager* coordinator = Coordinator();
  const std::shared_ptr<BattleMainUI> panel = coordinator ? coordinator->BattleUI() : nullptr;
  zarn::engine::Handle<ClientBattleManager> self(this);
  auto start = [self] {
    if (ClientBattleManager* client = self.Get()) client->DoStartBattleJob();
  };
  if (!panel) {
    Log::Error("client battle: no battle panel for the start hint; the battle starts at once");
    start();
  } else if (MapLevel()->AreaType == 1) {
    panel->PlayBattleStartEffect(start);
  } else {
    panel->PlayNemesisIncomingEffect(start);
  }
}

void ClientBattleManager::DoStartBattleJob() {
  if (_currentBattlePathIndex >= GetBattleSectionsCount() || _currentStatus == BattleStatus::Lose) return;
  if (BattleManager* coordinator = Coordinator()) {
    PrepareUnitsForFight(*coordinator);
    // Room in the camp lists for every unit there is and every enemy still to
    // come, and routine frames for the largest wave to join.
    std::size_t waveUnits = 0;
    std::size_t largestWave = 0;
    for (const HeroList& wave : _enemyHeroes) {
      waveUnits += wave.size();
      largestWave = std::max(largestWave, wave.size());
    }
    coordinator->ReserveCampLists(coordinator->AllActors.size() + waveUnits);
    coordinator->ReserveActorEntries(waveUnits);
    // A later wave is made while a death is posted, and each of its units
    // subscribes to these events when it activates (the unit, its buffs, its
    // skills and its skill effects): room on the bus for them all.
    using ZarnNotification::Events;
    static constexpr struct {
      std::string_view event;
      std::size_t perUnit;
    } kUnitHandlers[] = {
        {Events::ACTOR_IS_DEAD, 2},
        {Events::ACTOR_IS_BIRTH, 2},
        {Events::BATTLE_MODE_QUIT, 2},
        {Events::BATTLE_IS_WIN, 1},
        {Events::BATTLE_IS_END, 1},
        {Events::CLEAR_ALL_BATTLE_EFFECT, 1},
        {Events::REMOVE_SKILL_EFFECT, 1},
        {Events::CLEAR_ACTOR_DEBUFF, 1},
        {Events::SKILL_RELEASED, 1},
        {Events::RETARGET_ACTOR_DEFAULT_TARGET, 1},
        {Events::CHANGE_ALLIANCE_RENDERER_STATE, 1},
        {Events::Skill_TRIGGERED_BY_CONDITION, 1},
    };
    auto& bus = ZarnNotification::NotificationCenter::GetInstance();
    for (const auto& [event, perUnit] : kUnitHandlers) bus.ReserveHandlers(event, perUnit * waveUnits);
    WarmJoinRoutines(largestWave);
    ReserveFormationPaths();
    ReserveRangeRecords();
    coordinator->StartBattleTiming();
  }
  SetBattleToPatrolling();
  SetStratagemToMove();
}

}  // namespace ZarnGamePlay
