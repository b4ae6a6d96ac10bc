#pragma once
// What the battle coordinator needs of its neighbours: the client battle
// runner and the server battle runner (each built with its own module), and
// the environment (panels, story, scene rendering, audio, the player's
// values, the server clock, the records and the requests). The start-up
// library installs the real ones (BattleManager::SetServices). Every default
// keeps a battle going without the neighbour: it answers "no battle state",
// does nothing, and logs once that it was used. The environment's record,
// settings and request reads use the lower modules directly.
#include "battle/flow/BattleEndServices.h"
#include "battle/flow/BattleEnums.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class Skill;
class BattleMainUI;

using BattleActorList = std::vector<Actor*>;

// The client battle (types PVE and PLOT).
class ClientBattleRunner {
public:
  virtual ~ClientBattleRunner() = default;
  [[nodiscard]] virtual BattleStates CurrentState() const;
  [[nodiscard]] virtual BattleStatus GetBattleStatus() const;
  virtual void SetCurrentBattleStatus(BattleStatus status);
  // Ends the battle; `isEscape` counts it as lost by leaving.
  virtual void MissionAccomplished(bool isEscape);
  // The battle time ran out (lost, except on a teaching map).
  virtual void BattleTimeOut();
  virtual void ReviveActor(Actor& actor);
  // An actor died on a teaching map.
  virtual void OnActorDead();
  [[nodiscard]] virtual OperationModes CurrentOperationMode() const;
  virtual void SetCurrentOperationMode(OperationModes mode);
  // The level of the next endless battle.
  virtual void SetCurrentLevelId(int levelId);
  virtual void ReadyToBattle();
  // Why the next battle cannot start with the player's team; empty when it
  // can (the default has no team to judge).
  [[nodiscard]] virtual std::string CheckPlayerTeam() const { return {}; }
  // The battle's heroes configured and registered for preloading; `prepared`
  // runs once they are (the default runs it at once).
  virtual void PreparePreloadResources(std::function<void()> prepared);
  // Every unit of a new battle instantiated; `avatarsLoaded` runs once their
  // avatars are in (the default runs it at once).
  virtual void SetupBattleField(std::function<void()> avatarsLoaded);
  virtual void EndBattle();
  virtual void ClearBattleData(bool isRePlay);
  // Instantiates the heroes again for a replay; `avatarsLoaded` runs once
  // they are in.
  virtual void ResetBattleField(std::function<void()> avatarsLoaded);
  // The enemies of the current section, the hostages and the boss battle's
  // hostages (the lists are the client battle's own; callers only read them).
  [[nodiscard]] virtual const BattleActorList& GetCurrentSectionEnemies() const;
  [[nodiscard]] virtual const BattleActorList& HostageTeam() const;
  [[nodiscard]] virtual const BattleActorList& BossBattleHostageTeam() const;
  [[nodiscard]] virtual int PlayerAliveCount() const;
  // The team's drag around the boss in fighting mode B, and its end.
  virtual void MoveTeamInBattleModeB(float angle);
  virtual void StopMoveTeamInModeB();
  // The rotation of the battle's direction marker.
  [[nodiscard]] virtual zarn::engine::Quaternion BattleDirectionRotation() const;
  // A line for the actor in the battle's damage statistics.
  virtual void InsertBattleDamageStatistics(int actorId);
  // The heroes' paths: the way points of path `pathIndex`, way point `index`
  // of it, and slot `posIndex` (-1 the group) of way point `wayPointIndex`'s
  // formation for `side`. None by default.
  [[nodiscard]] virtual int PatrolWayPointCount(int pathIndex) const;
  [[nodiscard]] virtual zarn::engine::Transform* PatrolWayPoint(int pathIndex, int index) const;
  [[nodiscard]] virtual zarn::engine::Transform* PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                                     BattleSide side) const;
  // The map tasks' counts of interrupted and started skills.
  virtual void AddInterruptCount(const Skill& skill) {}
  virtual void AddStartSkillCount(const Skill& skill) {}
};

// The server battle (every other type).
class ServerBattleRunner {
public:
  virtual ~ServerBattleRunner() = default;
  // The battle's units registered for preloading once its data is in;
  // `prepared` runs then (the default runs it at once).
  virtual void PreparePreloadResources(std::function<void()> prepared);
  // The field set up and the units of the first report born; `avatarsLoaded`
  // runs once their avatars are in (the default runs it at once).
  virtual void SetupBattleField(std::function<void()> avatarsLoaded);
  // A recorded PVP battle's scene is in: its units land and the replay starts.
  virtual void ReadyToPVPBattle();
  virtual void EndBattle();
  virtual void ResetBattleData();
  virtual void ReviveActor(int actorId);
  virtual void StartBattleImmediate();
  virtual void SetJoinAllianceBossBattle(bool joining);
  virtual void CreatBattleUDPClientForAllianceBoss(const zarn::io::Json& data, int battleLevelId);
  [[nodiscard]] virtual const BattleActorList& Enemies() const;
  virtual void MoveTeamInBattleModeB(float angle);
  virtual void StopMoveTeamInModeB();
  // Catches up with the time spent in the background.
  virtual void BattleResumeEnterForeground();
  // The server-run battle has started.
  [[nodiscard]] virtual bool IsBattleStart() const { return false; }
  // Where the local player's team stands in the alliance moving states; none
  // without an entry.
  [[nodiscard]] virtual std::optional<zarn::engine::Vector3> LocalAllianceMovingPosition() const;
};

// One star rule record.
struct StarRule {
  BattleStarRuleTypes Type = BattleStarRuleTypes::None;
  float RuleValue = 0;
};

class BattleFlowEnvironment {
public:
  virtual ~BattleFlowEnvironment() = default;

  // --- the battle panel. The default keeps a RecordingBattleMainUI.
  // Opens the panel; `shown` runs once it is shown.
  virtual void ShowBattlePanel(std::function<void()> shown);
  [[nodiscard]] virtual std::shared_ptr<BattleMainUI> FindBattlePanel();
  virtual void DestroyBattlePanel();
  // A dialog telling the player the battle cannot go on; the default records
  // it as shown (zarn::ui::DialogRecorder).
  virtual void ShowBattleErrorDialog(const std::string& text);

  // --- devices, rendering, story, scripts
  virtual void SetPingSignal(bool on);
  // The multi-touch switch of the UI camera's input ("camera_ui/Camera").
  virtual void SetMultiTouch(bool on);
  // Daemon's graphics quality tier: TierBest 0, Tier0 1, Tier1 2, Tier2 3.
  [[nodiscard]] virtual int GraphicsQualityTier() const;
  // The scene holds "SceneRenderingControllerContainer" with its console.
  [[nodiscard]] virtual bool HasSceneRenderConsole() const;
  virtual void EnableSceneRenderController(int tiers, int index);
  virtual void DeleteAllPlanarShadowCasters();
  // The render facade's auxiliary layer 1 and its mask effect
  // (ExcludeDarken 0, None 999).
  virtual void SetAux1Layer(bool on, int maskEffect);
  // The reflection plane of the render pipeline takes its height from `marker`.
  virtual void SetSSRPlainHeightLocator(zarn::engine::SceneObject* marker);
  // A pooled copy of the template at `path` to `ready`, at once or once it has
  // loaded (never when it cannot be loaded); the default asks the object pool.
  virtual void TakeTemplate(const std::string& path, const zarn::engine::Vector3& position,
                            const zarn::engine::Quaternion& rotation, std::function<void(zarn::engine::SceneObject*)> ready);
  // Gives a copy back to the pool after `delay` seconds of game time.
  virtual void StoreTemplate(zarn::engine::SceneObject* copy, float delay);
  // StoryHideAndFinish, then DestoryStory.
  virtual void StopStory();
  // StoryPrepare of one story before the battle.
  virtual void PrepareStory(int storyId);
  virtual void CallScript(const std::string& function);

  // --- audio
  virtual void PauseMusic(bool paused);
  virtual void PauseSoundEffects(bool paused);
  virtual void PlayBgMusic();
  virtual void ClearAudioSource();
  // One sound, not looping, at volume 1, the music not paused.
  virtual void PlayOneShotAudio(int audioId);
  virtual void ClearPools();

  // --- the player and the server clock
  [[nodiscard]] virtual int PlayerDiamonds() const;
  [[nodiscard]] virtual int PlayerXP() const;
  [[nodiscard]] virtual int PlayerLevel() const;
  [[nodiscard]] virtual int InventoryCount(int itemId) const;
  // The "cid" of each hero of the player's current team.
  [[nodiscard]] virtual std::vector<int> PlayerTeamIds() const;
  [[nodiscard]] virtual std::int64_t ServerTime() const;
  // Server time of `hour`:00 of the current server day.
  [[nodiscard]] virtual std::int64_t TimeStampOfHourToday(int hour) const;
  // The player data value at a "&&" path, as an integer (0 when missing).
  [[nodiscard]] virtual int PlayerDataInt(const std::string& path) const;
  // The function id is switched off for the player.
  [[nodiscard]] virtual bool IsFunctionSwitchedOff(int functionId) const;
  virtual void Request(const std::string& route, std::function<void(bool ok, const zarn::io::Json& data)> reply);

  // --- records and settings
  [[nodiscard]] virtual std::optional<StarRule> GetStarRule(int ruleId) const;
  // The values of the level parameter record `id` (empty when missing).
  [[nodiscard]] virtual std::vector<float> LevelParam2Values(int id) const;
  [[nodiscard]] virtual float GlobalSetting(const std::string& name) const;
  // The id of the endless-mission table's first row (0 when unreadable).
  [[nodiscard]] virtual int FirstEndlessMissionId() const;
  // The Type of a race buff record (0 when missing).
  [[nodiscard]] virtual int RaceBuffType(int buffId) const;
  [[nodiscard]] virtual std::string LocalText(const std::string& key) const;
  // The avatar id of a map-enemy record; none when the record is missing.
  [[nodiscard]] virtual std::optional<int> MapEnemyAvatarId(int monsterId) const;

  // --- scene changes
  virtual void EndingResourcesLoaded();
  virtual void LoadScene(const std::string& sceneName);
  virtual void LoadLevelScene(int levelId);

protected:
  std::shared_ptr<BattleMainUI> recordedPanel_;
};

struct BattleFlowServices {
  std::shared_ptr<ClientBattleRunner> Client = std::make_shared<ClientBattleRunner>();
  std::shared_ptr<ServerBattleRunner> Server = std::make_shared<ServerBattleRunner>();
  std::shared_ptr<BattleFlowEnvironment> Environment = std::make_shared<BattleFlowEnvironment>();
  // The end of a battle and the return to an open room.
  std::shared_ptr<BattleEndServices> End = std::make_shared<BattleEndServices>();
};

}  // namespace ZarnGamePlay
