#pragma once
// The manager of every battle that the game server simulates and the client
// only plays back: multiplayer PVE (MPVE), real-time PVP (RPVP) and the
// replay of a recorded PVP battle (PVP). A scene component on the persistent
// start-up object, one for the whole run, reached as Instance; the battle
// coordinator hands it every step of a battle that is neither PVE nor PLOT.
//
// Life cycle (ServerBattleManager.cpp): InitBattleData resets the manager for
// a new battle (keeping the mission, the own camp, the mirroring, the team
// numbers, the stage, the scene flags and the clock drift); ResetBattleData
// for a restart in the loaded scene; EndBattle closes the battle. Each physics
// step runs the report clock of RPVP and MPVE battles and, in MPVE, turns the
// circling team centres around the boss.
//
// Report timeline (ServerBattleManagerTimeline.cpp): batches of records are
// kept by report key (a battle time in whole milliseconds, as decimal text),
// the keys in ascending order; the clock runs 20 ms a physics step and
// executes at most one due key a step (and one per arriving key), nudging
// itself 20 ms toward the server for every whole 100 ms of drift. After a
// reconnect or a return from the background it catches up at time scale 4.
// A record is executed once a battle: an id already executed under its key is
// skipped, also when the room sends its batch again. Each record is parsed
// and checked before it is applied; a malformed one is logged and dropped, the
// rest of its batch runs. The kept keys, the records a batch and the units a
// battle are capped.
//
// Recorded PVP replay (ServerBattleManagerReplay.cpp): the report comes from
// the scripts, the scene from the loader, in either order; key "0" holds the
// births; a routine plays each later key after the recorded gap less 30 ms;
// the skip jumps to the last key. The end of a battle
// (ServerBattleManagerEnd.cpp) opens the result panel of the battle's mode.
//
// Main thread only; room messages arrive through the room client's
// main-thread hand-over.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Json.h"
#include "serverbattle/ServerBattleData.h"
#include "serverbattle/ServerBattleTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class SceneObject;
}
namespace ZarnGamePlay {
class Actor;
class BattleManager;
class SkillEffectItem;
class WarHead;
}  // namespace ZarnGamePlay
namespace ZarnAux {
class CameraTriggerBehaviour;
}
namespace ZarnRender {
class MainCameraController;
}

namespace ZarnServerBattle {

class ServerBattleRoomLink;
class ServerBattleServices;
class ServerTeamSoulActor;
class ServerUnitHandlers;

class ServerBattleManager : public zarn::engine::Component {
public:
  using Data = ServerBattleData;
  using Actor = ZarnGamePlay::Actor;

  // Kept while the component lives; Instance.Get() is null otherwise.
  static inline zarn::engine::Handle<ServerBattleManager> Instance;

  struct MemberCamp {
    int UID = 0;
    int Camp = 0;  // 1 attacking, 2 defending
    friend bool operator==(const MemberCamp&, const MemberCamp&) = default;
  };

  static constexpr float TIME_SCALE_VALUE = 4;
  // Caps on what a room or a report may make the manager keep.
  static constexpr std::size_t kMaxReportKeys = 16384;     // keys waiting, and keys whose executed ids are kept
  static constexpr std::size_t kMaxRecordsPerKey = 4096;   // records of one batch
  static constexpr std::size_t kMaxActors = 2048;          // birth records of one battle
  // The replay plays each key this much before its recorded time.
  static constexpr float kReplayLeadSeconds = 0.03f;

  ServerBattleManager();
  ~ServerBattleManager() override;

  // Null restores the logging defaults.
  void SetUnits(std::shared_ptr<ServerUnitHandlers> units);
  void SetServices(std::shared_ptr<ServerBattleServices> services);
  // Null restores the room client's and the loading screen's.
  void SetRoomLink(std::shared_ptr<ServerBattleRoomLink> link);
  [[nodiscard]] ServerUnitHandlers& Units() const noexcept { return *units_; }
  [[nodiscard]] ServerBattleServices& Services() const noexcept { return *services_; }

  // --- state and life cycle
  [[nodiscard]] ZarnServerBattle::BattleStage BattleStage() const noexcept { return _battleStage; }
  void SetBattleStage(ZarnServerBattle::BattleStage stage) noexcept { _battleStage = stage; }
  // The room's connect reply with the initial report merged in; null when none.
  [[nodiscard]] const zarn::io::Json& ServerBattleReport() const noexcept { return _serverBattleReport; }
  void SetServerBattleReport(zarn::io::Json report) { _serverBattleReport = std::move(report); }
  void InitBattleData();
  void ResetBattleData();
  void EndBattle();
  void ConfigBattleCamp(const zarn::io::Json& players);
  [[nodiscard]] int GetCampByUid(int uid) const;
  [[nodiscard]] int GetTeamNumberByUID(int uid) const;
  [[nodiscard]] int CurrentAnalysisReportKey() const noexcept { return _currentAnalysisReportKey; }
  void SyncServerDelayTime(const zarn::io::Json& data);
  [[nodiscard]] float ServerDelayTime() const noexcept { return _serverDelayTime; }
  // A server ground position as a scene position (BattlePosition.h).
  [[nodiscard]] zarn::engine::Vector3 CalculateBattlePosition(float posX, float posZ);
  // What the records of the next batch read their positions with.
  [[nodiscard]] ReportPositions CurrentReportPositions();

  // --- joining and loading (ServerBattleManagerJoin.cpp)
  // The game server's battle push: "areaId", "host", "port", "secretCode",
  // "missionId" and "players".
  void CreatBattleUDPClient(const zarn::io::Json& data, bool isPlayAgain);
  // The alliance boss's room: "roomId", "host", "port" and "secretCode".
  void CreatBattleUDPClientForAllianceBoss(const zarn::io::Json& data, int missionId);
  void ReadyToLoadScene();
  void ReconnectToLoadScene();
  void DoLoadSceneJob(bool isFirstLoadScene);
  // The other players' loading progress, for the scripts.
  void RefreshMultiPlayersLoadingProgress(const zarn::io::Json& data);
  [[nodiscard]] bool SceneIsLoaded() const noexcept { return _sceneIsLoaded; }
  [[nodiscard]] bool IsRestarted() const noexcept { return _isRestarted; }

  // --- the count-down and the start
  void StartBattleCountDown();
  void StartBattleImmediate();
  void ReadyToMPVEBattle();
  void SetMPVECameraState();
  void RecordAllActorsPosInfo();

  // --- the player's commands (ServerBattleManagerCommands.cpp); each sends
  // nothing when its condition fails.
  void MoveTeamInBattleModeB(float angle);
  void StopMoveTeamInModeB();
  void OnClickActorRequest(int actorId);
  void OnCancelSkillRequest(int actorId, int skillId);
  void ChatInAllianceBossBattle(const zarn::io::Json& type);
  void ReviveActor(int cid);
  void Surrender(const zarn::io::Json& type);
  void PlayAgain();
  void ChangeAutoBattle(bool state);

  // --- preparation and the battle field
  void PreparePreloadResources(std::function<void()> callBackFunc);
  void AssemblingPreloadResourcesDataCompleted();
  void PreparePreloadResourcesNext();
  void ArrangePreloadResourcesData();
  // Counts the avatar and skills of one birth record in the preload lists.
  void DoArrangementHeroDataJob(const zarn::io::Json& item);
  // Counts an avatar's character id and skill ids in the preload lists.
  void DoArrangementHeroDataJobByClient(int cid, const std::vector<int>& skillIds, bool isMyHero, int skinId);
  // Counts the player's team-soul skills in the skill list.
  void ConfigTeamSoulHero();
  // `avatarsLoaded` runs once the births of key "0" have their avatars (after
  // a restart in place the battle panel is reset instead).
  void SetupBattleField(std::function<void()> avatarsLoaded = nullptr);
  void ConfigTeamLocator();
  void SetCameraState();
  void ConfigMirrorFlag();
  void InitMPVEReport();
  // Key "0" of a report as the only pending key.
  void ManagermentInitActorsReport(const zarn::io::Json& report);
  void RequestEnterAllianceBattle();
  void OnRequestEnterAllianceCallBack(bool resultState, const zarn::io::Json& data);
  void HandleBattleStartJob();

  // --- the report timeline
  void ManagermentBattleReports(const zarn::io::Json& report);
  void HandleBattleInfoEvents(float curServerTime);
  void RefreshBattleTickTimer();
  void ExcuteBattleEvents();
  void AnalysisBattleReport(const std::string& key);
  void AdjustReconnectingTimeScale();
  void EndReconnectingJob();
  void BattleResumeEnterForeground();
  // The records of the kinds handled here.
  void StartNextSection(const zarn::io::Json& record);
  void SetServerBattleState(const zarn::io::Json& record);
  void PrepareInitialDataComplete(const zarn::io::Json& record) {}
  // A shown skill effect's object is in.
  void SkillEffectLoaded(int instanceId, zarn::engine::SceneObject& effect, const ZarnGamePlay::SkillEffectItem& item);
  // -1 for an effect that is not a progress effect; 0 when its reverse time is 0.
  [[nodiscard]] static float GetReverseSpeed(const ZarnGamePlay::SkillEffectItem& item);
  // The normalized time a forward play starts from for a reported percent.
  [[nodiscard]] static float GetProgressEffectForwardPercent(const ZarnGamePlay::SkillEffectItem& item, float percent);
  // The animator state on layer 0 whose normalized time is a progress effect's progress.
  static constexpr const char* kProgressEffectState = "Ani_Progress_State";
  // (ServerBattleManagerEffects.cpp) The effect on show under the instance
  // id goes back to the pool and is forgotten; false when none is on show.
  bool ForgetSkillEffect(int instanceId);
  // Steers the effect on show under the instance id (1 forward, 0 pause, -1
  // backward; `controlValue` the normalized time to play from); with none on
  // show the control is remembered for its arrival.
  void ControlSkillEffect(int instanceId, int controlType, float controlValue, const ZarnGamePlay::SkillEffectItem& item);
  [[nodiscard]] const std::vector<std::string>& ReportKeys() const noexcept { return _reportKeys; }
  [[nodiscard]] float BattleTime() const noexcept { return _battleTime; }
  void SetBattleTime(float milliseconds) noexcept { _battleTime = milliseconds; }
  [[nodiscard]] float CurrentServerTime() const noexcept { return _curServerTime; }
  [[nodiscard]] float TimeDValue() const noexcept { return _timeDValue; }
  [[nodiscard]] float LeftTimeScaleDuration() const noexcept { return _leftTimeScaleDuration; }
  [[nodiscard]] float LeftTimeScaleBuffer() const noexcept { return _leftTimeScaleBuffer; }
  [[nodiscard]] bool IsRecordHandled(int key, int reportId) const;
  [[nodiscard]] const std::map<int, zarn::engine::Handle<zarn::engine::SceneObject>>& ShowingSkillEffects() const noexcept {
    return _showingSkillEffects;
  }

  // --- the recorded PVP replay
  void RecieveReportData(const zarn::io::Json& data);
  void InitPVPReport();
  void PreloadPVPAvatars();
  void ReadyToPVPBattle();
  void DoStartBattleJob(Actor* actor);
  void SkipPVPBattle();
  [[nodiscard]] int ReportsCounter() const noexcept { return _reportsCounter; }
  [[nodiscard]] int ReportsTotalCount() const noexcept { return _reportsTotalCount; }
  [[nodiscard]] bool IsSkipingPVPBattle() const noexcept { return _isSkipingPVPBattle; }

  // --- the end of a battle
  // `record`: the end record of kind 99; null for an end pushed by the game server.
  void ExcuteBattleEndReport(const zarn::io::Json* record);
  void ReadyToShowEndBattlePanel();
  void ShowEndBattlePanel();
  void AllActorsStopMoveAround();
  void QuitAllianceBossBattle(bool needRequestLeaveBossBattle);
  void AllianceBossEnd() { QuitAllianceBossBattle(true); }
  void LeaveBossBattleCallback(bool isSuccess, const zarn::io::Json& data);

  // --- team circling
  // The non-summoned player and alliance units of each owner UID.
  [[nodiscard]] std::map<int, std::vector<Actor*>>& TeamActors() noexcept { return _teamActors; }
  // The UIDs of AllianceMovingState as of the last team-centre report.
  [[nodiscard]] std::vector<int>& AllianceUIDs() noexcept { return _allianceUIDs; }
  // The sense of the own team's circling: -1 or 1.
  [[nodiscard]] int MoveDirection() const noexcept { return _moveDirection; }
  void SetMoveDirection(int direction) noexcept { _moveDirection = direction; }
  void SetTeamLocatorMoveState(int uid, bool isMoving, float speed);
  void PlayerTeamStopAround();
  void RefreshCenterLocatorPos();

  // Fields of the battle that the scripts and the other battle parts read
  // and write.
  bool StartHandleBattleEvents = false;
  std::optional<std::map<int, Data::TeamMoveData>> AllianceMovingState;
  int MissionId = 0;
  ZarnServerBattle::BattleResult BattleResult = ZarnServerBattle::BattleResult::None;
  int MyCamp = 0;
  bool IsBattleStart = false;
  int AODFlag = 1;
  int MirrorFlag = 1;
  zarn::io::Json CurrentBattlePlayers;  // null, or the push's array of {"uid", "camp"}
  std::vector<Actor*> Enemies;
  std::map<int, Data::ActorBirthData> AllActorsData;
  std::map<std::string, std::vector<zarn::io::Json>> BattleReports;
  std::map<int, zarn::engine::Handle<ZarnGamePlay::WarHead>> NeedControlBullets;
  std::map<int, int> NeedControlEffects;
  std::vector<MemberCamp> AttackCamp;
  std::vector<MemberCamp> DefenseCamp;
  std::map<int, int> TeamNumberDic;
  std::map<int, ServerTeamSoulActor*> TeamSoulActors;
  bool IsReconnecting = false;
  bool AllianceBossJoinBattleResult = false;
  bool IsInRevivingState = false;
  bool IsJoinAllianceBossBattle = false;
  float LastSurrenderTime = 0;
  int SubStage = 0;
  float SubStageRotation = 0;

protected:
  void OnDestroyed() override;
  void OnPhysicsStep() override;

private:
  void StoreSkillEffectsBack();
  // Back to the pool, or destroyed when there is none.
  static void StoreEffect(zarn::engine::SceneObject& effect);
  void ExecuteRecord(const zarn::io::Json& record, int kind, float keyTime);
  void OnActorBirth(const zarn::io::Json& item);
  template <class R>
  [[nodiscard]] std::optional<R> Parse(const zarn::io::Json& item);
  bool StoreBatch(const std::string& key, const zarn::io::Json& records);
  void SortReprotKeys(const std::string& key);
  void RememberHandled(int key, int reportId);
  void ResetSectionPlacements(std::vector<Data::StartNextSectionData::Placement> placements);
  zarn::engine::Routine WaitForResetActorPosition(std::vector<Data::StartNextSectionData::Placement> placements);
  zarn::engine::Routine DoResetActorPositionJob(std::vector<Data::StartNextSectionData::Placement> placements);
  zarn::engine::Routine WaitForPlayReport();
  zarn::engine::Routine WaitForShowEndBattlePanel();
  zarn::engine::Routine SyncLoadingProgressWithServer();
  // Sends a command when a room is open and the battle has started.
  void SendCommand(const zarn::io::Json& message);
  void PlayInitialActors(const std::string& key);
  [[nodiscard]] ZarnGamePlay::BattleManager* Coordinator() const;
  [[nodiscard]] zarn::engine::SceneObject* TeamCenterLocator() const;
  void ArrangeAllianceBossPreloads();
  // A map enemy's avatar and skills, not the player's own; `what` names it in the log.
  void ArrangeMapEnemy(int enemyId, std::string_view what);
  // A camera marker's trigger settings with the main camera's controller;
  // empty (and logged) when either is missing.
  struct CameraTrigger {
    const ZarnAux::CameraTriggerBehaviour* trigger = nullptr;
    ZarnRender::MainCameraController* controller = nullptr;
    explicit operator bool() const noexcept { return trigger && controller; }
  };
  [[nodiscard]] CameraTrigger CameraTriggerOf(zarn::engine::SceneObject& marker) const;
  // Three seconds after a count-down the camera snaps to its views.
  zarn::engine::Routine WatiForChangeCameraMode();

  std::shared_ptr<ServerUnitHandlers> units_;
  std::shared_ptr<ServerBattleServices> services_;
  std::shared_ptr<ServerBattleRoomLink> room_;

  zarn::io::Json _reportsData;
  int _reportsCounter = 0;
  int _reportsTotalCount = 0;
  std::vector<std::string> _reportKeys;
  bool _sceneIsLoaded = false;
  bool _hasGotReport = false;
  float _battleTime = 0;
  float _serverDelayTime = 0;
  int _currentAnalysisReportKey = 0;
  int _moveDirection = 0;
  bool _isMPVEBattleReady = false;
  bool _isBattleEndExcuted = false;
  // Counts the battles ended: an end's slow motion that finishes after its
  // battle was left shows no panel in the next one.
  unsigned _battlesEnded = 0;
  std::map<int, std::vector<int>> _handledReportsId;
  std::map<int, zarn::engine::Handle<zarn::engine::SceneObject>> _showingSkillEffects;
  std::map<int, std::vector<Actor*>> _teamActors;
  std::vector<int> _allianceUIDs;
  std::function<void()> _preloadResourcesCallBack;
  zarn::engine::RoutineHandle _pvpRoutine;
  bool _isSkipingPVPBattle = false;
  bool _prepareBattleLoadDataCompleted = false;
  std::function<void()> _prepareBattleLoadDataCallBack;
  ZarnServerBattle::BattleStage _battleStage = ZarnServerBattle::BattleStage::None;
  zarn::io::Json _serverBattleReport;
  float _leftTimeScaleDuration = 0;
  float _leftTimeScaleBuffer = 0;
  bool _isRestarted = false;
  zarn::engine::RoutineHandle _syncLoadingProgressRoutine;
  float _curServerTime = 0;
  float _timeDValue = 0;
  // The battle's missing team-centre locator has been reported.
  bool _toldNoLocator = false;
  // What runs once the avatars of the initial births are in, and how many
  // births the initial key applied.
  std::function<void()> _initialAvatarsLoaded;
  int _appliedBirths = 0;
};

}  // namespace ZarnServerBattle
