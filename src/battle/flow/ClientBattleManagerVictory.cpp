// Every death in a client battle decides it: the fight goes on (and further
// waves may join), the section is won and the heroes go on to the next one,
// or the battle is lost. The end of the battle, however it comes (last
// section won, loss, time-out, escape, a failed map task), runs once.
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "records/maps/MapLevelItem.h"
#include "records/vocabulary/MapLevelTypes.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ZarnGamePlay {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::Log;

namespace {

bool Alive(const Actor* actor) { return actor && !actor->IsDead(); }

// False for an empty team, which therefore counts as all dead in the checks below.
bool AnyAlive(const std::vector<Actor*>& actors) { return std::any_of(actors.begin(), actors.end(), Alive); }

void StandBy(const std::vector<Actor*>& actors) {
  for (Actor* actor : actors) {
    if (actor) actor->StartStandby();
  }
}

}  // namespace

void ClientBattleManager::OnActorIsDead(const std::any*, ZarnNotification::ZarnEventArgs*) {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator || !coordinator->IsClientBattle()) return;
  // The state is read again after this call, since a won section can already have set the heroes
  // patrolling. That is why the next check is a separate if and not an else.
  if (CurrentState == BattleStates::CheckPointBattle) CheckBattleStatus();
  if (CurrentState == BattleStates::Patrolling || _isResettingPosition) {
    // A hero that dies on the way lowers the number still walking: the
    // others may all be there already.
    CheckPatrollingEnd();
  }
  (void)CheckEnemyDeadTask();
}

void ClientBattleManager::CheckBattleStatus() {
  const int result = WinOrLose();
  // Stored before the switch, because the end of the battle reads it: DoMissionAccomplishedJob
  // gives the winner's treatment only if the status is still Win.
  _currentStatus = static_cast<BattleStatus>(result);
  switch (_currentStatus) {
    case BattleStatus::InProgress: CheckSubSectionBattle(); break;
    case BattleStatus::Win: BattleWin(); break;
    case BattleStatus::Lose: BattleLose(); break;
    case BattleStatus::None: break;
  }
}

// More than a query in a teach battle: there it also stops both sides or clears the state.
// OnActorDead later picks up _isTeachDefeated to start the replay.
int ClientBattleManager::WinOrLose() {
  if (Module() == BattleModules::PVE_Teach) {
    // A teach battle goes on whatever happens; its scripts end it.
    if (PlayerTeamAllDead()) {
      _isTeachDefeated = true;
      IsMovingTeam = false;
      SetPlayerTeamStandBy();
      SetEnemyTeamStandBy();
      SetStratagemPauseMove();
    } else if (EnemyAllDead()) {
      CurrentState = BattleStates::None;
    }
    return static_cast<int>(BattleStatus::InProgress);
  }
  // Loss is tested before victory, so if both sides fall together with no revives left, the battle
  // is lost. With a revive left, a fallen team does not lose yet, and it still wins if the enemies
  // are dead too.
  if (PlayerTeamAllDead() && LeftReviveTimes < 1) return static_cast<int>(BattleStatus::Lose);
  if (EnemyAllDead()) return static_cast<int>(BattleStatus::Win);
  return static_cast<int>(BattleStatus::InProgress);
}

// SummonAffectsBattleEnd is a callback that decides for each summon; while it is not set, no
// summon keeps its side in the fight.
bool ClientBattleManager::SideHasFightingSummon(BattleSide side) const {
  return std::any_of(SummonTeam.begin(), SummonTeam.end(), [&](const Actor* summon) {
    return Alive(summon) && summon->Side == side && SummonAffectsBattleEnd && SummonAffectsBattleEnd(*summon);
  });
}

// Without a coordinator there is no team to look at, and only the summons decide.
bool ClientBattleManager::PlayerTeamAllDead() const {
  const BattleManager* coordinator = Coordinator();
  if (coordinator && AnyAlive(coordinator->PlayerTeam)) return false;
  return !SideHasFightingSummon(BattleSide::Player);
}

bool ClientBattleManager::EnemyAllDead() const {
  const BattleManager* coordinator = Coordinator();
  if (coordinator && AnyAlive(coordinator->EnemyTeam())) return false;
  if (SideHasFightingSummon(BattleSide::Enemy)) return false;
  // A wave still to join keeps the section open.
  const std::vector<SubSectionInfo>* waves = CurrentSubSections();
  // With three waves, index 1 gives 2 >= 3, so the section stays open; index 2 gives 3 >= 3 and it
  // is cleared. A section without wave data is cleared once its enemies are dead.
  return !waves || _curSectionIndex + 1 >= static_cast<int>(waves->size());
}

// Runs after every won section, not only the last. CheckBattleState decides later whether another
// section follows or the battle ends.
void ClientBattleManager::BattleWin() {
  CurrentState = BattleStates::StandBy;
  IsMovingTeam = false;
  SetPlayerTeamStandBy();
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.PostNotification(Events::BATTLE_IS_WIN);
  center.PostNotification(Events::CLEAR_ACTOR_DEBUFF);
  if (BattleManager* coordinator = Coordinator()) coordinator->EndChooseSkillTarget(nullptr);
  ReadyToSetPlayerToNextBattle();
}

// The status is already Lose when this is called from CheckBattleStatus, so the loss is passed on
// as an end that is not an escape.
void ClientBattleManager::BattleLose() { MissionAccomplished(false); }

// Also changes CurrentState, even when there is no coordinator, so a caller that needs another
// state must set it afterwards, as DoMissionAccomplishedJob does with None.
void ClientBattleManager::SetPlayerTeamStandBy() {
  CurrentState = BattleStates::StandBy;
  const BattleManager* coordinator = Coordinator();
  if (coordinator) StandBy(coordinator->PlayerTeam);
  StandBy(HostageTeam);
  StandBy(BossBattleHostageTeam);
  StandBy(SummonTeam);
  if (coordinator) {
    for (const auto& [id, npc] : coordinator->NPCActors) {
      if (npc) npc->StartStandby();
    }
    StandBy(coordinator->AllianceTeam);
  }
  if (TeamSoulActor) TeamSoulActor->StartStandby();
}

void ClientBattleManager::SetEnemyTeamStandBy() {
  CurrentState = BattleStates::StandBy;
  if (const BattleManager* coordinator = Coordinator()) StandBy(coordinator->EnemyTeam());
}

void ClientBattleManager::ReadyToSetPlayerToNextBattle() {
  if (_thiefRoutine) {
    // Stopped before the section index moves on, so the routine does not run into the next
    // section.
    StopRoutine(*_thiefRoutine);
    _thiefRoutine.reset();
  }
  // If the scene has a battle animation, the step to the next section waits for its callback;
  // otherwise it is taken at once.
  if (SceneBattleAnimator()) {
    StartRoutine(PlaySceneBattleAnimation(false, [this] { SetPlayerToNextBattle(); }));
  } else {
    SetPlayerToNextBattle();
  }
}

void ClientBattleManager::SetPlayerToNextBattle() {
  // The wave index counts within one section and must start again at 0 when the path index moves.
  _curSectionIndex = 0;
  _currentBattlePathIndex += 1;
  StoryKeyBuffer buffer;
  // The key is built after the index was raised, so the story after the first section (index 0) is
  // "sub_battle_end_1".
  const std::string_view key = StoryKey(buffer, "sub_battle_end_", _currentBattlePathIndex);
  if (HasStoryLine(key)) {
    ExcuteStoryLine(key, [this] { CheckBattleState(); });
  } else {
    CheckBattleState();
  }
}

void ClientBattleManager::CheckBattleState() {
  // Undoes the pause that ExcuteStoryLine set for the story.
  SetStratagemResumeMove();
  // With three sections, winning the second gives index 2 and the heroes walk on; winning the
  // third gives 3 and the battle ends.
  if (!_battlePaths.empty() && _currentBattlePathIndex < GetBattleSectionsCount()) {
    SetBattleCameraState();
    SetBattleToPatrolling();
  } else {
    // The last section was won.
    MissionAccomplished(false);
  }
}

void ClientBattleManager::MissionAccomplished(bool isEscape) {
  // A second end in the same battle (a time-out and a death in one frame)
  // leaves the outcome of the first, which the request is about to report.
  const bool decided = _isRequestingEndBattle;
  if (!decided) _isEscape = isEscape;
  SetPlayerTeamStandBy();
  SetEnemyTeamStandBy();
  SetStratagemPauseMove();
  if (BattleManager* coordinator = Coordinator()) coordinator->Services().Environment->StopStory();
  // An escape never counts as a win, so the status has to be changed before
  // DoMissionAccomplishedJob reads it.
  if (isEscape && !decided) _currentStatus = BattleStatus::Lose;
  DoMissionAccomplishedJob();
}

void ClientBattleManager::DoMissionAccomplishedJob() {
  // A later death, a second time-out or a script call in the same battle
  // finds the end already under way.
  if (_isRequestingEndBattle) return;
  IsMovingTeam = false;
  CurrentState = BattleStates::None;
  // Set before the notification goes out, so a listener that ends the battle again comes back to
  // the check above.
  _isRequestingEndBattle = true;
  _isResettingPosition = false;
  BattleManager* coordinator = Coordinator();
  if (coordinator) coordinator->StopBattleTiming();
  NotificationCenter::GetInstance().PostNotification(Events::BATTLE_IS_END);
  if (coordinator && _currentStatus == BattleStatus::Win) {
    coordinator->AdjustTimeScaleForEndBattle(nullptr);
    coordinator->RefreshBattleStarByRuleType(BattleStarRuleTypes::MissionComplete);
  }
  // Sent after the star rule for completing the mission was refreshed, so that the refresh comes
  // before the request.
  StartEndBattleRequest(_isEscape);
  if (coordinator) {
    if (const std::shared_ptr<BattleMainUI> panel = coordinator->BattleUI()) panel->DeactiveBattleUI();
  }
  if (_instantiateEnemyRoutine) {
    // The routine is stopped and its handle cleared, so it does not go on after the battle has
    // ended.
    StopRoutine(*_instantiateEnemyRoutine);
    _instantiateEnemyRoutine.reset();
  }
}

void ClientBattleManager::BattleTimeOut() {
  if (MapLevel()->MapType == MapLevelTypes::Map_Teach) return;
  // Only the first end may set the status; a battle already won keeps its win if the time runs out
  // during the request.
  if (!_isRequestingEndBattle) _currentStatus = BattleStatus::Lose;
  MissionAccomplished(false);
}

void ClientBattleManager::SetBattleState(BattleStates state) { CurrentState = state; }

// --- queries

Actor* ClientBattleManager::GetPlayerByCId(int id) const {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator) return nullptr;
  for (Actor* actor : coordinator->PlayerTeam) {
    // The id is compared with the hero's InstanceID, not with the actor's ActorId, and a dead hero
    // is not found.
    if (Alive(actor) && actor->GetHero() && actor->GetHero()->InstanceID() == id) return actor;
  }
  return nullptr;
}

bool ClientBattleManager::IsPlayerTeamMember(const zarn::engine::SceneObject& object) {
  return object.Tag() == "Player";
}

int ClientBattleManager::HostageHPpercent() const {
  // Without hostages there is nobody to keep alive: 0.
  if (HostageTeam.empty()) return 0;
  double sum = 0;
  for (const Actor* hostage : HostageTeam) {
    const Hero* hero = hostage ? hostage->GetHero().get() : nullptr;
    if (!hero || hostage->IsDead()) continue;
    const float maxHp = hero->MaxHP();
    // Each living hostage adds its share of HP, from 0 to 1 while HP is within its maximum. A
    // maximum of 0 is left out to avoid dividing by it.
    if (maxHp > 0) sum += static_cast<double>(const_cast<Hero*>(hero)->HP()) / maxHp;
  }
  // Divided by all hostages, the dead included: one at 50 of 100 HP and one dead give 0.5 / 2, so
  // 25. Fractions are rounded down.
  return static_cast<int>(std::floor(sum / static_cast<double>(HostageTeam.size()) * 100.0));
}

// Builds the key in the caller's buffer without allocating. The returned view points into that
// buffer, is not null-terminated, and is valid only as long as the buffer is.
std::string_view ClientBattleManager::StoryKey(StoryKeyBuffer& buffer, std::string_view prefix, int number) noexcept {
  constexpr std::size_t kNumberRoom = 11;  // "-2147483648"
  // A prefix that is too long is cut so that the longest int still fits, which means to_chars
  // cannot run out of room. The buffer must hold at least these 11 characters.
  const std::size_t length = std::min(prefix.size(), buffer.size() - kNumberRoom);
  char* const begin = buffer.data();
  std::copy_n(prefix.data(), length, begin);
  const std::to_chars_result written = std::to_chars(begin + length, begin + buffer.size(), number);
  return {begin, static_cast<std::size_t>(written.ptr - begin)};
}

bool ClientBattleManager::HasStoryLine(std::string_view key) const { return MapLevel()->StoryLine.Find(key) != nullptr; }

// The callback runs in either case: at once if the level has no story under this key, otherwise
// when the story service calls back and the manager still exists.
void ClientBattleManager::ExcuteStoryLine(std::string_view key, std::function<void()> callBack) {
  const int* story = MapLevel()->StoryLine.Find(key);
  if (!story) {
    if (callBack) callBack();
    return;
  }
  // The escorted units wait while the story plays; the fight, the next
  // section or the next patrol sets them going again.
  SetStratagemPauseMove();
  zarn::engine::Handle<ClientBattleManager> self(this);
  EndServices().PlayStory(*story, [self, callBack = std::move(callBack)] {
    if (self.Get() && callBack) callBack();
  });
}

// Null means either that the level has no section data or that this path has no waves; callers
// treat both as a section without further waves.
const std::vector<SubSectionInfo>* ClientBattleManager::CurrentSubSections() const {
  const auto& sections = MapLevel()->BattleSections;
  if (!sections) return nullptr;
  const auto* waves = sections->Find(_currentBattlePathIndex);
  return waves;
}

}  // namespace ZarnGamePlay
