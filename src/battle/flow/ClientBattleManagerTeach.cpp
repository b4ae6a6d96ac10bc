// The hooks that reset or bend a client battle's flow: the tutorial's reset
// and replay of its current section, the revive of a dead hero, and the story
// commands that freeze the battle or jump the heroes to the next path.
//
// A teach reset counts the actors it resets and lands them all together once
// the last of them has called back. Each actor counts once per reset; a
// callback of an earlier reset, or a second one of the same actor, is ignored,
// so the landing and the restarted fight happen exactly once.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffState.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// The AreaType in which ResetPosition sends heroes back to their own PositionLocator instead of a
// formation guide on the path.
constexpr int kBattlePositionArea = 2;
constexpr const char* kSplashCamera = "splashCamera_position";

// A null entry counts as not alive, so loops over a team need no separate null check.
bool Alive(const Actor* actor) { return actor && !actor->IsDead(); }

// The arguments live on this stack frame and are passed by address, so a listener must not keep
// the pointer.
void PostBirth(const Actor& actor) {
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, actor.ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_BIRTH, nullptr, &args);
}

void ClearBuffs(Actor& actor) {
  if (ActorBuffState* buffs = actor.BuffState()) buffs->ClearAllBuffs();
}

}  // namespace

void ClientBattleManager::OnActorDead() {
  if (_isRequestingEndBattle) return;
  // CheckHPSatisfy stands first so that it runs on every call and refreshes the value of the HP
  // task. The replay script is called if that task is broken or if WinOrLose has marked the whole
  // team as defeated.
  if (CheckHPSatisfy() && !_isTeachDefeated) return;
  // Cleared before the script call, so one defeat asks for one replay.
  _isTeachDefeated = false;
  if (BattleManager* coordinator = Coordinator()) coordinator->Services().Environment->CallScript(kTeachPlayAgain);
}

void ClientBattleManager::ResetBattleStateForTeach() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // After the last section was won the index stands past the last path.
  const int paths = static_cast<int>(_battlePaths.size());
  // With three paths, an index of 3 goes back to 2. The max keeps it at 0 when the battle has no
  // paths.
  if (_currentBattlePathIndex >= paths) _currentBattlePathIndex = std::max(0, _currentBattlePathIndex - 1);
  IsMovingTeam = false;
  NotificationCenter::GetInstance().PostNotification(Events::CLEAR_ALL_BATTLE_EFFECT);
  ResetTask();

  const std::vector<Actor*> enemies = GetCurrentSectionEnemies();
  const std::vector<Actor*> heroes = coordinator->PlayerTeam;
  // Callbacks of an earlier reset carry the old number and are dropped by the lambda below, even
  // if they concern an actor that is reset again now.
  ++_resetGeneration;
  _resettingActors.clear();
  for (const std::vector<Actor*>* list : {&enemies, &heroes}) {
    for (const Actor* actor : *list) {
      if (actor) _resettingActors.push_back(actor->ActorId);
    }
  }
  // Set before the first ResetState call. With two enemies and three heroes it starts at 5, so a
  // callback that arrives while the loops still run cannot be taken for the last one.
  _resetStateCounter = static_cast<int>(_resettingActors.size());

  // Holds a handle and not a bare pointer, because the callback may come after the manager is
  // gone; Get() then gives null and nothing happens.
  auto reset = [self = Handle<ClientBattleManager>(this), generation = _resetGeneration](Actor& actor) {
    ClearBuffs(actor);
    actor.ResetState([self, generation](Actor* done) {
      ClientBattleManager* client = self.Get();
      if (client && client->_resetGeneration == generation) client->ResetActorStateCallBack(done);
    });
  };
  for (Actor* enemy : enemies) {
    if (enemy) reset(*enemy);
  }
  // Summons do not survive the reset; the last made goes first.
  const std::vector<Actor*> summons = SummonTeam;
  for (auto it = summons.rbegin(); it != summons.rend(); ++it) {
    if (!*it) continue;
    (*it)->SetActorToDead();
    (*it)->ActorIsDead();
  }
  for (Actor* hero : heroes) {
    if (hero) reset(*hero);
  }
  ResetPosition();
}

void ClientBattleManager::ResetActorStateCallBack(Actor* actor) {
  // A null actor takes the same way out as an unknown one: both end up at end().
  const auto pending = actor ? std::find(_resettingActors.begin(), _resettingActors.end(), actor->ActorId) : _resettingActors.end();
  if (pending == _resettingActors.end()) {
    Log::Warning("teach reset: a reset callback of {} that the reset is not waiting for is ignored",
                 actor ? std::to_string(actor->ActorId) : std::string("no actor"));
    return;
  }
  // Removing the id makes a second callback of this actor unknown. The list and the counter must
  // shrink together.
  _resettingActors.erase(pending);
  --_resetStateCounter;
  actor->SetActorCanBeAttack(true);
  PostBirth(*actor);
  if (_resetStateCounter > 0) return;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // The enemies and heroes are collected afresh at landing time and not taken from the lists the
  // reset started with.
  std::vector<Actor*> landing = GetCurrentSectionEnemies();
  landing.insert(landing.end(), coordinator->PlayerTeam.begin(), coordinator->PlayerTeam.end());
  coordinator->Landing().ActorsStartLanding(landing, [self = Handle<ClientBattleManager>(this)](Actor* landed) {
    if (ClientBattleManager* client = self.Get()) client->ActorLandingCallBack(landed);
  }, true);
}

void ClientBattleManager::ActorLandingCallBack(Actor*) { AllActorsStartCheckPointBattle(); }

void ClientBattleManager::ResetPosition() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const bool toBattlePositions = MapLevel()->AreaType == kBattlePositionArea;
  // The heroes go back to the last way point of the current path, hence wayPoints - 1 below.
  const ZarnAux::WayPointsBehaviour* path = BattlePathAt(_currentBattlePathIndex);
  const int wayPoints = path ? static_cast<int>(path->WayPointsList.size()) : 0;
  // The locators must be set up for this path before GetPlayerPositionGuide is asked for places in
  // it.
  if (!toBattlePositions) SetupFormationLocators(_currentBattlePathIndex);
  int slot = 0;
  for (Actor* hero : coordinator->PlayerTeam) {
    if (!Alive(hero)) continue;
    zarn::engine::Transform* guide = toBattlePositions
        ? hero->PositionLocator
        : GetPlayerPositionGuide(_currentBattlePathIndex, wayPoints - 1, slot, hero->Side);
    // Only living heroes use up a slot: if the second of three is dead, the third takes slot 1. A
    // hero without a guide still uses its slot, so those behind it keep their places.
    ++slot;
    if (!guide) {
      Log::Error("teach reset: hero {} has no place to go back to; it stays where it is", hero->ActorId);
      continue;
    }
    hero->GetTransform().SetPosition(guide->Position());
  }
}

// Goes straight to the next section and so leaves out the notifications and the standby that
// BattleWin does first.
void ClientBattleManager::TeacherModeSetPlayerToNextBattle() { ReadyToSetPlayerToNextBattle(); }

// Runs in three steps, each started by the callback of the one before: the state reset, the
// landing of this one actor in ReviveCallBack, and its return to the fight in
// SingleActorLandingCallBack.
void ClientBattleManager::ReviveActor(Actor& actor) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // In this mode the hero comes back at the centre of the team; otherwise it stays where it is.
  if (coordinator->CurrentBattleMode == BattleModes::BattleMode_A) {
    actor.GetTransform().SetPosition(coordinator->Circling().GetplayerTeamCenterPos());
  }
  actor.ResetState([self = Handle<ClientBattleManager>(this)](Actor* revived) {
    if (ClientBattleManager* client = self.Get()) client->ReviveCallBack(revived);
  });
}

void ClientBattleManager::ReviveCallBack(Actor* actor) {
  BattleManager* coordinator = Coordinator();
  if (!actor || !coordinator) return;
  coordinator->Landing().SingleActorStartLanding(*actor, [self = Handle<ClientBattleManager>(this)](Actor* landed) {
    if (ClientBattleManager* client = self.Get()) client->SingleActorLandingCallBack(landed);
  }, true, 0, false);
}

// The actor becomes attackable and starts fighting only here, after it has landed; the other
// fighters go on undisturbed.
void ClientBattleManager::SingleActorLandingCallBack(Actor* actor) {
  if (!actor) return;
  PostBirth(*actor);
  actor->SetActorCanBeAttack(true);
  actor->StartCheckPointBattle();
}

void ClientBattleManager::TerminateBattleByPlot() {
  // While this state holds, OnActorIsDead does not judge a death as a win or a loss.
  CurrentState = BattleStates::StandBy;
  StopMoveTeamInModeB();
  if (BattleManager* coordinator = Coordinator()) coordinator->SetAllActorsBattleState(static_cast<int>(Actor::States::StandBy));
}

void ClientBattleManager::FlashBattleToNextWaypoint() {
  _needFlashToWayPoint = true;
  SetPlayerTeamStandBy();
  // The current index is only read here, not advanced. The locators of the next path must be set
  // up before the members are placed on it.
  const int next = _currentBattlePathIndex + 1;
  SetupFormationLocators(next);
  SetPlayerMembersPosition(next);
  SceneObject* camera = SceneObject::Find(kSplashCamera);
  if (!camera) {
    Log::Error("plot jump: the scene has no \"{}\"; the camera stays", kSplashCamera);
    // The heroes have already been moved at this point; only the camera change is skipped.
    return;
  }
  SetCameraState(camera);
}

}  // namespace ZarnGamePlay
