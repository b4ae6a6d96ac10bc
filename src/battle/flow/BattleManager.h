#pragma once
// The coordinator of the current battle, whatever its kind: a scene component
// on the persistent start-up object, one for the whole run, its per-battle
// state reset between battles (ClearBattleData) rather than the object made
// again. It holds the battle's type, game mode, fighting mode and map level,
// the player's and allied actors and the table of all actors, the battle
// clock and speed, the stars, the survival score and the per-battle rules, and
// the battle's two random streams; after every entry into the game it offers
// the return to an open battle room, and a logout resets the battle
// (BattleManagerReconnect.cpp). Client battles (PVE, PLOT) are handed to
// the client battle runner, every other type to the server battle runner
// (BattleFlowServices.h).
//
// The battle type, mode and mini-game kind live in the scene flow's battle
// seam (SceneFlow()), which the start-up library installs in the shell, so the
// scene change and the coordinator read one value.
//
// Clocks: each frame a client battle's used time grows by the frame time (which
// follows the engine time scale) times BattleTimingSpeed and a PVP replay's by
// the frame time; each physics step a server battle's (MPVE, RPVP) grows by the
// step. Battle speed and pause act on the engine time scale; the end-of-battle
// slow motion is a routine of this component, waiting on scaled time.
//
// Main thread only. Actors are the scene's; the lists hold them while they
// live and are emptied by every reset.
#include "battle/flow/BattleEnums.h"
#include "battle/flow/BattleFlowServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Random.h"
#include "platform/io/JsonNode.h"
#include "records/maps/MapLevelItem.h"
#include "shell/EventHandler.h"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace ZarnRender {
class PellumarRenderMasterControlAgent;
}

namespace ZarnGamePlay {

class Actor;
class ActorLanding;
class ActorShadows;
class InsertedAllies;
class BattleMainUI;
class BattlePreloader;
class BattleSceneFlow;
class Skill;
class SkillBehaviour;
class SkillItem;
class SkillTargetRays;
class TeamCircling;

class BattleManager : public zarn::engine::Component {
public:
  // Kept while the component lives; Instance.Get() is null otherwise.
  static inline zarn::engine::Handle<BattleManager> Instance;

  struct PreloadTemplateData {
    int Count = 0;
    int UnloadMode = 0;
    int SkinId = 0;
  };

  // One star rule's state; element i of CurrentBattleStar is bit i of the mask.
  struct BattleStarLevelState {
    BattleStarRuleTypes RuleType = BattleStarRuleTypes::None;
    float Progress = 0;
    float TotalCount = 0;
    bool IsCompleted = false;
    friend bool operator==(const BattleStarLevelState&, const BattleStarLevelState&) = default;
  };

  BattleManager();
  ~BattleManager() override;

  // The neighbours; unset members keep their doing-nothing defaults.
  void SetServices(BattleFlowServices services);
  [[nodiscard]] const BattleFlowServices& Services() const noexcept { return services_; }
  // The scene flow's battle seam that holds the type, module and mini-game
  // kind; the start-up library installs it in the shell.
  [[nodiscard]] const std::shared_ptr<BattleSceneFlow>& SceneFlow() const noexcept { return sceneFlow_; }

  // --- kind and current battle
  [[nodiscard]] BattleTypes CurrentBattleType() const;
  void SetCurrentBattleType(BattleTypes type);
  [[nodiscard]] BattleModules CurrentBattleModule() const;
  void SetCurrentBattleModule(BattleModules module);
  [[nodiscard]] FunGameTypes CurrentFunGameType() const;
  void SetCurrentFunGameType(FunGameTypes type);
  [[nodiscard]] const MapLevelItem& CurrentMapLevelItem() const noexcept { return currentMapLevelItem_; }
  void SetCurrentMapLevelItem(MapLevelItem item);
  [[nodiscard]] bool IsClientBattle() const { return IsClientBattleType(CurrentBattleType()); }
  [[nodiscard]] bool IsPVPBattle() const { return CurrentBattleType() == BattleTypes::PVP; }

  // The battle panel: the cached one while it lives, else the one the panel
  // manager holds (null when none is instantiated).
  [[nodiscard]] std::shared_ptr<BattleMainUI> BattleUI();
  // The panel cache, held until the next reset (null: the panel manager's again).
  void SetBattleUI(std::shared_ptr<BattleMainUI> panel) {
    heldBattleUI_ = panel;
    battleMainUI_ = panel;
  }

  // --- per-battle data
  void InitBattleData();
  void ClearBattleData(bool isRePlay);
  [[nodiscard]] Actor* GetActorByActorId(int id) const;
  [[nodiscard]] std::vector<Actor*> GetActorsByMonsterId(int monsterId) const;
  void ConfigTeamLocator();
  void SetHeroBattleAttributes(zarn::io::JsonNode data) { BattleHeroAttributes = std::move(data); }
  // The boss of the current section; a boss star rule's progress starts from
  // its HP percentage.
  void SetCurrentBossActor(Actor* boss);
  [[nodiscard]] Actor* CurrentBossActor() const noexcept { return currentBossActor_; }
  [[nodiscard]] zarn::engine::SceneObject* CurrentBoss() const noexcept { return currentBoss_; }

  // --- camps and precedence lists (BattleManagerCamps.cpp). Every list handed
  // out is the coordinator's own: read it at once, neither keep nor change it.
  // The current enemies: the client section's (PVE), the server battle's
  // (MPVE, PVP, RPVP), else an empty list.
  [[nodiscard]] const std::vector<Actor*>& EnemyTeam() const;
  void ConfigBattleCampTargetsBySide();
  void InsertTargetToBattleCamp(Actor& actor);
  // Makes room in every camp list for `units` actors, so that filling the
  // lists in the fight takes nothing from the heap.
  void ReserveCampLists(std::size_t units);
  // Makes `units` entries of AllActors ahead (kept apart, in no map), so that
  // the units that join in play (AddActor) take nothing from the heap.
  void ReserveActorEntries(std::size_t units);
  // AllActors[id] = actor, in an entry made ahead while there is one.
  void AddActor(int id, Actor* actor);
  void DeleteTargetFromBattleCamp(Actor& actor);
  // The camp list of `side` seen from `view` (empty before the first battle):
  // the player view for view Player, the enemy view for every other side.
  [[nodiscard]] const std::vector<Actor*>& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const;
  void AddPrecedenceCampTargets(Actor& actor);
  void RemovePrecedenceCampTargets(Actor& actor);
  // Refills one result list and returns it (the previous result is replaced).
  const std::vector<Actor*>& GetPrecedenceCampTargets(BattleSide view, BattleSide side);
  void AddAverageDamageLinkByKey(int buffKey);
  void RemoveAverageDamageLinkByKey(int buffKey);
  [[nodiscard]] int GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const;
  // Type 1 turns the target's offset from the boss by `angle` degrees; any
  // other type puts it at its ground distance on the world bearing `angle`.
  // The target then faces the boss.
  void TransferSingle(int type, float angle, zarn::engine::Transform& target);
  void MakeBattleSceneDark(bool isDark);
  // The story's full-screen splash: scene render index 1, sound 2026, the
  // effect handed back after `delay` seconds.
  void SplashScreenInBattle(float delay);
  // Hooks of an actor's highlight; nothing to do on the coordinator.
  void MakeCastorHighLightOn(Actor&) {}
  void MakeCastorHighLightOff(Actor&) {}

  // --- the manual choice of a skill target (BattleManagerTargetChoice.cpp)
  void ReadyToChooseSkillTarget(Actor& attacker, std::shared_ptr<Skill> skill);
  void RefreshSkillCandidates();
  // The tap test of one frame while choosing.
  void CheckClickArea();
  void EndChooseSkillTarget(Actor* target);
  [[nodiscard]] static bool IsAvatar(const zarn::engine::SceneObject& object);
  [[nodiscard]] Actor* SkillCaster() const noexcept { return skillCaster_; }
  [[nodiscard]] const std::shared_ptr<Skill>& CastingSkill() const noexcept { return castingSkill_; }
  [[nodiscard]] const std::vector<Actor*>& CanBeChoosedActors() const noexcept { return canBeChoosedActors_; }
  // The rays of the tap test; null restores the default (no hit, logged once).
  void SetSkillTargetRays(std::shared_ptr<SkillTargetRays> rays);
  [[nodiscard]] const SkillTargetRays& TargetRays() const noexcept { return *skillTargetRays_; }

  // --- landing, team circling
  [[nodiscard]] ActorLanding& Landing() noexcept { return *landing_; }
  [[nodiscard]] ActorShadows& Shadows() noexcept { return *shadows_; }
  [[nodiscard]] InsertedAllies& Allies() noexcept { return *allies_; }
  [[nodiscard]] TeamCircling& Circling() noexcept { return *circling_; }
  [[nodiscard]] const TeamCircling& Circling() const noexcept { return *circling_; }

  // --- settings on disk ("Settings" of the temporary data)
  void GetBattleSettingFromDisk();
  void SetAutoBattleStateOnDisk(bool isAuto);
  void SetTimeScaleStateOnDisk(float scale);
  void SetAllianceRendererState();
  void ConfigAllianceRendererState(bool isRenderer);

  // --- start, clock, speed and end
  void StartBattle();
  void SetBattleDuration();
  void ConfigBattleSceneRender();
  void SwitchBattleSceneRenderTiers();
  void StartBattleTiming();
  void StopBattleTiming() { isBattleStartTiming_ = false; }
  [[nodiscard]] bool IsBattleStartTiming() const noexcept { return isBattleStartTiming_; }
  [[nodiscard]] float BattleLeftTime() const { return BattleTotalDuration - BattleUsedTime; }
  void RefreshClientBattleTime();
  void RefreshPVPBattleTime();
  void RefreshServerBattleTime();
  void SetBattleTimeScale(float scale);
  void ResetBattleTimeScale();
  void PauseBattle();
  void PauseBattleInGuide();
  void ResumeBattle();
  // The end-of-battle slow motion: time scale 0.1 for 0.15 s of game time,
  // then time scale 1 and `callBack`.
  void AdjustTimeScaleForEndBattle(std::function<void()> callBack);
  void SetAllActorsBattleState(int state);
  void PreloadBattleUI();
  void OnRequestEnterRaceChallengeCallBack(bool resultState, const zarn::io::Json& data);
  void ResetBattleUI();
  // Leaves the battle: everything of it cleared and "MainScene" loaded.
  void EndBattle();
  // The battle's start was given up (its scene change, which goes back
  // itself): cleared as EndBattle clears it, and the player told.
  void AbandonBattleStart(const std::string& reason);
  void ResetBattleState();
  void RestartBattle();
  void StartNextEndlessBattle(int nextLevelId);
  void StartNextInstanceZoneBattle();
  void StartAllianceBossBattle(const zarn::io::Json& data, int battleLevelId);

  // --- resource preloading (BattleManagerPreload.cpp): the common templates,
  // the battle manager's preparation, then the avatars, skills and the
  // battle-editor template together; the field is set up once all are in. A
  // preload still waiting at its deadline (the preloader's steady clock, read
  // each frame) ends the battle with an error dialog.
  void PrepareBattleResources();
  void HandlePrepareResourcesCallBack();
  void SetupBattleField();
  // The story of every entry of the map level's story line, prepared.
  void PreloadBattleStoryResources();
  // The dependencies of a loaded behaviour copy of the skill; projectiles
  // only when `needLoadBullet`.
  void PreloadBehaviourDependency(const SkillItem& item, SkillBehaviour& behaviour, bool needLoadBullet);
  // The hero show screens' behaviour copies (BattlePreloader).
  void InstantiateSkillBehaviourByPath(const std::string& path, std::function<void(SkillBehaviour*)> callBack);
  void UnloadSkillBehaviour(SkillBehaviour& behaviour);
  [[nodiscard]] BattlePreloader& Preloader() noexcept { return *preloader_; }
  [[nodiscard]] const BattlePreloader& Preloader() const noexcept { return *preloader_; }
  // Tests and the start-up library install their own assets and clock.
  void SetPreloader(std::unique_ptr<BattlePreloader> preloader);

  // --- an open battle room after entering the game, the return to the
  // foreground, the team reset and the logout (BattleManagerReconnect.cpp)
  // Called on the after-enter reply with its "roomId": returns to an open
  // room (at once after an automatic re-login, else by the player's choice
  // in the confirm dialog), or offers to leave a stale multi-player or
  // ranking battle view. Nothing during a constraint guide.
  void CheckLastBattleState(int roomId, bool isRelogin);
  void ReconnectBattle();
  void GiveUpBattle();
  void QuitLastMPVEBattle();
  void QuitLastRPVPBattle();
  // The return goes on through the server's pushes to the server battle.
  void OnReturnBattleCallBack(bool, const zarn::io::Json&) {}
  // A failed leave asks again, with the same room.
  void OnGiveUpBattleCallBack(bool resultState, const zarn::io::Json& data);
  void ResumeBattleEnterForeground();
  // Forgets the player's team and instance-room data.
  void ResetTeamInfo();
  // LOG_OUT_GAME, while the coordinator is active: the battle is reset and
  // its type, module and mini-game kind become None; the scene stays.
  void OnLogoutGame(const std::any* sender, ZarnNotification::ZarnEventArgs* args);
  [[nodiscard]] int RoomId() const noexcept { return roomId_; }

  // --- the avatars' instantiation count: the battle's manager sets
  // Preload_Avatar_Count and registers its callback; the instantiating code
  // refreshes once per actor whose avatar and skills are in. The callback runs
  // once, when the count is reached, and is then cleared.
  void RegisterAvatarLoadedCallBack(std::function<void()> callBack);
  void DeRegisterAvatarLoadedCallBack() { avatarLoadedCallBack_ = nullptr; }
  void RefreshAvatarLoadedState();
  // The expected count corrected once the instantiation knows it; the
  // callback runs at once when that many have reported already.
  void ExpectAvatarCount(int count);

  // --- stars, survival score and per-battle rules
  void InitBattleStarLevel();
  void RefreshBattleStarByRuleType(BattleStarRuleTypes ruleType);
  [[nodiscard]] int GetBattleStarLevel(bool ignoreResult) const;
  void SubtractBattleSurvivalScore(float score);
  [[nodiscard]] float BattleSurvivalScore() const noexcept { return battleSurvivalScore_; }
  void InitCanRevive();
  void ReviveActor(Actor& actor);
  [[nodiscard]] int GetEndlessChallengeRound() const;
  [[nodiscard]] std::string GetBattleLoadingTips();
  [[nodiscard]] bool CanUseArtifactSkill() const;
  [[nodiscard]] bool CanShowFloating(const Actor* attacker, const Actor& target) const;

  // --- the battle's random streams, seeded from BattleSeed at every start
  [[nodiscard]] zarn::engine::RandomStream& SimulationRandom() noexcept { return random_.simulation; }
  [[nodiscard]] zarn::engine::RandomStream& CosmeticRandom() noexcept { return random_.cosmetic; }
  void SeedBattleRandom(std::uint64_t seed);

  // Fields read and written by the scripts and the other battle parts.
  int SceneRenderTiers = 0;  // Tier0 1, Tier1 2, Tier2 3; 0 none
  int SceneRenderIndex = 0;
  // The render facade on the main camera, found when the coordinator is created.
  zarn::engine::Handle<ZarnRender::PellumarRenderMasterControlAgent> RenderMasterControlAgent;
  bool IsInChooseTargetGuide = false;
  bool IsChoosingTarget = false;
  float BattleUsedTime = 0;
  float BattleTotalDuration = 0;
  int PlayerExpAtBattleStart = 0;
  int PlayerLevelAtBattleStart = 0;
  BattleModes CurrentBattleMode = BattleModes::None;
  float AroundAngle = 0;
  float AroundRadius = 0;
  bool AutoBattleOnDisk = false;
  float TimeScaleBattleOnDisk = 1;
  zarn::engine::SceneObject* TeamCenterLocator = nullptr;
  AroundDirection AirWallBlockFlag = AroundDirection::None;
  std::vector<Actor*> PlayerTeam;
  std::vector<Actor*> AllianceTeam;
  std::map<int, Actor*> AllActors;
  std::map<int, Actor*> NPCActors;
  zarn::io::JsonNode BattleHeroAttributes = zarn::io::JsonNode::Missing();
  std::map<int, PreloadTemplateData> PreloadAvatarData;
  std::map<int, PreloadTemplateData> PreloadSkillData;
  int PreloadResourcesCount = 0;
  int Preload_Avatar_Count = 0;
  int Loaded_Avatar_Count = 0;
  float BattleTimeScale = 1;
  float BattleTimingSpeed = 1;
  // Null when the map level has no star rules (and after a full reset).
  std::shared_ptr<std::vector<BattleStarLevelState>> CurrentBattleStar;
  bool CanRendererAlliance = true;
  int ReviveCount = 0;
  int DiamondBeforeBattle = 0;
  int ReviveCoinBeforeBattle = 0;
  bool IsCanRevive = false;
  std::map<int, int> AverageDamageLinkedCount;
  std::vector<float> TeamBuffAffectAttributes;
  // The seed of the next battle's random streams; the scripts or the server
  // battle set it before the start.
  std::uint64_t BattleSeed = 0;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

private:
  // Entries of AllActors made ahead (ReserveActorEntries).
  std::vector<std::map<int, Actor*>::node_type> spareActorEntries_;
  using CampMap = std::map<BattleSide, std::vector<Actor*>>;

  zarn::engine::Routine EndBattleSlowMotion(std::function<void()> callBack);
  // What leaving a battle clears, whichever way it is left.
  void LeaveBattle();
  void RunAvatarLoadedCallBackWhenDone();
  // Both camp maps, made once with their three empty lists.
  void MakeCampLists();
  void InstallPreloaderHooks();
  void OnPreloadFailed(const std::string& waitingFor);
  void StopAllBattleRoutines();
  // One frame of the target choice: the 0.1 s candidate refresh, then the tap test.
  void StepSkillTargetChoice();
  void FillFloatingConfig();
  [[nodiscard]] float BossHpPercent() const;

  BattleFlowServices services_;
  std::shared_ptr<BattleSceneFlow> sceneFlow_;
  MapLevelItem currentMapLevelItem_;
  std::weak_ptr<BattleMainUI> battleMainUI_;
  std::shared_ptr<BattleMainUI> heldBattleUI_;
  Actor* skillCaster_ = nullptr;
  std::shared_ptr<Skill> castingSkill_;
  float choosingSkillTimer_ = 0;
  std::shared_ptr<SkillTargetRays> skillTargetRays_;
  std::vector<Actor*> canBeChoosedActors_;
  std::vector<Actor*> noEnemies_;
  std::unique_ptr<ActorLanding> landing_;
  std::unique_ptr<ActorShadows> shadows_;
  std::unique_ptr<InsertedAllies> allies_;
  std::unique_ptr<TeamCircling> circling_;
  Actor* currentBossActor_ = nullptr;
  zarn::engine::SceneObject* currentBoss_ = nullptr;
  std::array<bool, 9> battleFloatingConfig_{};
  std::unique_ptr<CampMap> playerBattleCampTargets_;
  std::unique_ptr<CampMap> enemyBattleCampTargets_;
  std::vector<Actor*> targets_;
  std::vector<Actor*> playerPrecedenceCampTargets_;
  std::vector<Actor*> enemyPrecedenceCampTargets_;
  std::int64_t raceChallengeEndTimeStamp_ = 0;
  std::int64_t worldBossEndTime_ = 0;
  bool isBattleStartTiming_ = false;
  float starRuleLeftTime_ = 0;
  float battleSurvivalScore_ = 0;
  bool hasSceneRenderConsole_ = false;
  zarn::engine::RandomStreams random_;
  std::function<void()> avatarLoadedCallBack_;
  std::unique_ptr<BattlePreloader> preloader_;

  int roomId_ = 0;
  std::optional<ZarnNotification::EventHandler> logoutHandler_;
};

}  // namespace ZarnGamePlay
