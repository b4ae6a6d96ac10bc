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
// the result panel (ClientBattleManagerEnd.cpp).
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
#include "battle/flow/BattleHeroSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonNode.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/maps/MapLevelItem.h"
#include "records/vocabulary/HeroEnum.h"
#include "shell/EventHandler.h"
#include "records/vocabulary/BattleModules.h"

#include <any>
#include <array>
#include <cstdint>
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
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class BattleEndServices;
class Skill;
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
  void OnDeactivated() override;
  void OnDestroyed() override;

private:
  void Subscribe();
  void ReleaseSubscriptions();
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBossIntroduceEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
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
  std::vector<zarn::engine::SceneObject*> _battlePaths;
  std::vector<std::vector<zarn::engine::SceneObject*>> _playerPositions;
  std::vector<zarn::engine::SceneObject*> _crusadeBattlePaths;
  std::vector<std::vector<zarn::engine::SceneObject*>> _crusadePlayerPositions;
  zarn::engine::SceneObject* _formationContainer = nullptr;
  zarn::engine::SceneObject* _enemyLocations = nullptr;
  std::vector<zarn::engine::SceneObject*> _direction;
  bool _needFlashToWayPoint = false;
  zarn::engine::SceneObject* _battleAnimatorManger = nullptr;
  std::map<int, std::vector<Actor*>> _enemies;
  std::vector<BattleModes> _sectionBattleModes;
  int _currentSectionThiefTotalCount = 0;
  int _currentSectionThiefBirthCount = 0;
  int _thiefEscapeCount = 0;
  std::map<int, std::vector<std::vector<int>>> _thiefParams;
  std::optional<zarn::engine::RoutineHandle> _instantiateEnemyRoutine;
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
