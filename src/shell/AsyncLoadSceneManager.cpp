/*
 * Drives a scene change in two stages: AsyncLoadScene checks and resets, then LoadLoadingScene
 * unloads and brings in the loading scene, where AsyncLoadLevel loads the target named by
 * CurrentAsyncLoadScene. Meanwhile OnFrame moves a simulated bar whose caps are lifted by
 * EndingSceneLoaded and EndingResourcesLoaded, which may come in either order. The flag
 * isLoadingScene_ gates the bar: it is set once the loading scene's load has succeeded and cleared
 * when the bar is full or the change is abandoned. Failures found after the start of a change end
 * in AbandonChange, which undoes the battle start and goes back to the scene the change began in.
 */
#include "shell/AsyncLoadSceneManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "shell/ABManager.h"
#include "shell/AssetLoader.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/SceneFlowSeams.h"

#include <filesystem>

namespace ZarnDaemon {

using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::WaitFrame;
using zarn::engine::WaitUnscaledSeconds;

ZARN_COMPONENT(AsyncLoadSceneManager);
ZARN_COMPONENT(AsyncLoadLevel);

namespace {

// The scenes built into the application, loaded without a bundle.
bool IsBuiltInScene(const std::string& name) { return name == "Startup" || name == "LoginScene"; }

}  // namespace

void AsyncLoadSceneManager::OnCreated() { Instance = this; }

void AsyncLoadSceneManager::OnDestroyed() {
  // A newer manager may have put itself in Instance since; only the current holder clears it.
  if (Instance.Get() == this) Instance.Reset();
}

void AsyncLoadSceneManager::OnFrame() {
  if (isLoadingScene_) RefreshLoadingProgress();
}

bool AsyncLoadSceneManager::SceneIsAvailable(const std::string& sceneName) {
  if (IsBuiltInScene(sceneName)) return true;
  const std::string path = AssetBundleManagement::ABManager::BundleFilePath(AssetLoader::SceneBundleName(sceneName));
  std::error_code ec;
  // The error_code overload turns a file system error into false instead of an exception. A
  // directory at the path does not count either.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The battle takes over the level before the scene is checked, so a refusal in the overload below
// comes after SetCurrentMapLevel has run.
bool AsyncLoadSceneManager::AsyncLoadScene(int levelId) {
  const std::string scene = SceneFlowSeams::Battle().SetCurrentMapLevel(levelId);
  if (scene.empty()) {
    Log::Error("no scene change: map level {} has no scene", levelId);
    return false;
  }
  return AsyncLoadScene(scene);
}

bool AsyncLoadSceneManager::AsyncLoadScene(const std::string& sceneName) {
  // Refused before anything changes, so the scene in use stays usable.
  if (!SceneIsAvailable(sceneName) || !SceneIsAvailable(LOADING_SCENE)) {
    // The target is tested first: when both bundles are missing, the log names the target, and
    // LoadingScene is named only when the target itself is there.
    const std::string missing = SceneIsAvailable(sceneName) ? LOADING_SCENE : sceneName;
    // The file at fault by its path: missing, or there but no file to open.
    const std::string path = AssetBundleManagement::ABManager::BundleFilePath(AssetLoader::SceneBundleName(missing));
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
      Log::Error("no scene change to \"{}\": the bundle of \"{}\", \"{}\", is not a regular file", sceneName, missing, path);
    else
      Log::Error("no scene change to \"{}\": the bundle of \"{}\" is missing{}", sceneName, missing,
                 path.empty() ? std::string() : " (\"" + path + "\")");
    return false;
  }
  auto& battle = SceneFlowSeams::Battle();
  if (battle.CurrentBattleType != BattleTypes::None) {
    // An empty text means the battle may start. This has to be asked before InitData, which stops
    // routines and clears the pool, and which reads the battle type to lay out the bar.
    if (const std::string why = battle.BattleStartRefusal(); !why.empty()) {
      Log::Error("no battle on \"{}\": {}", sceneName, why);
      battle.CurrentBattleType = BattleTypes::None;
      return false;
    }
  }
  InitData();
  // Read while the old scene is still active, because AbandonChange needs it as the way back.
  previousScene_ = zarn::engine::SceneManager::ActiveSceneName();
  CurrentAsyncLoadScene = sceneName;
  SceneFlowSeams::TraceStep("AsyncLoadScene " + sceneName);

  // The alliance boss module is tested before the battle type, so it gets the plain loading panel
  // whatever its type. Reconnecting RPVP and MPVE battles fall through to the plain panel as well.
  const bool reconnecting = battle.IsReconnecting;
  if (battle.CurrentBattleModule == BattleModules::MPVE_ALLIANCEBOSS) {
    SceneFlowSeams::Panels().ShowLoadingScenePanel();
  } else if (battle.CurrentBattleType == BattleTypes::RPVP && !reconnecting) {
    SceneFlowSeams::Panels().ShowUIPanel(battle.CurrentBattleModule == BattleModules::MPVP_Ten
                                             ? "MultiPlayersLoadingPanel"
                                             : "RankingBattleLoadingPanel",
                                         false, {});
  } else if (battle.CurrentBattleType == BattleTypes::MPVE && !reconnecting) {
    SceneFlowSeams::Panels().ShowUIPanel("MultiPlayersLoadingPanel", false, {});
  } else {
    SceneFlowSeams::Panels().ShowLoadingScenePanel();
  }
  // True means only that the change has begun; a later failure is reported through AbandonChange.
  return true;
}

void AsyncLoadSceneManager::InitData() {
  StopAllRoutines();  // a change begun during another restarts the sequence
  isLoadingScene_ = false;
  isSceneLoaded_ = false;
  stepProgress_ = 0.0f;
  CurrentProgress = 0.0f;
  leftSceneDuration_ = LOADING_SCENE_DURATION;
  leftResourcesDuration_ = LOADING_RESOURCES_DURATION;
  stalledSeconds_ = 0.0f;
  if (auto* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->ClearPool();
  SceneFlowSeams::Audio().ClearAudioSource();
  // Without a battle the resource milestone counts as reached from the start, so the scene
  // milestone alone can finish the bar. The cap follows from it: 0.96 without a battle, 0.5 with
  // one.
  isResourcesLoaded_ = SceneFlowSeams::Battle().CurrentBattleType == BattleTypes::None;
  currentMaxProgress_ = isResourcesLoaded_ ? SCENE_PART_NORMAL_PERCENT : SCENE_PART_BATTLE_PERCENT;
}

void AsyncLoadSceneManager::LoadLoadingScene(bool isOnLineUpdating) {
  PrepareToLoadLoadingScene(isOnLineUpdating);
  StartRoutine(WaitForLoadingScene());
}

void AsyncLoadSceneManager::PrepareToLoadLoadingScene(bool isOnLineUpdating) {
  // Sound is silenced and the clip pool emptied before the unload, which takes the loaded objects
  // along with their bundles.
  auto& audio = SceneFlowSeams::Audio();
  audio.StopBgMusic();
  audio.StopSoundEffect();
  audio.ClearAudioClipPool();
  AssetLoader::UnloadAllLoadedBundles(true, isOnLineUpdating);
}

Routine AsyncLoadSceneManager::WaitForLoadingScene() {
  // A new change started during this wait cancels it, since InitData stops this component's
  // routines.
  co_await WaitUnscaledSeconds(0.1);
  DoLoadLoadingSceneJob();
}

void AsyncLoadSceneManager::DoLoadLoadingSceneJob() {
  zarn::engine::Resources::UnloadUnusedAssets();
  SceneFlowSeams::TraceStep("UnloadUnusedAssets");
  if (!AssetLoader::LoadScene(LOADING_SCENE)) {
    // The bar is not running yet, so its timeout could not catch this failure; it has to be ended
    // here.
    AbandonChange("\"LoadingScene\" could not be loaded");
    return;
  }
  isLoadingScene_ = true;
}

void AsyncLoadSceneManager::RefreshLoadingProgress() {
  float p = CurrentProgress;
  const float dt = zarn::engine::Time::UnscaledDeltaTime();
  // The first branch fills the scene part, the second the resource part. Without a battle the bar
  // gains dt / 3 and reaches 0.96 after 2.88 s; with one it reaches 0.5 after 1.5 s and waits
  // there.
  if (!isSceneLoaded_ || p < stepProgress_) {
    p += (1.0f / leftSceneDuration_) * dt;
  } else if (!isResourcesLoaded_ || p < currentMaxProgress_) {
    p += (1.0f / leftResourcesDuration_) * dt;
  }
  const bool atCap = p >= currentMaxProgress_;
  CurrentProgress = atCap ? currentMaxProgress_ : p;

  // The clamp above makes the full bar exactly 1.0. The flag is cleared before the routine starts,
  // or OnFrame would start another one on the next frame.
  if (isSceneLoaded_ && isResourcesLoaded_ && CurrentProgress >= 1.0f) {
    isLoadingScene_ = false;
    StartRoutine(WaitForCompleteLoading());
    return;
  }
  // Held at a cap: a milestone is outstanding.
  stalledSeconds_ = atCap ? stalledSeconds_ + dt : 0.0f;
  if (stalledSeconds_ >= MILESTONE_TIMEOUT) {
    // With both milestones in, the cap is 1 and a bar at the cap has returned above, so a loaded
    // scene here means the resources are outstanding.
    AbandonChange(isSceneLoaded_ ? "the battle's resources did not report loaded" : "the scene did not report loaded");
  }
}

void AsyncLoadSceneManager::EndingSceneLoaded() {
  isSceneLoaded_ = true;
  leftSceneDuration_ = LEFT_LOADING_DURATION;
  // If the resources came first the whole bar is released. Otherwise a bar at 0.3 runs to 0.5 in
  // 0.06 s at the shortened duration, then climbs towards 0.96 at the resource rate, in up to 2.76
  // s.
  if (isResourcesLoaded_) {
    currentMaxProgress_ = 1.0f;
    stepProgress_ = 1.0f;
  } else {
    currentMaxProgress_ = SCENE_PART_NORMAL_PERCENT;
    stepProgress_ = SCENE_PART_BATTLE_PERCENT;
  }
  SceneFlowSeams::TraceStep("EndingSceneLoaded");
}

void AsyncLoadSceneManager::EndingResourcesLoaded() {
  isResourcesLoaded_ = true;
  leftResourcesDuration_ = LEFT_LOADING_DURATION;
  // If the scene is still outstanding the bar keeps the slow scene rate but may now run up to 1,
  // where it waits for EndingSceneLoaded.
  currentMaxProgress_ = 1.0f;
  SceneFlowSeams::TraceStep("EndingResourcesLoaded");
}

Routine AsyncLoadSceneManager::WaitForCompleteLoading() {
  co_await WaitUnscaledSeconds(0.1);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLOSE_LOADING_PANEL);
  SceneFlowSeams::TraceStep("CLOSE_LOADING_PANEL " + CurrentAsyncLoadScene);
  auto& battle = SceneFlowSeams::Battle();
  switch (battle.CurrentBattleType) {
    case BattleTypes::PVE:
    case BattleTypes::PLOT: battle.ReadyToBattle(); break;
    case BattleTypes::PVP: battle.ReadyToPVPBattle(); break;
    case BattleTypes::MPVE:
    case BattleTypes::RPVP:
      // Multiplayer battles are started from here only on a reconnect.
      if (battle.IsReconnecting) {
        battle.StartBattleImmediate();
        battle.RefreshBattleHudContainers();
      }
      break;
    case BattleTypes::None: break;
  }
}

void AsyncLoadSceneManager::AbandonChange(const std::string& reason) {
  Log::Error("the scene change to \"{}\" failed: {}", CurrentAsyncLoadScene, reason);
  SceneFlowSeams::TraceStep("scene change failed: " + reason);
  // Told before CurrentAsyncLoadScene is overwritten below, so the listener gets the target that
  // failed.
  if (SceneFlowSeams::ChangeFailed) SceneFlowSeams::ChangeFailed(CurrentAsyncLoadScene, reason);
  StopAllRoutines();
  isLoadingScene_ = false;
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLOSE_LOADING_PANEL);
  // What the target put on the screen goes, as every change clears the
  // screen before it leaves a scene; then the battle it began is cleared.
  SceneFlowSeams::Panels().ClearCameraUI(false);
  auto& battle = SceneFlowSeams::Battle();
  // The battle is cleared while its type is still set; resetting the type first would skip this
  // call.
  if (battle.CurrentBattleType != BattleTypes::None) battle.AbandonBattleStart(reason);
  battle.CurrentBattleType = BattleTypes::None;
  battle.CurrentBattleModule = BattleModules::None;
  // Back to where the change began, without the loading scene (staying there
  // when the change began in the scene it stalled in).
  const std::string back = previousScene_.empty() ? "LoginScene" : previousScene_;
  CurrentAsyncLoadScene = back;
  if (back == zarn::engine::SceneManager::ActiveSceneName()) return;
  // A scene built into the application has no bundle to open.
  if (IsBuiltInScene(back)) zarn::engine::SceneManager::LoadScene(back);
  else AssetLoader::LoadScene(back);
}

void AsyncLoadLevel::OnFirstFrame() {
  SceneFlowSeams::ScriptHost().LuaGC();
  zarn::engine::Resources::CollectGarbage();
  SceneFlowSeams::TraceStep("CollectGarbage");
  auto* manager = AsyncLoadSceneManager::Instance.Get();
  if (!manager) {
    Log::Error("\"LoadingScene\" came in without a scene-change manager");
    return;
  }
  StartRoutine(LoadScene(manager->CurrentAsyncLoadScene));
}

// The name is taken by value: the coroutine keeps its own copy across its waits, while the
// manager's CurrentAsyncLoadScene can change.
Routine AsyncLoadLevel::LoadScene(std::string sceneName) {
  asyn_ = AssetLoader::LoadSceneAsync(sceneName);
  asyn_->SetAllowSceneActivation(false);
  if (asyn_->Failed()) {
    std::string reason = "\"" + sceneName + "\" could not be loaded";
    // Name the file at fault when it is the scene's bundle.
    const std::string bundle = AssetLoader::SceneBundleName(sceneName);
    if (!IsBuiltInScene(sceneName) && !AssetBundleManagement::ABManager::GetLoadedAssetBundle(bundle))
      reason += ": its bundle \"" + AssetBundleManagement::ABManager::BundleFilePath(bundle) + "\" cannot be opened";
    if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->AbandonChange(reason);
    co_return;
  }
  int displayProgress = 0;
  int toProgress = 0;
  // The counter climbs one step a frame, and each step restarts the manager's stall time. A load
  // seen at 0.5 therefore gives 50 steps over 50 frames before progress is read again, while a
  // load that stands still gives none and lets the timeout run.
  while (asyn_->Progress() < 0.9f) {
    toProgress = static_cast<int>(asyn_->Progress() * 100.0f);
    while (displayProgress < toProgress) {
      ++displayProgress;
      if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->NoteLoadProgress();
      co_await WaitFrame();
    }
    if (asyn_->Progress() < 0.9f) co_await WaitFrame();
  }
  SceneFlowSeams::TraceStep("AsyncLoadLevel " + sceneName + ": activation allowed");
  asyn_->SetAllowSceneActivation(true);
}

SceneMapper::SceneMapper() {
  for (const char* id : {"1101", "1151", "1201", "1251", "1252", "1301", "1352", "1353"}) maps_.emplace(id, "scene01");
}

}  // namespace ZarnDaemon
