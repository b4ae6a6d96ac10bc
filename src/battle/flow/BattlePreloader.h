#pragma once
// The preloading of one battle's templates before its field is set up: the
// common battle effects (not waited for), then three groups requested
// together, the avatars, the skills and the level's battle-editor template,
// each completed by counting the pool's answers. When the last group
// completes, the join runs SetupBattleField exactly once, whether the pool
// answers during the request or later.
//
// Every load answers (a failure counts as done, logged by the loader); an
// empty group, an avatar without any template and a skill without behaviours,
// resources or summons complete at once. A deadline on an injected steady
// clock ends a preload that is still waiting: Tick calls PreloadFailed once
// and the field is never set up for that battle.
//
// Each Begin starts a new run; answers of an earlier run find their run gone
// (they hold it weakly) and are ignored. Counting is per entry and per group,
// so every answer costs constant work. Main thread only.
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattlePreloadAssets.h"
#include "records/vocabulary/BattleModules.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class SkillBehaviour;

class BattlePreloader {
public:
  using PreloadMap = std::map<int, BattleManager::PreloadTemplateData>;
  using UnloadMode = AssetBundleManagement::AssetUnloadMode;

  static constexpr const char* BattleLevelFolder = "ZarnTemplates/BattleLevel/";
  static constexpr double DefaultDeadlineSeconds = 120;

  struct Hooks {
    // The join: all three groups are in.
    std::function<void()> SetupBattleField;
    // The deadline passed with groups still waiting; the text names them.
    std::function<void(const std::string& waitingFor)> PreloadFailed;
  };

  BattlePreloader(std::shared_ptr<BattlePreloadAssets> assets, std::function<double()> steadyNow);
  ~BattlePreloader();

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  [[nodiscard]] BattlePreloadAssets& Assets() const noexcept { return *assets_; }

  // A new run: the completion flags cleared, the battle-editor template and
  // copy forgotten, the deadline `deadlineSeconds` from now.
  void Begin(double deadlineSeconds = DefaultDeadlineSeconds);
  // Drops the run: its answers are ignored and its deadline no longer counts
  // (the battle ended while it was preloading).
  void Cancel() noexcept { run_.reset(); }
  // Tops the pool up to the copies the level's units, skills and waves can
  // have out at once (BattlePreloadAssets::WantCopies), at the battle's start.
  void TopUpPools();
  // The common battle templates; two more for MPVE_Bounty.
  void PreloadSpecialBattleResources(BattleModules module);
  // The three groups, without waiting between them.
  void HandlePrepareResourcesCallBack(const PreloadMap& avatars, const PreloadMap& skills,
                                      const std::string& battleEditorId);
  void PreloadBattleAvatars(const PreloadMap& avatars);
  void PreloadBattleSkills(const PreloadMap& skills);
  void PreloadBattleEditor(const std::string& battleEditorId);
  // `callBack` once all behaviour templates of the skill are in (at once
  // without any); only the first loads the skill's projectiles.
  void PreloadSkillBehaviours(int skillId, const SkillPreloadPaths& paths, int count, std::function<void()> callBack,
                              UnloadMode mode);
  // `callBack` exactly once, when the resources and the summons are in.
  void PreloadSkillResourcesByConfig(const SkillPreloadPaths& paths, int count, std::function<void()> callBack,
                                     UnloadMode mode);
  // The hero show screens: the behaviour template at `path` (unload mode
  // Normal) and one copy of it; each particle template of its two timelines
  // that the pool does not hold yet gets a pool with one copy; then
  // `callBack` with the copy's behaviour (null, after an error line, when the
  // template cannot be loaded or carries none).
  void InstantiateSkillBehaviourByPath(const std::string& path, std::function<void(SkillBehaviour*)> callBack);
  // Forgets the pools of the behaviour's timeline particles.
  void UnloadSkillBehaviour(SkillBehaviour& behaviour);
  // The join: SetupBattleField once all three flags hold (once per run).
  void CheckPreloadState();
  // A replay in place: the run's battle-editor copy is deactivated and
  // destroyed and the template instantiated again; nothing when the run has
  // no loaded template.
  void ReinstantiateBattleEditor();
  // Ends a run past its deadline (see above).
  void Tick();

  // The units of the level's battle, all its waves together (each avatar's
  // count), known once its resources are asked for; 0 before.
  [[nodiscard]] std::size_t UnitsPlanned() const noexcept { return unitsPlanned_; }

  [[nodiscard]] bool AvatarWasLoaded() const noexcept;
  [[nodiscard]] bool SkillWasLoaded() const noexcept;
  [[nodiscard]] bool BattleEditorLoaded() const noexcept;
  [[nodiscard]] zarn::engine::SceneObject* BattleEditorGameObj() const noexcept;

private:
  struct Run;

  // A path of the pool, or, for an empty one, an error line and `done(null)` at once.
  void PreloadPath(const std::string& path, int count, BattlePreloadAssets::Loaded done, UnloadMode mode);

  std::shared_ptr<BattlePreloadAssets> assets_;
  std::function<double()> steadyNow_;
  Hooks hooks_;
  std::shared_ptr<Run> run_;
  std::size_t unitsPlanned_ = 0;
};

}  // namespace ZarnGamePlay
