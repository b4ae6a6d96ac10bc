#pragma once
// Scene changes through the small scene "LoadingScene". AsyncLoadScene resets
// the bar, shows the loading panel for the battle ahead; the panel, once it has
// cleared the screen, calls LoadLoadingScene, which stops the audio, unloads
// every bundle and, 0.1 s later, loads "LoadingScene". Its AsyncLoadLevel loads
// the target with activation held until the load reaches 90 %.
//
// The bar is simulated: a scene part of 3 s and, for a battle, a resource part
// of 6 s, each capped until its milestone (EndingSceneLoaded,
// EndingResourcesLoaded) and then cut to 0.3 s. Without a battle the scene part
// fills the bar alone, capped at 0.96; with one each part fills half. When the
// bar is full with both milestones in, the panel closes 0.1 s later and the
// battle of the new scene starts.
//
// The bar and the waits run on unscaled time, so a change begun at time scale
// 0 still completes. A target whose bundle is missing, or a battle the
// battle flow refuses to start (its type then goes back to None), is refused
// before anything changes; a load that fails, or a milestone that does not
// come within MILESTONE_TIMEOUT seconds at the cap (counted afresh whenever
// the target's load moves), ends the change with an error in the log: the
// battle flow clears the battle's start, the panel closes and the scene the
// change began in is loaded again.
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <map>
#include <memory>
#include <string>

namespace ZarnDaemon {

class AsyncLoadSceneManager : public zarn::engine::Component {
public:
  static constexpr float LOADING_SCENE_DURATION = 3.0f;
  static constexpr float LOADING_RESOURCES_DURATION = 6.0f;
  static constexpr float SCENE_PART_NORMAL_PERCENT = 0.96f;
  static constexpr float SCENE_PART_BATTLE_PERCENT = 0.5f;
  static constexpr float RESOURCES_PART_PERCENT = 0.5f;
  static constexpr float LEFT_LOADING_DURATION = 0.3f;
  static constexpr float MILESTONE_TIMEOUT = 30.0f;  // unscaled seconds at the cap
  static constexpr const char* LOADING_SCENE = "LoadingScene";

  static inline zarn::engine::Handle<AsyncLoadSceneManager> Instance;

  std::string CurrentAsyncLoadScene;
  float CurrentProgress = 0.0f;

  // Sets the map level of `levelId` as the battle's and changes to its scene.
  bool AsyncLoadScene(int levelId);
  // Starts a change; false (logged, nothing changed) when the target's
  // bundle is missing.
  bool AsyncLoadScene(const std::string& sceneName);
  void InitData();
  void LoadLoadingScene(bool isOnLineUpdating);
  void PrepareToLoadLoadingScene(bool isOnLineUpdating);
  void DoLoadLoadingSceneJob();
  void RefreshLoadingProgress();
  void EndingSceneLoaded();
  void EndingResourcesLoaded();
  // The target's load moved: a slow load that still moves is not a stall, so
  // the time at the cap starts again.
  void NoteLoadProgress() noexcept { stalledSeconds_ = 0.0f; }
  // A load of the target that cannot complete: ends the change (see above).
  void AbandonChange(const std::string& reason);

  [[nodiscard]] bool IsLoadingScene() const noexcept { return isLoadingScene_; }
  [[nodiscard]] bool IsSceneLoaded() const noexcept { return isSceneLoaded_; }
  [[nodiscard]] bool IsResourcesLoaded() const noexcept { return isResourcesLoaded_; }
  [[nodiscard]] float CurrentMaxProgress() const noexcept { return currentMaxProgress_; }
  [[nodiscard]] float StepProgress() const noexcept { return stepProgress_; }

  // Whether a scene can be loaded: the scenes the application carries, or one
  // whose bundle file is present.
  [[nodiscard]] static bool SceneIsAvailable(const std::string& sceneName);

protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

private:
  zarn::engine::Routine WaitForLoadingScene();
  zarn::engine::Routine WaitForCompleteLoading();

  bool isLoadingScene_ = false;
  bool isSceneLoaded_ = false;
  bool isResourcesLoaded_ = true;
  float leftSceneDuration_ = LOADING_SCENE_DURATION;
  float leftResourcesDuration_ = LOADING_RESOURCES_DURATION;
  float currentMaxProgress_ = SCENE_PART_NORMAL_PERCENT;
  float stepProgress_ = 0.0f;
  float stalledSeconds_ = 0.0f;
  std::string previousScene_;  // the scene the change began in
};

// The component of "LoadingScene" that loads the target scene.
class AsyncLoadLevel : public zarn::engine::Component {
public:
  [[nodiscard]] const std::shared_ptr<zarn::engine::AsyncOperation>& Operation() const noexcept { return asyn_; }

protected:
  void OnFirstFrame() override;

private:
  zarn::engine::Routine LoadScene(std::string sceneName);
  std::shared_ptr<zarn::engine::AsyncOperation> asyn_;
};

// Eight level ids mapped to the scene "scene01"; the scene change does not
// consult it.
class SceneMapper {
public:
  SceneMapper();
  [[nodiscard]] const std::map<std::string, std::string>& Maps() const noexcept { return maps_; }

private:
  std::map<std::string, std::string> maps_;
};

}  // namespace ZarnDaemon
