/*
 * Holds the client battle's life cycle: component hooks, bus subscriptions, per-battle reset, map
 * tasks and damage counters. InitBattleData opens a battle by resetting the indexes, clearing the
 * old state, loading the tasks and subscribing; EndOfBattle closes it by stopping routines,
 * unsubscribing and clearing. ClearBattleData serves both, and a replay as well, for which it
 * keeps the heroes and paths. Module and MapLevel read the battle's kind and level from the
 * coordinator and fall back to empty values when there is none.
 */
#include "battle/flow/ClientBattleManager.h"

#include "battle/actors/SummonActor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "config/GlobalSetting.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace ZarnGamePlay {

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::Log;

// Default hero source and unit factory are made here, and both setters ignore null, so the two
// pointers can be dereferenced without a check, as HeroSource does.
ClientBattleManager::ClientBattleManager()
    : SummonAffectsBattleEnd([](const Actor& actor) {
        // The cast gives null for any other actor kind, which therefore does not count for the
        // battle's end.
        const auto* summon = dynamic_cast<const SummonActor*>(&actor);
        return summon && summon->IsAffectBattleEnd;
      }),
      heroSource_(std::make_shared<BattleHeroSource>()),
      unitFactory_(std::make_shared<BattleUnitFactory>()) {}
ClientBattleManager::~ClientBattleManager() = default;

void ClientBattleManager::SetHeroSource(std::shared_ptr<BattleHeroSource> source) {
  if (source) heroSource_ = std::move(source);
}

void ClientBattleManager::SetBattleManager(BattleManager* coordinator) { coordinator_ = coordinator; }

void ClientBattleManager::SetUnitFactory(std::shared_ptr<BattleUnitFactory> factory) {
  if (factory) unitFactory_ = std::move(factory);
}


void ClientBattleManager::OnCreated() { Instance = zarn::engine::Handle<ClientBattleManager>(this); }

// The bound handlers carry this object's pointer, so they must leave the notification center
// before the object goes.
void ClientBattleManager::OnDestroyed() {
  ReleaseSubscriptions();
  // Cleared only while it still points here, so that a component created later keeps its own
  // registration.
  if (Instance.Get() == this) Instance = nullptr;
}

void ClientBattleManager::OnActivated() { Subscribe(); }
void ClientBattleManager::OnDeactivated() { ReleaseSubscriptions(); }

void ClientBattleManager::OnFirstFrame() {
  LockedSkillEffectTargets = std::make_unique<std::map<int, std::vector<Actor*>>>();
}

// --- bus subscriptions

void ClientBattleManager::Subscribe() {
  // Both OnActivated and InitBattleData call this; without the guard the second call would add
  // every handler twice.
  if (!subscriptions_.empty()) return;
  NotificationCenter& center = NotificationCenter::GetInstance();
  for (auto& subscription : {std::pair{Events::ACTOR_IS_DEAD, EventHandler::Bind<&ClientBattleManager::OnActorIsDead>(this)},
                             std::pair{Events::BOSS_INTRODUCE_END,
                                       EventHandler::Bind<&ClientBattleManager::OnBossIntroduceEnd>(this)}}) {
    center.AddEventHandler(subscription.first, subscription.second);
    subscriptions_.push_back(subscription);
  }
}

void ClientBattleManager::ReleaseSubscriptions() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  for (const auto& [name, handler] : subscriptions_) center.RemoveEventHandler(name, handler);
  subscriptions_.clear();
}

// --- per battle

void ClientBattleManager::InitBattleData() {
  _currentBattlePathIndex = 0;
  _actorIdCounter = 1;
  _currentStatus = BattleStatus::None;
  _curSectionIndex = 0;
  // Has to come before InitMapTaskData, because it empties the task tables, and before the heroes
  // are configured, because it empties their lists too.
  ClearBattleData(false);
  ConfigLeftReviveTimes();
  InitMapTaskData();
  // EndOfBattle released the handlers while the component may have stayed active, so OnActivated
  // cannot be relied on to add them again.
  Subscribe();
}

// Works at two depths. The first part drops what a single fight produced; a replay then rewinds
// the counters and returns, keeping paths, heroes and thief rows for the same level. Otherwise
// those go too. Actor id, status and section indexes are rewound only for a replay; for a new
// battle InitBattleData does it.
void ClientBattleManager::ClearBattleData(bool isPlayAgain) {
  IsPlayAgain = isPlayAgain;
  _enemies.clear();
  _playerPositions.clear();
  _crusadePlayerPositions.clear();
  _spareFormationPaths.clear();
  _sectionBattleModes.clear();
  SummonTeam.clear();
  // Still null when a battle is initialised before the first frame.
  if (LockedSkillEffectTargets) LockedSkillEffectTargets->clear();
  BattleDamageStatistics.clear();
  IsMovingTeam = false;
  _isRequestingEndBattle = false;
  // A reply that comes after the battle was left finds nothing to answer.
  _endRequest.reset();
  _battleEndRequestResult = zarn::io::Json();
  CrusadeEnemyActorIds.clear();
  HostageTeam.clear();
  BossBattleHostageTeam.clear();
  Stratagem.clear();
  TaskData.clear();
  TaskValue.clear();
  TeachModeNPC.clear();
  _needFlashToWayPoint = false;
  _instantiateEnemyRoutine.reset();
  _thiefRoutine.reset();
  _bossIntroduceFallback.reset();
  _bossIntroducePending = _isResettingPosition = _isPatrollingEnd = _isTeachDefeated = false;
  _patrollingEndCounter = 0;
  _onTeamPatrollingEnd = nullptr;
  _currentSectionThiefTotalCount = _currentSectionThiefBirthCount = _thiefEscapeCount = _droppedDeadEnemies = 0;
  PlayerHeroDieCount = 0;
  _battleAnimatorManger = {};
  TeamSoulActor = nullptr;
  BattleAttributeManager& attributes = BattleAttributeManager::GetInstance();
  attributes.EnemyTeamSkills.clear();
  // Only the handles are emptied; the vector keeps its length.
  std::fill(_direction.begin(), _direction.end(), zarn::engine::Handle<zarn::engine::SceneObject>());

  if (isPlayAgain) {
    _currentBattlePathIndex = 0;
    _actorIdCounter = 1;
    _currentStatus = BattleStatus::None;
    _curSectionIndex = 0;
    // The task tables were emptied above, so a replay needs them filled again at progress 0.
    InitMapTaskData();
    if (ZarnAux::EnemyLocations* locations = _enemyLocations.Get()) locations->Object().SetActive(true);
    StopAllRoutines();
    return;
  }
  _battlePaths.clear();
  _crusadeBattlePaths.clear();
  _formationContainer = {};
  _enemyLocations = {};
  _thiefParams.clear();
  for (HeroList* list : {&_playerHeroes, &_teachModeHeroes, &_plotHeroes, &_professionNPCHeroes, &_bossBattleHeros,
                         &_hostageHeroes, &_stratagemHeroes}) {
    list->clear();
  }
  _enemyHeroes.clear();
  _thiefHeros.clear();
  _teamSoulHero = nullptr;
  // The side arrays and the map-level percentages (the enemy-team skills again, already empty).
  attributes.ClearBattleTeamData();
}

void ClientBattleManager::ConfigLeftReviveTimes() {
  // Without a coordinator the module is None, which gives 0 revives.
  LeftReviveTimes = Module() == BattleModules::PVE_RaceChallenge
                        ? static_cast<int>(ZarnAux::GlobalSetting::GetValueByName("raceChallengeMaxReviveCount"))
                        : 0;
}

void ClientBattleManager::InitMapTaskData() {
  TaskData.clear();
  TaskValue.clear();
  for (int taskId : MapLevel()->MapTask) {
    try {
      // Built before the progress entry, so a task whose constructor throws gets no entry in
      // either table and the remaining tasks still load.
      TaskData.emplace(taskId, MapTaskItem(taskId));
      TaskValue[taskId] = 0;
    } catch (const std::exception& e) {
      Log::Error("client battle: task {} of level {} is left out: {}", taskId, MapLevel()->ItemID, e.what());
    }
  }
}

bool ClientBattleManager::InsertBattleDamageStatistics(int id) {
  // emplace leaves an existing entry untouched, so a repeated id cannot wipe counters already
  // gathered.
  if (!BattleDamageStatistics.emplace(id, DamageCounters{}).second) {
    Log::Error("client battle: actor {} already has damage statistics; they are kept", id);
    return false;
  }
  return true;
}

void ClientBattleManager::AddBattleDamageStatistic(int id, int index, std::int64_t amount) {
  auto found = BattleDamageStatistics.find(id);
  if (found == BattleDamageStatistics.end() || index < 0 || index >= static_cast<int>(found->second.size())) return;
  std::int64_t& counter = found->second[static_cast<std::size_t>(index)];
  // Saturates instead of wrapping on a long battle of huge numbers.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The limit is compared with the amount subtracted, since adding first could overflow. With the
  // counter at kMax - 5 and an amount of 10, kMax - 5 exceeds kMax - 10, so the counter stops at
  // kMax.
  if (amount > 0 && counter > kMax - amount) {
    counter = kMax;
  } else if (amount < 0 && counter < kMin - amount) {
    counter = kMin;
  } else {
    counter += amount;
  }
}

int ClientBattleManager::BattleDamageStatisticAsInt(int id, int index) const {
  auto found = BattleDamageStatistics.find(id);
  if (found == BattleDamageStatistics.end() || index < 0 || index >= static_cast<int>(found->second.size())) return 0;
  // A total of 3,000,000,000 comes back as 2,147,483,647; the stored 64-bit counter is unchanged.
  return static_cast<int>(std::clamp<std::int64_t>(found->second[static_cast<std::size_t>(index)],
                                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ClientBattleManager::EndOfBattle() {
  // Only CurrentState is reset here; _currentStatus keeps the battle's last value until the next
  // InitBattleData.
  CurrentState = BattleStates::None;
  StopAllRoutines();
  ReleaseSubscriptions();
  ClearBattleData(false);
}

BattleModules ClientBattleManager::Module() const {
  const BattleManager* coordinator = Coordinator();
  return coordinator ? coordinator->CurrentBattleModule() : BattleModules::None;
}

const MapLevelItem& ClientBattleManager::MapLevel() const {
  // Static, so the returned reference stays valid after the call when no coordinator is set.
  static const MapLevelItem none;
  const BattleManager* coordinator = Coordinator();
  return coordinator ? coordinator->CurrentMapLevelItem() : none;
}

}  // namespace ZarnGamePlay
