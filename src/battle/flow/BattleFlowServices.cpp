/*
 * Supplies the default behaviour of the client and server battle runners and of the environment
 * around them. The runners do no battle work: their commands log once or do nothing, their queries
 * give neutral answers such as None, zero, null or an empty list, and the steps that take a
 * completion callback run it at once so that the battle flow can go on. The environment does reach
 * real services for the object pool, the scene loader, requests, texts and the configuration
 * tables, and keeps one recording panel in place of the battle HUD. Record lookups that throw are
 * logged and answered with a fallback.
 */
#include "battle/flow/BattleFlowServices.h"

#include "battle/flow/BattleMainUI.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/DescriptionFormatter.h"
#include "config/GlobalSetting.h"
#include "config/IndexMappers.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UICamera.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/ModeBuffRecords.h"
#include "records/heroes/HeroGrowthRecords.h"
#include "records/maps/MapEnemyRecords.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/PoolManager.h"
#include "shell/QXUtilities.h"

#include <exception>
#include <set>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// Logs the first use of a neighbour that is not connected.
void Unconnected(const char* what) {
  // This set is separate from the one in BattleEndServices.cpp, so a neighbour such as the audio
  // can be reported once by each file. Within this file the text is the key: PauseMusic,
  // PauseSoundEffects, PlayBgMusic, ClearAudioSource and PlayOneShotAudio share a single warning.
  static std::set<std::string, std::less<>> told;
  // Looked up before inserting: a call already told of allocates nothing.
  if (told.contains(std::string_view(what))) return;
  told.emplace(what);
  Log::Warning("battle flow: {} is not connected; the call does nothing", what);
}

}  // namespace

BattleStates ClientBattleRunner::CurrentState() const { return BattleStates::None; }
BattleStatus ClientBattleRunner::GetBattleStatus() const { return BattleStatus::None; }
void ClientBattleRunner::SetCurrentBattleStatus(BattleStatus) { Unconnected("ClientBattleManager.SetCurrentBattleStatus"); }
void ClientBattleRunner::MissionAccomplished(bool) { Unconnected("ClientBattleManager.MissionAccomplished"); }
void ClientBattleRunner::BattleTimeOut() { Unconnected("ClientBattleManager.BattleTimeOut"); }
void ClientBattleRunner::ReviveActor(Actor&) { Unconnected("ClientBattleManager.ReviveActor"); }
void ClientBattleRunner::OnActorDead() { Unconnected("ClientBattleManager.OnActorDead"); }
OperationModes ClientBattleRunner::CurrentOperationMode() const { return OperationModes::None; }
// Drops the mode without a log line; CurrentOperationMode goes on answering None whatever was set
// here.
void ClientBattleRunner::SetCurrentOperationMode(OperationModes) {}
void ClientBattleRunner::SetCurrentLevelId(int) { Unconnected("ClientBattleManager.CurrentLevelId"); }
void ClientBattleRunner::ReadyToBattle() { Unconnected("ClientBattleManager.ReadyToBattle"); }
// The callback runs before this method returns, so a caller has to finish its own preparations
// before the call and not after it. An empty callback is skipped, because calling an empty
// std::function throws. SetupBattleField and ResetBattleField follow the same rule, as do the
// server runner's two loading steps.
void ClientBattleRunner::PreparePreloadResources(std::function<void()> prepared) {
  Unconnected("ClientBattleManager.PreparePreloadResources");
  if (prepared) prepared();
}
void ClientBattleRunner::SetupBattleField(std::function<void()> avatarsLoaded) {
  Unconnected("ClientBattleManager.SetupBattleField");
  if (avatarsLoaded) avatarsLoaded();
}
void ClientBattleRunner::EndBattle() { Unconnected("ClientBattleManager.EndBattle"); }
void ClientBattleRunner::ClearBattleData(bool) {}
void ClientBattleRunner::ResetBattleField(std::function<void()> avatarsLoaded) {
  Unconnected("ClientBattleManager.ResetBattleField");
  if (avatarsLoaded) avatarsLoaded();
}

namespace {
// The getters that use this return references, so the empty list has to outlive the call; a static
// does, where a plain local would leave the reference dangling. One list serves both runners, and
// it is const, so no caller can fill it for another.
const BattleActorList& NoActors() {
  static const BattleActorList none;
  return none;
}
}  // namespace

const BattleActorList& ClientBattleRunner::GetCurrentSectionEnemies() const { return NoActors(); }
const BattleActorList& ClientBattleRunner::HostageTeam() const { return NoActors(); }
const BattleActorList& ClientBattleRunner::BossBattleHostageTeam() const { return NoActors(); }
int ClientBattleRunner::PlayerAliveCount() const { return 0; }
void ClientBattleRunner::MoveTeamInBattleModeB(float) { Unconnected("ClientBattleManager.MoveTeamInBattleModeB"); }
void ClientBattleRunner::StopMoveTeamInModeB() { Unconnected("ClientBattleManager.StopMoveTeamInModeB"); }

zarn::engine::Quaternion ClientBattleRunner::BattleDirectionRotation() const { return zarn::engine::Quaternion::Identity(); }
void ClientBattleRunner::InsertBattleDamageStatistics(int) { Unconnected("ClientBattleManager.InsertBattleDamageStatistics"); }
// Zero way points and a null PatrolWayPoint belong together: a loop from 0 to the count does not
// run and so does not ask for a point. PlayerPositionGuide has no count beside it, so its callers
// must test the pointer.
int ClientBattleRunner::PatrolWayPointCount(int) const { return 0; }
zarn::engine::Transform* ClientBattleRunner::PatrolWayPoint(int, int) const { return nullptr; }
zarn::engine::Transform* ClientBattleRunner::PlayerPositionGuide(int, int, int, BattleSide) const { return nullptr; }

const BattleActorList& ServerBattleRunner::Enemies() const { return NoActors(); }
void ServerBattleRunner::MoveTeamInBattleModeB(float) { Unconnected("ServerBattleManager.MoveTeamInBattleModeB"); }
void ServerBattleRunner::StopMoveTeamInModeB() { Unconnected("ServerBattleManager.StopMoveTeamInModeB"); }
// nullopt means that there is no moving position; a zero vector could not say so, as (0, 0, 0) is
// a valid place.
std::optional<zarn::engine::Vector3> ServerBattleRunner::LocalAllianceMovingPosition() const { return std::nullopt; }

void ServerBattleRunner::PreparePreloadResources(std::function<void()> prepared) {
  Unconnected("ServerBattleManager.PreparePreloadResources");
  if (prepared) prepared();
}
void ServerBattleRunner::SetupBattleField(std::function<void()> avatarsLoaded) {
  Unconnected("ServerBattleManager.SetupBattleField");
  if (avatarsLoaded) avatarsLoaded();
}
void ServerBattleRunner::ReadyToPVPBattle() { Unconnected("ServerBattleManager.ReadyToPVPBattle"); }
void ServerBattleRunner::EndBattle() { Unconnected("ServerBattleManager.EndBattle"); }
void ServerBattleRunner::BattleResumeEnterForeground() { Unconnected("ServerBattleManager.BattleResumeEnterForeground"); }
void ServerBattleRunner::ResetBattleData() {}
void ServerBattleRunner::ReviveActor(int) { Unconnected("ServerBattleManager.ReviveActor"); }
void ServerBattleRunner::StartBattleImmediate() { Unconnected("ServerBattleManager.StartBattleImmediate"); }
void ServerBattleRunner::SetJoinAllianceBossBattle(bool) {}
void ServerBattleRunner::CreatBattleUDPClientForAllianceBoss(const zarn::io::Json&, int) {
  Unconnected("ServerBattleManager.CreatBattleUDPClientForAllianceBoss");
}

void BattleFlowEnvironment::ShowBattlePanel(std::function<void()> shown) {
  Unconnected("the battle HUD (a recording panel stands in)");
  // Created before shown runs, so a callback that calls FindBattlePanel already gets the panel.
  // Showing again keeps the same one until DestroyBattlePanel drops it; after that FindBattlePanel
  // returns null, while anyone who still holds the shared pointer keeps the old panel alive.
  if (!recordedPanel_) recordedPanel_ = std::make_shared<RecordingBattleMainUI>();
  if (shown) shown();
}
std::shared_ptr<BattleMainUI> BattleFlowEnvironment::FindBattlePanel() { return recordedPanel_; }
void BattleFlowEnvironment::DestroyBattlePanel() { recordedPanel_.reset(); }
void BattleFlowEnvironment::ShowBattleErrorDialog(const std::string& text) {
  zarn::ui::DialogRecorder::Shown({{}, text, {"OK"}});
}

void BattleFlowEnvironment::SetPingSignal(bool) { Unconnected("the gateway ping signal"); }
// Looks the camera up by path on each call instead of keeping a pointer, so a UI camera that was
// replaced at that path is found. If the object or its UICamera component is absent, the setting
// is left alone without a log line.
void BattleFlowEnvironment::SetMultiTouch(bool on) {
  zarn::engine::SceneObject* camera = zarn::engine::SceneObject::FindByPath("camera_ui/Camera");
  auto* input = camera ? camera->GetComponent<zarn::ui::UICamera>() : nullptr;
  if (input) input->allowMultiTouch = on;
}
int BattleFlowEnvironment::GraphicsQualityTier() const { return 0; }
bool BattleFlowEnvironment::HasSceneRenderConsole() const {
  return zarn::engine::SceneObject::Find("SceneRenderingControllerContainer") != nullptr;
}
void BattleFlowEnvironment::EnableSceneRenderController(int, int) { Unconnected("the scene render console"); }
void BattleFlowEnvironment::DeleteAllPlanarShadowCasters() { Unconnected("the planar shadow casters"); }
void BattleFlowEnvironment::TakeTemplate(const std::string& path, const zarn::engine::Vector3& position,
                                         const zarn::engine::Quaternion& rotation,
                                         std::function<void(zarn::engine::SceneObject*)> ready) {
  PoolManager* pool = PoolManager::Instance.Get();
  if (!pool) {
    Unconnected("the object pool");
    return;
  }
  pool->InstantiateTemplate(std::move(ready), path, position, rotation, nullptr, true);
}
void BattleFlowEnvironment::StoreTemplate(zarn::engine::SceneObject* copy, float delay) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->Store(copy, delay);
}
void BattleFlowEnvironment::SetAux1Layer(bool, int) { Unconnected("the render facade's auxiliary layer"); }
void BattleFlowEnvironment::SetSSRPlainHeightLocator(zarn::engine::SceneObject*) {
  Unconnected("the reflection plane of the render pipeline");
}
void BattleFlowEnvironment::StopStory() { Unconnected("the story player"); }
void BattleFlowEnvironment::CallScript(const std::string&) { Unconnected("the script host"); }
void BattleFlowEnvironment::PauseMusic(bool) { Unconnected("the audio"); }
void BattleFlowEnvironment::PauseSoundEffects(bool) { Unconnected("the audio"); }
void BattleFlowEnvironment::PlayBgMusic() { Unconnected("the audio"); }
void BattleFlowEnvironment::ClearAudioSource() { Unconnected("the audio"); }
void BattleFlowEnvironment::PlayOneShotAudio(int) { Unconnected("the audio"); }
void BattleFlowEnvironment::ClearPools() {
  if (auto* pool = PoolManager::Instance.Get()) pool->ClearPool();
}

int BattleFlowEnvironment::PlayerDiamonds() const { return 0; }
int BattleFlowEnvironment::PlayerXP() const { return 0; }
int BattleFlowEnvironment::PlayerLevel() const { return 0; }
int BattleFlowEnvironment::InventoryCount(int) const { return 0; }
std::vector<int> BattleFlowEnvironment::PlayerTeamIds() const { return {}; }
std::int64_t BattleFlowEnvironment::ServerTime() const {
  Unconnected("the server clock");
  return 0;
}
std::int64_t BattleFlowEnvironment::TimeStampOfHourToday(int) const {
  Unconnected("the server clock");
  return 0;
}
// A value that cannot be read as an integer gives 0, the same as a stored 0, so a caller cannot
// tell the two apart.
int BattleFlowEnvironment::PlayerDataInt(const std::string& path) const {
  return DataCenterManager::GetInstance().GetUserDataByKey(path).AsInt().value_or(0);
}
bool BattleFlowEnvironment::IsFunctionSwitchedOff(int functionId) const {
  return ZarnAux::QXUtilities::CheckToggleState(functionId);
}
// Sends an empty JSON object as the body. Without a connection the reply is not called, and unlike
// BattleEndServices::Request there is no timeout callback to tell the caller; the log line is the
// sign of it.
void BattleFlowEnvironment::Request(const std::string& route,
                                    std::function<void(bool ok, const zarn::io::Json& data)> reply) {
  NetWorkConnection* connection = NetWorkConnection::Instance();
  if (!connection) {
    Log::Error("battle flow: no server connection for \"{}\"", route);
    return;
  }
  connection->Request(route, zarn::io::Json::object(), std::move(reply));
}

// The lookup and the field reads both sit inside the try, so a standard exception from either ends
// here as a log line and nullopt instead of unwinding through the battle flow. MapEnemyAvatarId,
// LevelParam2Values and RaceBuffType use the same pattern with their own fallbacks.
std::optional<StarRule> BattleFlowEnvironment::GetStarRule(int ruleId) const {
  try {
    const BattleStarRuleItem rule = StaticConfigManager::GetInstance().GetBattleStarRuleItemByItemID(ruleId);
    return StarRule{rule->Type, rule->RuleValue};
  } catch (const std::exception& e) {
    Log::Error("battle star rule {}: {}", ruleId, e.what());
    return std::nullopt;
  }
}
// nullopt keeps a failed lookup apart from a record whose avatar id is 0.
std::optional<int> BattleFlowEnvironment::MapEnemyAvatarId(int monsterId) const {
  try {
    return MapEnemyItem(monsterId)->AvatarId;
  } catch (const std::exception& e) {
    Log::Error("map enemy {}: {}", monsterId, e.what());
    return std::nullopt;
  }
}
// Returns a copy of the record's values. A failed lookup gives an empty vector, so callers must
// check the size before they index.
std::vector<float> BattleFlowEnvironment::LevelParam2Values(int id) const {
  try {
    return StaticConfigManager::GetInstance().GetLevelParam2ItemByItemId(id)->Data;
  } catch (const std::exception& e) {
    Log::Error("level parameter {}: {}", id, e.what());
    return {};
  }
}
float BattleFlowEnvironment::GlobalSetting(const std::string& name) const {
  return ZarnAux::GlobalSetting::GetValueByName(name);
}
// First means the first row of the table, not the smallest id: with rows 301, 300 the answer is
// 301. The handle is tested before the table is asked for its count, and the count before row 0 is
// read, since an empty table has no row 0. A result of 0 stands for a table that is not loaded or
// has no rows.
int BattleFlowEnvironment::FirstEndlessMissionId() const {
  if (Configs::MapEndless == kInvalidHandle) {
    Log::Warning("table \"map_endless\" is not loaded");
    return 0;
  }
  const BinLoader& tables = BinLoader::Instance();
  if (tables.GetObjectCount(Configs::MapEndless) == 0) return 0;
  return tables.GetIntField(Configs::MapEndless, 0, MapEndlessIndexMapper::id);
}
int BattleFlowEnvironment::RaceBuffType(int buffId) const {
  try {
    return StaticConfigManager::GetInstance().GetRaceBuffItemByItemID(buffId)->Type;
  } catch (const std::exception& e) {
    Log::Error("race buff {}: {}", buffId, e.what());
    return 0;
  }
}
std::string BattleFlowEnvironment::LocalText(const std::string& key) const {
  return DescriptionFormatter::Instance().DescFormat(key);
}

void BattleFlowEnvironment::EndingResourcesLoaded() {
  if (auto* manager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) manager->EndingResourcesLoaded();
}
// This and LoadLevelScene pick the AsyncLoadScene overload by argument type, a scene name here and
// a level id there. Both do nothing when there is no scene manager.
void BattleFlowEnvironment::LoadScene(const std::string& sceneName) {
  if (auto* manager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) manager->AsyncLoadScene(sceneName);
}
void BattleFlowEnvironment::LoadLevelScene(int levelId) {
  if (auto* manager = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) manager->AsyncLoadScene(levelId);
}

}  // namespace ZarnGamePlay
