#pragma once
// The client battle: the runner of the battles the client simulates itself
// (types PVE and PLOT). A scene component on the persistent start-up object,
// one for the whole run; its per-battle state is cleared between battles
// (ClearBattleData) rather than the object made again.
//
// This file holds its state, the per-battle initialisation and clearing, the
// actor ids and damage statistics, and the hero configuration that decides,
// per game mode, which heroes take part and registers their avatars and skills
// with the coordinator's preload tables (ClientBattleManagerHeroes.cpp), and
// the end of the battle: the mode's report to the game server, its reply and
// the result panel (ClientBattleManagerEnd.cpp). The battle field's set-up
// from the scene's markers and the instantiation of the units
// (ClientBattleManagerField.cpp), the formations on the paths
// (ClientBattleManagerFormations.cpp) and the enemy sections and waves
// (ClientBattleManagerEnemies.cpp) and the summons, traps, thieves and
// escorted units (ClientBattleManagerSummons.cpp) are in their own files;
// units are made through the BattleUnitFactory hook.
//
// Bus subscriptions (ACTOR_IS_DEAD, BOSS_INTRODUCE_END) are held while the
// component is active and from every battle's initialisation; the end of a
// battle and the deactivation release exactly the ones it added.
//
// Main thread only. Heroes are shared data objects; the actors in the lists are
// the battle scene's.
#include "battle/flow/BattleEndReplies.h"
#include "battle/flow/BattleEndRequest.h"
#include "battle/flow/BattleEnums.h"
#include "battle/flow/BattleFormations.h"
#include "battle/flow/BattleAnimatorManager.h"
#include "battle/flow/BattleHeroSource.h"
#include "battle/flow/BattleUnitFactory.h"
#include "battle/flow/EnemyLocations.h"
#include "battle/flow/WayPointsBehaviour.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonNode.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/maps/MapLevelItem.h"
#include "records/vocabulary/HeroEnum.h"
#include "shell/EventHandler.h"
#include "records/vocabulary/BattleModules.h"

#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace zarn::engine {
class SceneObject;
class TemplateAsset;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class BattleEndServices;
class Skill;
class SkillBehaviour;
class BattleManager;
class Hero;
class TeamSoulHero;

enum class BattleFunnyTypes : std::int32_t { None = 0, Hotstage = 1, Stratagem = 2, BossBattleHoststage = 3, Thief = 4 };

class ClientBattleManager : public zarn::engine::Component {
public:
  using HeroPtr = std::shared_ptr<Hero>;
  using HeroList = std::vector<HeroPtr>;
  // Damage dealt, healing given, damage taken.
  using DamageCounters = std::array<std::int64_t, 3>;

  // Kept while the component lives.
  static inline zarn::engine::Handle<ClientBattleManager> Instance;

  ClientBattleManager();
  ~ClientBattleManager() override;

  // Where the heroes come from; the start-up library installs the real one.
  void SetHeroSource(std::shared_ptr<BattleHeroSource> source);
  // Where the battle heroes come from (the server battle's preloads too).
  [[nodiscard]] const BattleHeroSource& HeroSource() const noexcept { return *heroSource_; }
  // The coordinator whose battle this is (its module, map level and preload
  // tables); without one the configuration does nothing.
  void SetBattleManager(BattleManager* coordinator);

  // --- per battle
  void InitBattleData();
  void ClearBattleData(bool isPlayAgain);
  void ConfigLeftReviveTimes();
  void InitMapLevelInfo(int levelId) { CurrentLevelId = levelId; }
  // The tasks of the map level, each at progress 0.
  void InitMapTaskData();
  // --- map tasks (ClientBattleManagerTasks.cpp), scanned in the level's order
  void ResetTask();
  // A skill was interrupted (kind 1) or started (kind 4, which may end the battle).
  void AddInterruptCount(const Skill& skill);
  void AddStartSkillCount(const Skill& skill);
  // Every hero of the player's camp above the threshold (kind 3); true without such a task.
  [[nodiscard]] bool CheckHPSatisfy();
  // Enough dead enemies (kind 5); true without such a task.
  [[nodiscard]] bool CheckEnemyDeadTask();
  // The living enemy of the current section made from monster `monsterId`.
  [[nodiscard]] Actor* GetEnemyByMonsterId(int monsterId) const;
  [[nodiscard]] int GenerateActorId() { return _actorIdCounter++; }
  // False (error logged, nothing changed) for an id that has an entry.
  bool InsertBattleDamageStatistics(int id);
  // Adds to counter `index` (0 dealt, 1 healing, 2 taken) of the actor; an
  // actor without an entry is ignored.
  void AddBattleDamageStatistic(int id, int index, std::int64_t amount);
  // Counter `index` of the actor as an int, clamped to the int range (0 without an entry).
  [[nodiscard]] int BattleDamageStatisticAsInt(int id, int index) const;
  // The end of a client battle: state None, every routine stopped, the
  // subscriptions released, the battle data cleared.
  void EndOfBattle();
  [[nodiscard]] BattleStatus GetBattleStatus() const noexcept { return _currentStatus; }
  void SetCurrentBattleStatus(BattleStatus status) noexcept { _currentStatus = status; }
  [[nodiscard]] bool HoldsSubscriptions() const noexcept { return !subscriptions_.empty(); }
  [[nodiscard]] std::size_t SubscriptionCount() const noexcept { return subscriptions_.size(); }

  // --- the end-of-battle request, its reply and the result panel
  // (ClientBattleManagerEnd.cpp). The battle's end, once decided and once per
  // battle, starts the request with its escape flag; the status is the battle's.
  void StartEndBattleRequest(bool isEscape);
  // Waits a frame, builds the mode's request from the battle's facts and
  // sends it, or starts the result without one.
  zarn::engine::Routine EndBattleRequest();
  // Keeps the reply for the panel, lets the last death play out (2 s, or the
  // boss's longer death; nothing after an escape), plays "battle_end" after a
  // win when the level has it, then opens the result panel.
  zarn::engine::Routine OnRequestBattleComplete(zarn::io::Json data);
  void ShowEndBattlePanel();
  [[nodiscard]] static std::vector<int> GetBattleStarState(int starLevel);
  // Leaving the battle: state None, the camera reset, every routine stopped,
  // the battle data cleared and the scene blur removed.
  void EndBattle();
  [[nodiscard]] BattleEndFacts GatherBattleEndFacts() const;
  [[nodiscard]] BattleEndOutcome GatherBattleEndOutcome() const;
  // The crusade's states for its report: per placed enemy its HP percentage
  // (cut toward zero) and its small and big skills' cool-downs in hundredths
  // (0 HP for one that is gone); per hero of the team, dead ones included, by
  // instance id, its HP percentage rounded up and its cool-downs; per skill of
  // the team's marker actor its cool-down and whether its artifact button is
  // spent.
  [[nodiscard]] zarn::io::Json GetCrusadeBattleEnemyState() const;
  [[nodiscard]] zarn::io::Json GetCrusadeBattleHerosState() const;
  [[nodiscard]] zarn::io::Json GetCrusadeArtifactState() const;
  [[nodiscard]] int EnemyDeathCount() const;
  [[nodiscard]] int EnemyTotalCount() const;
  // Damage dealt by the heroes of the player's team, held to the int range.
  [[nodiscard]] int PlayerTeamDamage() const;
  [[nodiscard]] bool IsEscape() const noexcept { return _isEscape; }
  [[nodiscard]] int BattleStarLevel() const noexcept { return _battleStarLevel; }
  [[nodiscard]] const zarn::io::Json& BattleEndRequestResult() const noexcept { return _battleEndRequestResult; }
  // The request being reported, kept until its reply is handled (none otherwise).
  [[nodiscard]] const std::optional<BattleEndRequest>& PendingEndBattleRequest() const noexcept { return _endRequest; }

  // --- hero configuration (ClientBattleManagerHeroes.cpp)
  // Initialises the battle, configures the heroes, starts the base templates
  // and runs `callBackFunc` (when given) at once.
  void PreparePreloadResources(const std::function<void()>& callBackFunc);
  void ConfigBattleHeroes();
  void ConfigPlayerHero();
  // Why the next battle cannot start with the player's team (empty when it
  // can): in the modes that take the player's own heroes, a team without
  // any hero, or without one the player owns, fights no battle.
  [[nodiscard]] std::string CheckPlayerTeam() const;
  void ConfigEnemyHero();
  void ConfigPlotHero();
  void ConfigProfessionNPCHeroes();
  void ConfigFunnyModeHero();
  void ConfigTeamSoulHero();
  void ArrangementHeroDataForPreload();
  void PreloadActorBaseAsset();
  [[nodiscard]] static int ComparisonHeros(const Hero& a, const Hero& b);
  void SetExperienceCards(std::vector<int> cards) { _experienceCards = std::move(cards); }

  [[nodiscard]] const HeroList& PlayerHeroes() const noexcept { return _playerHeroes; }
  [[nodiscard]] const HeroList& TeachModeHeroes() const noexcept { return _teachModeHeroes; }
  [[nodiscard]] const std::vector<HeroList>& EnemyHeroes() const noexcept { return _enemyHeroes; }
  [[nodiscard]] const HeroList& PlotHeroes() const noexcept { return _plotHeroes; }
  [[nodiscard]] const HeroList& ProfessionNPCHeroes() const noexcept { return _professionNPCHeroes; }
  [[nodiscard]] const HeroList& BossBattleHeroes() const noexcept { return _bossBattleHeros; }
  [[nodiscard]] const HeroList& HostageHeroes() const noexcept { return _hostageHeroes; }
  [[nodiscard]] const HeroList& StratagemHeroes() const noexcept { return _stratagemHeroes; }
  [[nodiscard]] const std::map<int, HeroList>& ThiefHeroes() const noexcept { return _thiefHeros; }
  [[nodiscard]] const std::map<int, std::vector<std::vector<int>>>& ThiefParams() const noexcept { return _thiefParams; }
  [[nodiscard]] const std::shared_ptr<TeamSoulHero>& TeamSoul() const noexcept { return _teamSoulHero; }
  [[nodiscard]] int CurrentBattlePathIndex() const noexcept { return _currentBattlePathIndex; }
  [[nodiscard]] int CurrentSubSectionIndex() const noexcept { return _curSectionIndex; }

  // --- victory, defeat and the next section (ClientBattleManagerVictory.cpp)
  // Decides on a death in the checkpoint battle: going on (further waves may
  // join), section won, or lost.
  void CheckBattleStatus();
  // 1 going on, 2 won, 3 lost (the BattleStatus values); always 1 in teach mode.
  [[nodiscard]] int WinOrLose();
  [[nodiscard]] bool PlayerTeamAllDead() const;
  // Also false while a wave of the section is still to join.
  [[nodiscard]] bool EnemyAllDead() const;
  void BattleWin();
  void BattleLose();
  void SetPlayerTeamStandBy();
  void SetEnemyTeamStandBy();
  void ReadyToSetPlayerToNextBattle();
  void SetPlayerToNextBattle();
  // The next section's patrol, or the end after the last one.
  void CheckBattleState();
  // Ends the battle: every group stands by, the story closes, the end runs once.
  void MissionAccomplished(bool isEscape);
  void DoMissionAccomplishedJob();
  // Lost, except on a teaching map.
  void BattleTimeOut();
  void SetBattleState(BattleStates state);
  [[nodiscard]] Actor* GetPlayerByCId(int id) const;
  [[nodiscard]] static bool IsPlayerTeamMember(const zarn::engine::SceneObject& object);
  // The mean HP percentage of the hostages (a dead one counts 0), rounded
  // down; 0 without hostages.
  [[nodiscard]] int HostageHPpercent() const;
  [[nodiscard]] bool HasStoryLine(std::string_view key) const;
  // Plays the level's story of `key`, then `callBack` (at once without one).
  void ExcuteStoryLine(std::string_view key, std::function<void()> callBack);
  [[nodiscard]] bool IsTeachDefeated() const noexcept { return _isTeachDefeated; }
  [[nodiscard]] bool IsRequestingEndBattle() const noexcept { return _isRequestingEndBattle; }
  // Whether a summoned actor keeps its side in the fight while it lives: by
  // default a SummonActor born to count for the battle's end.
  std::function<bool(const Actor&)> SummonAffectsBattleEnd;

  // --- the start once the field is set up (ClientBattleManagerStart.cpp)
  static constexpr const char* kBattleBeforeStory = "battle_before";
  // Places and lands the heroes; the story before the battle, the start hint,
  // then the clock and the first patrol follow.
  void ReadyToBattle();
  void SetActorsPosition();
  // The battle camera takes the view of the camera trigger on `cameraObject`
  // ("maincamera_position" when null) and follows the first living hero.
  void SetCameraState(zarn::engine::SceneObject* cameraObject = nullptr);
  // In battle mode A the camera follows the first living hero from where it looks.
  void SetBattleCameraState();
  void CheckBattleBeforeStory(Actor* actor);
  void ShowBattleStartHint();
  // Nothing past the last section or once the battle is lost.
  void DoStartBattleJob();

  // --- patrol, checkpoints and sub-sections (ClientBattleManagerPatrol.cpp)
  // Seconds the battle waits past the boss introduction's performance for its end event.
  static constexpr float kBossIntroduceGrace = 2.0f;
  void SetBattleToPatrolling();
  // The living heroes and hostages leave one after another so that they
  // arrive in order; `callBackFunc` once all that may move have arrived.
  void PlayerTeamStartPatrolling(std::function<void()> callBackFunc);
  void CrusadeEnemyStartPatrolling();
  void OnPatrollingEnd();
  [[nodiscard]] int PlayerAliveAndCanMoveCount() const;
  [[nodiscard]] int PlayerAliveCount() const;
  [[nodiscard]] int EnemyAliveCount() const;
  // A plot asks for the fight before the heroes have arrived.
  void CheckPointBattleStart();
  void CheckBossIntroduce();
  void ExcuteBossIntroduce(const std::string& behaviourURL);
  void CheckStoryLine();
  void DoCheckPointBattleStartJob();
  void AllActorsStartCheckPointBattle();
  void PlayerTeamCheckPointBattle();
  // Lets the next waves of the section join while their conditions hold.
  void CheckSubSectionBattle();
  void DoInstantiateSubEnemyJob(SubSectionType subType);
  // The heroes walk back to the path's last way point before a local wave.
  void PlayerTeamResetPosition();
  void OnResetPlayerPositionEnd();
  zarn::engine::Routine PlaySceneBattleAnimation(bool startOrEnd, std::function<void()> callback);
  void PlayBattleAnimation(bool startOrEnd);
  void StopBattleAnimation(bool startOrEnd);
  [[nodiscard]] bool IsPatrollingEnd() const noexcept { return _isPatrollingEnd; }
  [[nodiscard]] bool IsLastSection() const { return _currentBattlePathIndex >= GetBattleSectionsCount(); }
  // The section number from 1, at most the number of sections.
  [[nodiscard]] int GetCurrentBattleSection() const { return std::min(_currentBattlePathIndex + 1, GetBattleSectionsCount()); }

  // --- team movement in battle mode B (ClientBattleManagerModeB.cpp)
  // The living heroes counted by attack range, at the checkpoint battle's start.
  void ConfigAttackRangeRecords();
  // Makes, before the battle's clock starts, the nodes the two range maps of
  // mode B need for the team, and reads the boss stations' records into the
  // record cache, so that counting and placing take nothing from the heap.
  void ReserveRangeRecords();
  // Each living hero's place on the ring around the boss: its range's heroes
  // spread by the boss station's gap angle about the line boss to team centre,
  // at the boss's radius plus the hero's attack range.
  void ConfigPlayerPosInModeB();
  // The team starts circling the boss at `angle` per physics step (signed),
  // and stops; both only while CanMoveTeam.
  void MoveTeamInBattleModeB(float angle);
  void StopMoveTeamInModeB();
  // A hero lives and every living hero stands on its place.
  [[nodiscard]] bool CanMoveTeam() const;
  // StrategyMovingModes: Together 1, Separation 2.
  void SetPlayerTeamStrategyMoving(int mode);
  void CacculateTogetherFormation();
  void CacculateSeparationFormation();
  // The living heroes per attack range, as counted last.
  [[nodiscard]] const std::map<float, int>& AttackRangeRecords() const noexcept { return _attackRangeRecords; }

  // --- teach mode, revive and plot hooks (ClientBattleManagerTeach.cpp)
  static constexpr const char* kTeachPlayAgain = "TeachPlayAgain";
  // A death on a teach map: the scripts hear once the tutorial is failed.
  void OnActorDead();
  // Restores the current section: every actor reset (buffs cleared), summons
  // killed, heroes put back; once the last reset has called back, all land
  // together and the checkpoint battle starts again.
  void ResetBattleStateForTeach();
  void ResetActorStateCallBack(Actor* actor);
  void ActorLandingCallBack(Actor* actor);
  // The living heroes placed on their battle positions (area type 2) or the
  // slots of the current path's last way point.
  void ResetPosition();
  void TeacherModeSetPlayerToNextBattle();
  // A dead hero back into the fight (at the team centre in battle mode A).
  void ReviveActor(Actor& actor);
  void ReviveCallBack(Actor* actor);
  void SingleActorLandingCallBack(Actor* actor);
  // A story freezes the battle.
  void TerminateBattleByPlot();
  // A story puts the heroes at the start of the next path.
  void FlashBattleToNextWaypoint();
  [[nodiscard]] int ResetStateCounter() const noexcept { return _resetStateCounter; }

  // --- the battle field (ClientBattleManagerField.cpp)
  // How units are made; the start-up library installs the actor kinds' own.
  void SetUnitFactory(std::shared_ptr<BattleUnitFactory> factory);
  // The set-up of a new battle: the markers read, the expected avatars
  // counted, every unit instantiated in id order; `avatarsLoaded` (the
  // coordinator's PreloadBattleUI when empty) once every counted avatar is in.
  void SetupBattleField(std::function<void()> avatarsLoaded = nullptr);
  // The set-up of a replay in place: the heroes restored first; `avatarsLoaded`
  // (the coordinator's ResetBattleUI when empty) once the avatars are in.
  void ResetBattleField(std::function<void()> avatarsLoaded = nullptr);
  void SetupSenceBattleAnimator();
  void SetupBattlePaths();
  void CalculateTotalAvatarCount();
  void InstantiateHeros();
  // The team soul's actor, made last with the next actor id and counted with
  // the avatars; nothing without a team-soul hero.
  void InstantiateTeamSoulHero();
  // Member i of the player's team on slot i at the first way point of the path.
  void SetPlayerMembersPosition(int pathIndex);
  // Hostage i on slot (team size + i); -1 is the current path.
  void SetHostageNpcMembersPosition(int pathIndex);
  void OnHostageNpcActorInstantiated(Actor* actor);
  void OnBossBattleNpcActorInstantiated(Actor* actor);
  void OnStratagemActorInstantiated(Actor* actor);
  void OnTeachNpcActorInstantiated(Actor* actor);
  void OnPlotActorInstantiated(Actor* actor);
  // In a plot battle, posts the event for the scene's plots (with "battleId" when given).
  void PostPlotBattleEvent(std::string_view event, std::optional<int> battleId) const;
  [[nodiscard]] BattleAnimatorManager* SceneBattleAnimator() const { return _battleAnimatorManger.Get(); }
  [[nodiscard]] std::vector<ZarnAux::WayPointsBehaviour*> BattlePaths() const;
  // Path `index` of BattlePaths without the list; null past its end or when gone.
  [[nodiscard]] ZarnAux::WayPointsBehaviour* BattlePathAt(int index) const;
  // Way point `index` of the current path (past the last section, way point 0
  // of path 0); null when there is none.
  [[nodiscard]] const ZarnAux::WayPoint* GetWayPointByIndex(int index) const;
  // The formation slots of the player's team, by path and way point.
  [[nodiscard]] const std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>>& GetPatrollingPaths() const noexcept {
    return _playerPositions;
  }
  [[nodiscard]] std::vector<ZarnAux::WayPointsBehaviour*> CrusadeBattlePaths() const;
  // The stratagem unit's path; null (logged) without one.
  [[nodiscard]] ZarnAux::StratagemWayPointsBehaviour* GetBattleStratagemPath() const;
  // The thief path of a thief row's path number; null (logged) when the scene has none.
  [[nodiscard]] ZarnAux::ThiefWayPointsBehaviour* GetBattleThiefPath(int pathNumber) const;

  // --- summons, traps, thieves and escorted units (ClientBattleManagerSummons.cpp)
  static constexpr const char* kSummonBaseTemplate = "ZarnTemplates/Avatar/SummonHeroBase";
  // A unit a buff's effect row summons: [1] its enemy record, [2] and [3]
  // distance and angle from the target, [4] its life span, [5] where it is
  // born, then optionally [6] hide its HP, [7] the other side, [8] and [9]
  // its turn. It is made once the summon base template is in; a row of fewer
  // than six values is logged and makes nothing.
  void InstantiateSummonTeam(Actor* attacker, Actor* attackTarget, const std::vector<double>& curEffects,
                             const zarn::engine::Vector3& warheadPos, int skillLevel, bool isAffectBattleEnd);
  // A trap of row [1] record, [2] life span, [3...] the effects it applies, at
  // once at `birthPos`, facing its summoner, and in the camps.
  void InstantiateSummonTrap(Actor* attacker, const zarn::engine::Vector3& birthPos, const std::vector<double>& curEffects);
  // The character's birth effect at the actor for 3 s, when it has one.
  void DisplaySummonBirthParticle(Actor& actor);
  // Beside the owner: 1.5 units to its left and 1 ahead, along its own turn
  // (in battle mode B from its position locator).
  [[nodiscard]] zarn::engine::Vector3 GetSummonActorPosition(const Actor& owner) const;
  // Releases the current section's thieves at their rows' birth times,
  // counted from the start of the checkpoint battle.
  zarn::engine::Routine ThiefStartToEnterBattle();
  void OnThiefActorInstantiated(Actor* actor);
  void AddEscapeThiefCount();
  [[nodiscard]] int GetEscapeThiefCount() const noexcept { return _thiefEscapeCount; }
  [[nodiscard]] int CurrentSectionThiefBirthCount() const noexcept { return _currentSectionThiefBirthCount; }
  [[nodiscard]] int GetStratagemHeroesCount() const noexcept { return static_cast<int>(_stratagemHeroes.size()); }
  // The smallest ground distance between the first escorted unit and a
  // living hero, both radii off; 10000 with no hero alive or nobody escorted.
  [[nodiscard]] float GetPlayerThroughPathDistance() const;
  // Every living escorted unit starts, pauses or resumes its walk.
  void SetStratagemToMove();
  void SetStratagemPauseMove();
  void SetStratagemResumeMove();
  // The signed-in player's id, as the hero source tells it.
  [[nodiscard]] int LocalPlayerUID() const;

  // --- formations (ClientBattleManagerFormations.cpp)
  // Builds the player side's slot groups of every path up to `pathIndex` not
  // built yet (so the groups of path p always sit at position p).
  void SetupFormationLocators(int pathIndex);
  // Builds the enemy side's groups of the current enemy path and appends them.
  void SetupCrusadeFormationLocators();
  void CreateFormationLocators(zarn::engine::SceneObject& container, const ZarnAux::WayPoint& waypoint, BattleSide side);
  // Makes, before the battle's clock starts, the player's paths not built yet,
  // inactive and sized for the team as it stands, so that moving on to a
  // path takes them instead of making its objects. Not for PVP rows.
  void ReserveFormationPaths();
  // The group of way point `startIndex` of path `pathIndex` (posIndex -1), or
  // its slot `posIndex`; null when it is not built.
  [[nodiscard]] zarn::engine::Transform* GetPlayerPositionGuide(int pathIndex, int startIndex, int posIndex,
                                                                BattleSide side) const;
  [[nodiscard]] int GetTeamShortActorNumber(BattleSide side) const;
  [[nodiscard]] static int SortPlayersByAttackRange(const Actor& a, const Actor& b);
  [[nodiscard]] static float GetSeprationAngleInModeB(float bossRadius, int countFlag);
  // The boss stations (1 to kBossStations, by the boss's radius) whose gaps
  // GetSeprationAngleInModeB reads; ReadBossStations puts them into the
  // record cache.
  static constexpr int kBossStations = 4;
  static void ReadBossStations();

  // --- enemy sections and waves (ClientBattleManagerEnemies.cpp)
  void InstantiateEnemyHeroes();
  void InstantiateNormalPVEEnemy();
  // The current wave of section `sectionIndex`; None for a first wave.
  void InstantiateEnemies(int sectionIndex, SubSectionType subType);
  void InstantiateCrusadeEnemy();
  void SetCrusadeEnemiesPosition();
  [[nodiscard]] int GetEnemyIndex(int sectionIndex) const;
  [[nodiscard]] int GetBattleSectionsCount() const;
  [[nodiscard]] int GetCrusadeEnemyCount() const;
  [[nodiscard]] int GetPVEEnemyCount() const;
  // How far pos1 lies ahead of pos2 along the battle direction (negative behind).
  [[nodiscard]] float GetSubEnemyBirthPosOffset(const zarn::engine::Vector3& pos1, const zarn::engine::Vector3& pos2) const;
  void EnemyInstantiatedCallBack(Actor* actor, bool isSubSectionEnemy, int index);
  void InstantiateProfessionBattleHeros();
  // The enemies of the current section (an empty list past the last one).
  [[nodiscard]] const std::vector<Actor*>& GetCurrentSectionEnemies() const;
  [[nodiscard]] const std::map<int, std::vector<Actor*>>& Enemies() const noexcept { return _enemies; }
  [[nodiscard]] const std::vector<int>& CrusadeEnemyActorIDs() const noexcept { return _crusadeEnemyActorIDs; }
  [[nodiscard]] const std::vector<BattleModes>& SectionBattleModes() const noexcept { return _sectionBattleModes; }
  // The reference transform of a section (null when none).
  [[nodiscard]] zarn::engine::SceneObject* GetDirection(int sectionIndex) const;
  [[nodiscard]] int CurrentSubSectionEnemyTotalCount() const noexcept { return _currentSubSectionEnemyTotalCount; }
  [[nodiscard]] int CurrentSubSectionEnemyLoadedCount() const noexcept { return _currentSubSectionEnemyLoadedCount; }
  void SetCurrentSubSectionIndex(int index) noexcept { _curSectionIndex = index; }
  void SetCurrentBattlePathIndex(int index) noexcept { _currentBattlePathIndex = index; }

  // Fields read and written by the scripts and the other battle parts.
  BattleStates CurrentState = BattleStates::None;
  OperationModes CurrentOperationMode = OperationModes::Manually;
  bool IsMovingTeam = false;
  zarn::engine::SceneObject* BattleDirection = nullptr;
  Actor* TeamSoulActor = nullptr;
  std::vector<Actor*> SummonTeam;
  std::vector<Actor*> HostageTeam;
  std::vector<Actor*> BossBattleHostageTeam;
  std::vector<Actor*> Stratagem;
  int CrusadeGridID = 0;
  // The actor ids of the crusade enemies placed at set-up, in order.
  std::vector<int> CrusadeEnemyActorIds;
  BattleModules CrusadeModule = BattleModules::None;
  std::map<int, MapTaskItem> TaskData;
  std::map<int, int> TaskValue;
  std::vector<Actor*> TeachModeNPC;
  bool IsInTeachGuide = false;
  int BigSecretNodeID = 0;
  int CurrentLevelId = 0;
  // Null until the first frame.
  std::unique_ptr<std::map<int, std::vector<Actor*>>> LockedSkillEffectTargets;
  std::map<int, DamageCounters> BattleDamageStatistics;
  bool IsPlayAgain = false;
  int LeftReviveTimes = 0;
  int PlayerHeroDieCount = 0;
  zarn::io::JsonNode ArenaEnemyData = zarn::io::JsonNode::Missing();
  std::vector<int> PVPSimulatorEnemyIds;
  std::vector<int> PVPSimulatorHostageCids;
  std::array<std::vector<int>, 4> PVPSimulatorPlayerPositionCIds;
  std::array<std::vector<int>, 4> PVPSimulatorEnemyPositionCIds;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFirstFrame() override;
  // Moves the team centre with the circling heroes.
  void OnPhysicsStep() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

private:
  // The story key "<prefix><number>" written into `buffer` (the prefix cut to
  // leave room for any number), so that looking a story up allocates nothing.
  using StoryKeyBuffer = std::array<char, 48>;
  [[nodiscard]] static std::string_view StoryKey(StoryKeyBuffer& buffer, std::string_view prefix, int number) noexcept;
  // The heroes of the player's team the player owns, each once, in team order.
  [[nodiscard]] HeroList OwnTeamHeroes() const;
  // The module builds its team from the player's own heroes.
  [[nodiscard]] bool UsesOwnTeam() const;
  void Subscribe();
  void ReleaseSubscriptions();
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBossIntroduceEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] bool SideHasFightingSummon(BattleSide side) const;
  // The current path's sub-sections (null without any).
  [[nodiscard]] const std::vector<SubSectionInfo>* CurrentSubSections() const;
  // The end of a patrol or of a walk back: at least as many arrived as may still move.
  void CheckPatrollingEnd();
  zarn::engine::Routine WaitForPatrolling(zarn::engine::Handle<Actor> actor, int slot, float delay);
  zarn::engine::Routine WaitForInstantiateSubSectionEnemy(float seconds);
  void StartBossIntroduceFallback(float performanceLength);
  zarn::engine::Routine BossIntroduceFallback(float seconds);
  // The introduction's performance plays on the boss, outside battle rules.
  void PlayBossIntroduce(SkillBehaviour& behaviour);
  void ContinueAfterBossIntroduce();
  zarn::engine::Routine AfterBossIntroduce();
  void SetSectionAnimators(bool startOrEnd, float speed, bool fire);
  [[nodiscard]] BattleModules Module() const;
  [[nodiscard]] BattleManager* Coordinator() const;
  [[nodiscard]] BattleEndServices& EndServices() const;
  void SendEndBattleRequest();
  void OnEndBattleReply(bool ok, const zarn::io::Json& data);
  // A request that failed or was not answered: retry with the same body, or
  // leave with the defeat panel.
  void OnEndBattleRequestFailed();
  void ShowResultPanel(const std::string& name, const std::vector<zarn::io::Json>& parameters);
  [[nodiscard]] float ResultDelay() const;
  [[nodiscard]] const MapLevelItem& MapLevel() const;
  // The level's tasks of `type`, in the level's order.
  [[nodiscard]] std::vector<int> TaskIdsOfType(int type) const;
  void TellTeacher() const;
  // A made hero told its side; null ones (logged where made) are left out.
  void AddHero(HeroList& list, HeroPtr hero, BattleSide side) const;
  [[nodiscard]] bool CrusadeEnemyDead(std::size_t position) const;
  void ArrangeHeroes(const HeroList& heroes);
  // Steps 1 to 7 of the set-up; `avatarsLoaded` once the counted avatars are in.
  void SetupField(std::function<void()> avatarsLoaded);
  // One unit made and named; counted births report to the coordinator.
  Actor* MakeUnit(const std::shared_ptr<zarn::engine::TemplateAsset>& base, const std::string& name, const char* tag,
                  const zarn::engine::Vector3& position, const zarn::engine::Quaternion& rotation);
  void PlaceAroundBoss(Actor& actor, float angle, float distance) const;
  // The ring places of mode B around `boss` at `radius` plus each hero's
  // range; `onGround` turns on the ground plane from the boss toward the team
  // centre (and the heroes record that centre), else along the plain look.
  void PlaceHeroesOnRing(const zarn::engine::Vector3& boss, float radius, bool onGround);
  // Every counted birth has started: the expected count follows what was made.
  void MatchAvatarCount(int planned);
  [[nodiscard]] const std::vector<Actor*>& FormationSide(BattleSide side) const;
  void BuildFormationPath(zarn::engine::SceneObject& container, int index, const ZarnAux::WayPointsBehaviour& path,
                          BattleSide side, std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>>& into);
  // A path's object under `container` and its way point groups, without slots.
  static std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> MakeFormationPath(
      zarn::engine::SceneObject& container, int index, const ZarnAux::WayPointsBehaviour& path);
  // The slots of a side at a way point now, written into `slots`; the
  // warnings name the group `logged` (null: none are logged).
  [[nodiscard]] std::vector<FormationSlot> FormationSlotsAt(const ZarnAux::WayPoint& waypoint, BattleSide side,
                                                            const zarn::engine::SceneObject* logged,
                                                            std::vector<FormationSlot> slots) const;
  // The spawn pose of enemy k of a wave; none (logged) for a marker with no locator.
  struct SpawnPoint;
  [[nodiscard]] std::optional<SpawnPoint> EnemySpawnPoint(int section, const EnemyLocators& group,
                                                          const std::vector<int>& markers, std::size_t k) const;
  zarn::engine::Routine JoinCheckPointBattle(zarn::engine::Handle<Actor> actor);
  // Makes and drops together `count` frames of JoinCheckPointBattle before
  // the battle's clock starts, so that the engine's frame pool holds one for
  // every unit of a joining wave and the wave takes nothing from the heap.
  void WarmJoinRoutines(std::size_t count);
  // The thieves of the section whose checkpoint battle starts, when it has any.
  void StartSectionThieves();
  // Registers a summon or trap made on `object` and bears it.
  Actor* BirthSummonUnit(Actor& actor, const SummonBirth& birth, const zarn::engine::Vector3& position);
  zarn::engine::Routine DestroyAfter(zarn::engine::Handle<zarn::engine::SceneObject> object, float seconds);

  std::shared_ptr<BattleHeroSource> heroSource_;
  BattleManager* coordinator_ = nullptr;
  // What Subscribe added, so that exactly those are removed.
  std::vector<std::pair<std::string_view, ZarnNotification::EventHandler>> subscriptions_;

  BattleStatus _currentStatus = BattleStatus::None;
  int _curSectionIndex = 0;
  int _actorIdCounter = 0;
  bool _isEscape = false;
  int _battleStarLevel = 0;
  int _currentBattlePathIndex = 0;
  std::vector<zarn::engine::Handle<ZarnAux::WayPointsBehaviour>> _battlePaths;
  std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>> _playerPositions;
  // Groups of the player's paths made ahead by ReserveFormationPaths, by path; empty once taken.
  std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>> _spareFormationPaths;
  std::vector<FormationSlot> _formationSlots;  // the layout being laid, storage kept
  std::vector<Actor*> _patrolWalkers;          // the heroes and hostages leaving on a path, storage kept
  std::vector<zarn::engine::Handle<ZarnAux::WayPointsBehaviour>> _crusadeBattlePaths;
  std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>> _crusadePlayerPositions;
  zarn::engine::Handle<zarn::engine::SceneObject> _formationContainer;
  zarn::engine::Handle<zarn::engine::SceneObject> _crusadeFormationContainer;
  zarn::engine::Handle<ZarnAux::StratagemWayPointsBehaviour> _stratagemPaths;
  zarn::engine::Handle<ZarnAux::ThiefPathsBehaviour> _thiefPaths;
  zarn::engine::Handle<ZarnAux::EnemyLocations> _enemyLocations;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _direction;
  bool _needFlashToWayPoint = false;
  zarn::engine::Handle<BattleAnimatorManager> _battleAnimatorManger;
  std::shared_ptr<BattleUnitFactory> unitFactory_;
  // Births started this set-up whose avatars report to the coordinator.
  int countedBirths_ = 0;
  std::vector<int> _crusadeEnemyActorIDs;
  int _currentSubSectionEnemyTotalCount = 0;
  int _currentSubSectionEnemyLoadedCount = 0;
  const std::vector<Actor*> _emptyList;
  std::map<int, std::vector<Actor*>> _enemies;
  std::vector<BattleModes> _sectionBattleModes;
  int _currentSectionThiefTotalCount = 0;
  int _currentSectionThiefBirthCount = 0;
  int _thiefEscapeCount = 0;
  // Dead enemies dropped from a section's list when a later wave joined.
  int _droppedDeadEnemies = 0;
  std::map<int, std::vector<std::vector<int>>> _thiefParams;
  std::optional<zarn::engine::RoutineHandle> _instantiateEnemyRoutine;
  std::optional<zarn::engine::RoutineHandle> _thiefRoutine;
  std::optional<zarn::engine::RoutineHandle> _bossIntroduceFallback;
  bool _bossIntroducePending = false;
  std::function<void()> _onTeamPatrollingEnd;
  int _patrollingEndCounter = 0;
  bool _isPatrollingEnd = false;
  bool _isResettingPosition = false;
  bool _isTeachDefeated = false;
  // Living heroes per attack range, and the next place number per range.
  std::map<float, int> _attackRangeRecords;
  std::map<float, int> _seprationRecords;
  std::vector<std::map<float, int>::node_type> _spareRangeNodes;  // nodes of the two maps above, kept for reuse
  // Actors of the running teach reset still to call back (by actor id), and
  // the reset they belong to, so a late or repeated callback counts not.
  int _resetStateCounter = 0;
  std::vector<int> _resettingActors;
  int _resetGeneration = 0;
  bool _isRequestingEndBattle = false;
  zarn::io::Json _battleEndRequestResult;
  std::optional<BattleEndRequest> _endRequest;
  float _resourcesBattleRatio = 0;
  std::vector<int> _experienceCards;
  std::shared_ptr<zarn::engine::TemplateAsset> _clientActorBaseAsset;
  std::shared_ptr<zarn::engine::TemplateAsset> _thiefActorBaseAsset;
  std::shared_ptr<zarn::engine::TemplateAsset> _stratagemActorBaseAsset;
  std::shared_ptr<zarn::engine::TemplateAsset> _teamSoulActorBaseaAsset;

  HeroList _playerHeroes;
  HeroList _teachModeHeroes;
  std::vector<HeroList> _enemyHeroes;
  HeroList _plotHeroes;
  HeroList _professionNPCHeroes;
  HeroList _bossBattleHeros;
  HeroList _hostageHeroes;
  HeroList _stratagemHeroes;
  std::map<int, HeroList> _thiefHeros;
  std::shared_ptr<TeamSoulHero> _teamSoulHero;
};

}  // namespace ZarnGamePlay
