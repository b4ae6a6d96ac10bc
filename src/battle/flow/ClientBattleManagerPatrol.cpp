// The walk of a client battle from section to section: the heroes patrol the
// section's path to its checkpoint, leaving one after another so they arrive
// in order; on arrival the boss may be introduced and the section's story
// plays; then the checkpoint battle starts and further waves join by time,
// by the number of enemies left, or after the heroes walked back to the end
// of the path.
#include "battle/flow/BattleAnimatorManager.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/WayPointsBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/maps/MapLevelItem.h"
#include "shell/CtrlUtilities.h"

#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::WaitSeconds;

namespace {

bool Alive(const Actor* actor) { return actor && !actor->IsDead(); }

// Heroes whose character may not move stay where they are.
bool MayMove(const Actor& actor) {
  const auto& hero = actor.GetHero();
  return !hero || hero->CharacterItem->CanMove;
}

// The modes whose enemies are heroes walking paths of their own.
bool EnemiesPatrol(BattleModules module) {
  return module == BattleModules::PVE_Crusade_Hero || module == BattleModules::PVE_Arena ||
         module == BattleModules::PVP_Simulator;
}

// The guard of a callback that reaches the manager by a plain pointer: it
// runs only while the manager lives.
Handle<const zarn::engine::detail::Tracked> GuardOf(const ClientBattleManager& client) { return &client; }

bool FightsInModeA(BattleModules module) {
  return EnemiesPatrol(module) || module == BattleModules::PVE_Crusade_Monster || module == BattleModules::PVE_DUEL;
}

}  // namespace

void ClientBattleManager::SetBattleToPatrolling() {
  IsMovingTeam = false;
  CurrentState = BattleStates::Patrolling;
  if (_currentBattlePathIndex != 0) SetupFormationLocators(_currentBattlePathIndex);
  const BattleModules module = Module();
  if (BattleManager* coordinator = Coordinator()) {
    if (FightsInModeA(module)) {
      coordinator->CurrentBattleMode = BattleModes::BattleMode_A;
    } else if (_currentBattlePathIndex >= 0 && _currentBattlePathIndex < static_cast<int>(_sectionBattleModes.size())) {
      coordinator->CurrentBattleMode = _sectionBattleModes[static_cast<std::size_t>(_currentBattlePathIndex)];
    }
  }
  PlayerTeamStartPatrolling(nullptr);
  if (EnemiesPatrol(module)) CrusadeEnemyStartPatrolling();
}

void ClientBattleManager::PlayerTeamStartPatrolling(std::function<void()> callBackFunc) {
  _patrollingEndCounter = 0;
  _onTeamPatrollingEnd = std::move(callBackFunc);
  _isPatrollingEnd = false;
  _isResettingPosition = false;
  const int wayPoint = _currentBattlePathIndex == 0 || _needFlashToWayPoint ? 1 : 0;
  _needFlashToWayPoint = false;
  const ZarnAux::WayPoint* examined = nullptr;
  if (const ZarnAux::WayPointsBehaviour* path = BattlePathAt(_currentBattlePathIndex)) {
    const auto& list = path->WayPointsList;
    if (wayPoint < static_cast<int>(list.size())) examined = &list[static_cast<std::size_t>(wayPoint)];
  }
  if (!examined) Log::Warning("patrol: path {} has no way point {}; the heroes leave together", _currentBattlePathIndex, wayPoint);

  // The list keeps its storage from path to path.
  std::vector<Actor*>& walkers = _patrolWalkers;
  walkers.clear();
  if (const BattleManager* coordinator = Coordinator()) walkers = coordinator->PlayerTeam;
  walkers.insert(walkers.end(), HostageTeam.begin(), HostageTeam.end());
  float extra = 0;
  float firstTravel = -1;
  int slot = 0;
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    Actor* actor = walkers[i];
    if (!Alive(actor)) continue;
    float delay = 0;
    if (examined && !examined->NeedFormation) {
      const zarn::engine::Transform* target =
          GetPlayerPositionGuide(_currentBattlePathIndex, wayPoint, slot, BattleSide::Player);
      const float speed = actor->ActorSpeed();
      const float distance =
          target ? ZarnAux::CtrlUtilities::DistanceForXZ(actor->Object().GetTransform().Position(), target->Position(), 1) : 0.0f;
      const float travel = speed > 0 ? distance / speed : 0.0f;
      if (firstTravel < 0) firstTravel = travel;
      // Each hero is due 0.4 s after the one before; a late one delays the rest.
      const float due = 0.4f * static_cast<float>(i) + firstTravel;
      if (travel >= due) {
        delay = extra;
        extra += 0.2f;
      } else {
        delay = extra + (due - travel);
      }
    }
    StartRoutine(WaitForPatrolling(Handle<Actor>(actor), slot, delay));
    ++slot;
  }
  for (Actor* summon : SummonTeam) {
    if (summon && summon->Object().Tag() == "Player") summon->StartPatrolling(0, 0, nullptr, 0);
  }
}

Routine ClientBattleManager::WaitForPatrolling(Handle<Actor> actor, int slot, float delay) {
  co_await WaitSeconds(delay);
  // The arrival is guarded by this manager: the callback holds a plain
  // pointer, small enough to be stored without an allocation.
  if (Actor* walker = actor.Get()) walker->StartPatrolling(_currentBattlePathIndex, slot, [this] { OnPatrollingEnd(); }, 0, GuardOf(*this));
}

void ClientBattleManager::CrusadeEnemyStartPatrolling() {
  auto first = _enemies.find(0);
  if (first == _enemies.end()) return;
  for (std::size_t i = 0; i < first->second.size(); ++i) {
    if (Actor* enemy = first->second[i]) enemy->StartPatrolling(_currentBattlePathIndex, static_cast<int>(i), nullptr, 0);
  }
}

void ClientBattleManager::OnPatrollingEnd() {
  ++_patrollingEndCounter;
  CheckPatrollingEnd();
}

void ClientBattleManager::CheckPatrollingEnd() {
  if (_isRequestingEndBattle) return;
  if (_isResettingPosition) {
    if (_patrollingEndCounter < PlayerAliveAndCanMoveCount()) return;
    _isResettingPosition = false;
    _curSectionIndex += 1;
    InstantiateEnemies(_currentBattlePathIndex, SubSectionType::LocalBattle);
    CheckSubSectionBattle();
    PlayerTeamCheckPointBattle();
    return;
  }
  // At least as many arrived as still walk: a death on the way may have
  // lowered the number below the count already reached.
  if (_isPatrollingEnd || _patrollingEndCounter < PlayerAliveAndCanMoveCount()) return;
  _isPatrollingEnd = true;
  if (_onTeamPatrollingEnd) {
    std::function<void()> callBack = std::move(_onTeamPatrollingEnd);
    _onTeamPatrollingEnd = nullptr;
    callBack();
  }
  if (CurrentState == BattleStates::Patrolling) CheckBossIntroduce();
}

int ClientBattleManager::PlayerAliveAndCanMoveCount() const {
  int count = 0;
  if (const BattleManager* coordinator = Coordinator()) {
    for (const Actor* hero : coordinator->PlayerTeam) count += Alive(hero) && MayMove(*hero);
  }
  for (const Actor* hostage : HostageTeam) count += Alive(hostage) && MayMove(*hostage);
  return count;
}

int ClientBattleManager::PlayerAliveCount() const {
  int count = 0;
  if (const BattleManager* coordinator = Coordinator()) {
    for (const Actor* hero : coordinator->PlayerTeam) count += Alive(hero);
  }
  for (const Actor* hostage : HostageTeam) count += Alive(hostage);
  return count;
}

int ClientBattleManager::EnemyAliveCount() const {
  int count = 0;
  if (const BattleManager* coordinator = Coordinator()) {
    for (const Actor* enemy : coordinator->EnemyTeam()) count += Alive(enemy);
  }
  return count;
}

void ClientBattleManager::CheckPointBattleStart() {
  if (CurrentState == BattleStates::Patrolling) CheckBossIntroduce();
}

void ClientBattleManager::CheckBossIntroduce() {
  BattleManager* coordinator = Coordinator();
  Actor* boss = coordinator ? coordinator->CurrentBossActor() : nullptr;
  const bool lastSection = _currentBattlePathIndex + 1 == GetBattleSectionsCount();
  if (!boss || !boss->GetHero() || !lastSection || !MapLevel()->NeedBossIntroduce || IsPlayAgain) {
    CheckStoryLine();
    return;
  }
  _bossIntroducePending = true;
  const HeroCharacterItem& character = boss->GetHero()->CharacterItem;
  if (character->InitialState != CharacterInitialState::None) {
    ExcuteBossIntroduce(character->InitialBehaviour);
  } else {
    EndServices().ShowTipPanel("BossIntroducePanel", {zarn::io::Json(boss->GetHero()->InstanceID())});
    StartBossIntroduceFallback(0);
  }
}

void ClientBattleManager::ExcuteBossIntroduce(const std::string& behaviourURL) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  coordinator->StopBattleTiming();
  // The performance or its scripts post the end; should they never do, the
  // battle goes on 2 s after the performance's length (a template that never
  // loads: 2 s after now).
  StartBossIntroduceFallback(0);
  Handle<ClientBattleManager> self(this);
  coordinator->Services().Environment->TakeTemplate(
      behaviourURL, zarn::engine::Vector3{}, zarn::engine::Quaternion::Identity(), [self, behaviourURL](zarn::engine::SceneObject* copy) {
        ClientBattleManager* client = self.Get();
        if (!client || !client->_bossIntroducePending) return;
        SkillBehaviour* behaviour = copy ? copy->GetComponent<SkillBehaviour>() : nullptr;
        if (!behaviour) {
          Log::Error("patrol: the boss introduction \"{}\" has no skill behaviour", behaviourURL);
          return;
        }
        client->StartBossIntroduceFallback(behaviour->TimeOfSing + behaviour->TimeOfOutput);
        client->PlayBossIntroduce(*behaviour);
      });
}

void ClientBattleManager::PlayBossIntroduce(SkillBehaviour& behaviour) {
  // The boss may have left while the template loaded.
  BattleManager* coordinator = Coordinator();
  Actor* boss = coordinator ? coordinator->CurrentBossActor() : nullptr;
  if (!boss) {
    Log::Warning("patrol: the boss left before its introduction played");
    return;
  }
  // Bound to the boss's own actor object, so that its avatar's frame events
  // stay with the boss.
  behaviour.InitActorDataForRelax(boss->Object());
  behaviour.StartPerformingForRelax();
}

void ClientBattleManager::StartBossIntroduceFallback(float performanceLength) {
  if (_bossIntroduceFallback) StopRoutine(*_bossIntroduceFallback);
  _bossIntroduceFallback = StartRoutine(BossIntroduceFallback(performanceLength + kBossIntroduceGrace));
}

Routine ClientBattleManager::BossIntroduceFallback(float seconds) {
  co_await WaitSeconds(seconds);
  _bossIntroduceFallback.reset();
  if (!_bossIntroducePending) co_return;
  Log::Warning("patrol: the boss introduction did not end after {:.1f} s; the battle goes on", seconds);
  ContinueAfterBossIntroduce();
}

void ClientBattleManager::OnBossIntroduceEnd(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (!_bossIntroducePending) return;
  ContinueAfterBossIntroduce();
}

void ClientBattleManager::ContinueAfterBossIntroduce() {
  // Whichever comes first, the end event or the fallback, goes on; the other
  // finds nothing pending.
  _bossIntroducePending = false;
  if (_bossIntroduceFallback) {
    StopRoutine(*_bossIntroduceFallback);
    _bossIntroduceFallback.reset();
  }
  StartRoutine(AfterBossIntroduce());
}

Routine ClientBattleManager::AfterBossIntroduce() {
  co_await WaitSeconds(0.5);
  if (BattleManager* coordinator = Coordinator()) coordinator->StartBattleTiming();
  CheckStoryLine();
}

void ClientBattleManager::CheckStoryLine() {
  StoryKeyBuffer buffer;
  const std::string_view key = StoryKey(buffer, "sub_battle_before_", _currentBattlePathIndex + 1);
  if (HasStoryLine(key)) {
    ExcuteStoryLine(key, [this] { DoCheckPointBattleStartJob(); });
  } else {
    DoCheckPointBattleStartJob();
  }
}

void ClientBattleManager::DoCheckPointBattleStartJob() {
  SetStratagemResumeMove();
  CurrentState = BattleStates::CheckPointBattle;
  BattleManager* coordinator = Coordinator();
  if (coordinator) coordinator->ConfigBattleCampTargetsBySide();
  // A fight around the boss (battle mode B) shows the boss information.
  const bool bossBattle = coordinator && coordinator->CurrentBattleMode == BattleModes::BattleMode_B;
  if (bossBattle) {
    ConfigAttackRangeRecords();
    ConfigPlayerPosInModeB();
  }
  BattleDirection = GetDirection(_currentBattlePathIndex);
  if (SceneBattleAnimator()) {
    StartRoutine(PlaySceneBattleAnimation(true, [this] { AllActorsStartCheckPointBattle(); }));
  } else {
    AllActorsStartCheckPointBattle();
  }
  if (const std::shared_ptr<BattleMainUI> panel = coordinator ? coordinator->BattleUI() : nullptr)
    panel->RefreshBattleMainUI(BattleTypes::PVE, CurrentState, bossBattle);
}

void ClientBattleManager::AllActorsStartCheckPointBattle() {
  StartSectionThieves();
  CurrentState = BattleStates::CheckPointBattle;
  PlayerTeamCheckPointBattle();
  auto start = [](const std::vector<Actor*>& actors) {
    for (Actor* actor : actors) {
      if (Alive(actor)) actor->StartCheckPointBattle();
    }
  };
  start(BossBattleHostageTeam);
  start(Stratagem);
  BattleManager* coordinator = Coordinator();
  if (coordinator) start(coordinator->EnemyTeam());
  // The plots of a plot battle: this checkpoint battle's id is the map level
  // times 100 plus the section's number (from 1).
  PostPlotBattleEvent(ZarnNotification::Events::BATTLE_IS_START, CurrentLevelId * 100 + _currentBattlePathIndex + 1);
  for (Actor* summon : SummonTeam) {
    if (summon) summon->StartCheckPointBattle();
  }
  if (coordinator) start(coordinator->AllianceTeam);
  if (TeamSoulActor) TeamSoulActor->StartCheckPointBattle();
  CheckSubSectionBattle();
}

void ClientBattleManager::PlayerTeamCheckPointBattle() {
  if (const BattleManager* coordinator = Coordinator()) {
    for (Actor* hero : coordinator->PlayerTeam) {
      if (Alive(hero)) hero->StartCheckPointBattle();
    }
  }
  for (Actor* hostage : HostageTeam) {
    if (Alive(hostage)) hostage->StartCheckPointBattle();
  }
}

void ClientBattleManager::CheckSubSectionBattle() {
  for (;;) {
    const std::vector<SubSectionInfo>* waves = CurrentSubSections();
    if (!waves || _curSectionIndex + 1 >= static_cast<int>(waves->size())) return;
    const SubSectionInfo next = (*waves)[static_cast<std::size_t>(_curSectionIndex + 1)];
    switch (static_cast<SubSectionType>(next.Type)) {
      case SubSectionType::LeftCount:
        if (EnemyAliveCount() > static_cast<int>(next.TypeValue)) return;
        _curSectionIndex += 1;
        InstantiateEnemies(_currentBattlePathIndex, SubSectionType::LeftCount);
        continue;  // several count waves may hold at once
      case SubSectionType::LocalBattle:
        if (EnemyAliveCount() == 0 && !_isResettingPosition) PlayerTeamResetPosition();
        return;
      case SubSectionType::Time:
        if (!_instantiateEnemyRoutine) _instantiateEnemyRoutine = StartRoutine(WaitForInstantiateSubSectionEnemy(next.TypeValue));
        return;
      default:
        Log::Error("waves: sub-section {} of path {} has an unknown type {}", _curSectionIndex + 1, _currentBattlePathIndex,
                   next.Type);
        return;
    }
  }
}

Routine ClientBattleManager::WaitForInstantiateSubSectionEnemy(float seconds) {
  co_await WaitSeconds(seconds);
  _instantiateEnemyRoutine.reset();
  DoInstantiateSubEnemyJob(SubSectionType::Time);
}

void ClientBattleManager::DoInstantiateSubEnemyJob(SubSectionType subType) {
  _curSectionIndex += 1;
  InstantiateEnemies(_currentBattlePathIndex, subType);
  CheckSubSectionBattle();
}

void ClientBattleManager::PlayerTeamResetPosition() {
  _patrollingEndCounter = 0;
  _isResettingPosition = true;
  int last = 0;
  if (const ZarnAux::WayPointsBehaviour* path = BattlePathAt(_currentBattlePathIndex)) {
    last = static_cast<int>(path->WayPointsList.size()) - 1;
  }
  last = std::max(last, 0);
  int slot = 0;
  auto walk = [&](Actor* actor) {
    actor->StartPatrolling(_currentBattlePathIndex, slot++, [this] { OnResetPlayerPositionEnd(); }, last, GuardOf(*this));
  };
  if (const BattleManager* coordinator = Coordinator()) {
    for (Actor* hero : coordinator->PlayerTeam) {
      if (!Alive(hero)) continue;
      // One that may not move keeps its slot and counts as there.
      if (MayMove(*hero)) walk(hero);
      else ++slot;
    }
  }
  for (Actor* hostage : HostageTeam) {
    if (Alive(hostage) && MayMove(*hostage)) walk(hostage);
  }
  // Nobody able to walk: the wave joins at once.
  CheckPatrollingEnd();
}

void ClientBattleManager::OnResetPlayerPositionEnd() {
  if (!_isResettingPosition) return;
  ++_patrollingEndCounter;
  CheckPatrollingEnd();
}

Routine ClientBattleManager::PlaySceneBattleAnimation(bool startOrEnd, std::function<void()> callback) {
  float wait = 0;
  const BattleAnimatorManager* manager = SceneBattleAnimator();
  if (manager && _currentBattlePathIndex >= 0 && _currentBattlePathIndex < static_cast<int>(manager->AnimatorList.size())) {
    // The wait after the start is the same authored value as after the end.
    wait = manager->AnimatorList[static_cast<std::size_t>(_currentBattlePathIndex)].EndBattleWiatTime;
    PlayBattleAnimation(startOrEnd);
  }
  co_await WaitSeconds(wait);
  StopBattleAnimation(true);
  if (callback) callback();
}

void ClientBattleManager::PlayBattleAnimation(bool startOrEnd) { SetSectionAnimators(startOrEnd, 1.0f, true); }

void ClientBattleManager::StopBattleAnimation(bool startOrEnd) { SetSectionAnimators(startOrEnd, 0.0f, false); }

void ClientBattleManager::SetSectionAnimators(bool startOrEnd, float speed, bool fire) {
  const BattleAnimatorManager* manager = SceneBattleAnimator();
  if (!manager || _currentBattlePathIndex < 0 || _currentBattlePathIndex >= static_cast<int>(manager->AnimatorList.size())) {
    return;
  }
  const BattleAnimator& section = manager->AnimatorList[static_cast<std::size_t>(_currentBattlePathIndex)];
  for (const AnimatorData& entry : startOrEnd ? section.StartAnimatorDataList : section.EndAnimatorDataList) {
    if (zarn::engine::Animator* animator = entry.Anim.Get()) animator->SetSpeed(speed);
    if (fire) entry.Fire();
  }
}

}  // namespace ZarnGamePlay
