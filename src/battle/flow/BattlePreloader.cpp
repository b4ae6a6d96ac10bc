/*
 * Loads what a battle needs and sets up the field once all of it has answered. Begin opens a run
 * with a deadline; HandlePrepareResourcesCallBack then starts three groups of requests: avatars,
 * skills and the battle editor. Each group counts down its answers, sets its flag in the run and
 * checks whether the others are finished. Tick ends the wait at the deadline, and a run ends
 * either set up or failed. Answers hold the run weakly, so those of a replaced run have no effect
 * on the new one.
 */
#include "battle/flow/BattlePreloader.h"

#include "battle/actors/SkillBehaviour.h"

#include "config/GlobalConstants.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Despite the name, the number of copies made of each is PlayerTeamMemberNum, not a literal five.
constexpr std::array<std::string_view, 15> kFiveCopyTemplates{
    "ZarnTemplates/Auxiliary/lock_target_circle",
    "ZarnTemplates/Auxiliary/birth_particle",
    "ZarnTemplates/Auxiliary/ant_line_red",
    "ZarnTemplates/Auxiliary/ant_circle_red",
    "ZarnTemplates/Auxiliary/ant_line_green",
    "ZarnTemplates/Auxiliary/ant_circle_green",
    "ZarnTemplates/Auxiliary/cast_skill_hint_green",
    "ZarnTemplates/Auxiliary/cast_skill_hint_red",
    "ZarnTemplates/UI/BattleUI/skill_name_show",
    "ZarnTemplates/UI/BattleUI/small_skill_ready_effect",
    "ZarnTemplates/UI/BattleUI/big_skill_ready_effect",
    "ZarnTemplates/UI/BattleUI/Clock",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange",
};
// The common templates that the battle's units can each have one of out at
// once (their status bar and numbers, their lock circle, their birth and death
// effects, their skills' ready effects and name popup): the battle's start
// tops each up to the level's number of units.
constexpr std::array<std::string_view, 11> kOnePerUnitTemplates{
    "ZarnTemplates/Auxiliary/lock_target_circle",
    "ZarnTemplates/Auxiliary/birth_particle",
    "ZarnTemplates/UI/BattleUI/skill_name_show",
    "ZarnTemplates/UI/BattleUI/small_skill_ready_effect",
    "ZarnTemplates/UI/BattleUI/big_skill_ready_effect",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet",
    "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange",
    "ZarnTemplates/UI/BattleUI/HeroStatusBar",
    "ZarnTemplates/UI/NumbersFloating/HeroNumbersFloating",
    "ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating",
};
// Three of these are also in the per-unit list: they start with one copy and are topped up to the
// number of units later. The boss numbers stay at one.
constexpr std::array<std::string_view, 4> kOneCopyTemplates{
    "ZarnTemplates/UI/BattleUI/HeroStatusBar",
    "ZarnTemplates/UI/NumbersFloating/BossNumbersFloating",
    "ZarnTemplates/UI/NumbersFloating/HeroNumbersFloating",
    "ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating",
};

}  // namespace

// One run's state; answers hold it weakly.
struct BattlePreloader::Run {
  // In seconds on the clock of steadyNow_, as an absolute time and not a duration.
  double deadline = 0;
  // The three groups set their flags in whatever order they finish; CheckPreloadState needs all of
  // them.
  bool avatarWasLoaded = false;
  bool skillWasLoaded = false;
  bool battleEditorLoaded = false;
  // The two ways a run can end. Each blocks the other, so a run is never both set up and failed.
  bool fieldSetUp = false;
  bool failed = false;
  zarn::engine::Handle<SceneObject> battleEditorGameObj;
  // The template's path once it has loaded (empty before, or when it failed).
  std::string battleEditorPath;
};

// Null assets are replaced by the default implementation. The clock has no such fallback and must
// be callable, since Begin and Tick call it unchecked.
BattlePreloader::BattlePreloader(std::shared_ptr<BattlePreloadAssets> assets, std::function<double()> steadyNow)
    : assets_(assets ? std::move(assets) : std::make_shared<BattlePreloadAssets>()),
      steadyNow_(std::move(steadyNow)) {}

BattlePreloader::~BattlePreloader() = default;

// Replacing the run lets go of the old one, so its late answers find nothing to lock. This must
// come before HandlePrepareResourcesCallBack, because the wanted copies noted there would
// otherwise be wiped. Begun at 100 s with 30 s allowed, the run fails from 130 s on.
void BattlePreloader::Begin(double deadlineSeconds) {
  run_ = std::make_shared<Run>();
  run_->deadline = steadyNow_() + deadlineSeconds;
  assets_->ForgetWanted();
  unitsPlanned_ = 0;
}

void BattlePreloader::TopUpPools() { assets_->TopUpPools(); }

// These requests belong to no group, so the battle doesn't wait for them.
void BattlePreloader::PreloadSpecialBattleResources(BattleModules module) {
  for (std::string_view path : kFiveCopyTemplates) {
    assets_->PreloadSpecialTemplate(std::string(path), UnloadMode::Resident, ZarnAux::GlobalConstants::PlayerTeamMemberNum);
  }
  for (std::string_view path : kOneCopyTemplates) assets_->PreloadSpecialTemplate(std::string(path), UnloadMode::Resident, 1);
  // Needed in this module only, hence loaded in Normal mode and not Resident like the shared ones
  // above.
  if (module == BattleModules::MPVE_Bounty) {
    assets_->PreloadSpecialTemplate("ZarnTemplates/Auxiliary/disappear_particle", UnloadMode::Normal, 5);
    assets_->PreloadSpecialTemplate("ZarnTemplates/Auxiliary/flash_screen_particle", UnloadMode::Normal, 1);
  }
}

void BattlePreloader::HandlePrepareResourcesCallBack(const PreloadMap& avatars, const PreloadMap& skills,
                                                     const std::string& battleEditorId) {
  int units = 0;
  // Adds the copies of each avatar, not the number of entries: counts of 1 and 4 make 5 units.
  for (const auto& [characterId, data] : avatars) units += data.Count;
  // A negative sum would turn into a huge unsigned number, so it is cut to 0; WantCopies ignores
  // it by itself.
  unitsPlanned_ = static_cast<std::size_t>(std::max(units, 0));
  for (std::string_view path : kOnePerUnitTemplates) assets_->WantCopies(std::string(path), units);
  PreloadBattleAvatars(avatars);
  PreloadBattleSkills(skills);
  PreloadBattleEditor(battleEditorId);
}

// An empty path is answered before this returns, so callers must be ready for a callback in the
// middle of their loop. The callback is called without a check and must not be null.
void BattlePreloader::PreloadPath(const std::string& path, int count, BattlePreloadAssets::Loaded done,
                                  UnloadMode mode) {
  if (path.empty()) {
    Log::Error("battle preload: an empty template path counts as done");
    done(nullptr);
    return;
  }
  assets_->PreloadTemplate(path, count, std::move(done), mode);
}

// Counts on two levels: the paths of one avatar, then the avatars. An avatar reports once, after
// its last template has answered, whether or not that template loaded.
void BattlePreloader::PreloadBattleAvatars(const PreloadMap& avatars) {
  std::weak_ptr<Run> weak = run_;
  // The avatars still out, counted down; the group completes when it is 0.
  auto left = std::make_shared<std::size_t>(avatars.size() + 1);
  // The raw this is touched only after the run is locked. The run is owned by the preloader, so if
  // that was destroyed or has begun another run, the lock fails and the answer is dropped.
  auto avatarDone = [this, weak, left] {
    if (--*left != 0) return;
    auto run = weak.lock();
    if (!run) return;
    run->avatarWasLoaded = true;
    CheckPreloadState();
  };
  for (const auto& [characterId, data] : avatars) {
    const std::optional<AvatarPreloadPaths> paths = assets_->AvatarPaths(characterId, data.SkinId);
    // With nothing to load no answer would ever come, so the avatar is counted off here; otherwise
    // the group would wait until the deadline.
    if (!paths || paths->Templates.empty()) {
      avatarDone();
      continue;
    }
    auto pathsLeft = std::make_shared<std::size_t>(paths->Templates.size());
    for (const std::string& path : paths->Templates) {
      // Noted at the request and not at the answer, so the top-up knows the number even while the
      // template is still loading.
      assets_->WantCopies(path, data.Count);
      PreloadPath(path, data.Count, [pathsLeft, avatarDone](SceneObject*) {
        if (--*pathsLeft == 0) avatarDone();
      }, static_cast<UnloadMode>(data.UnloadMode));
    }
    // An id of 0 means no sound. Sounds are not counted, so a slow one can't hold up the battle.
    if (paths->BirthAudio != 0) assets_->PreloadAudio(paths->BirthAudio);
    if (paths->DeathAudio != 0) assets_->PreloadAudio(paths->DeathAudio);
  }
  avatarDone();  // the extra count: an empty map completes here, and no entry completes the group early
}

void BattlePreloader::PreloadBattleSkills(const PreloadMap& skills) {
  std::weak_ptr<Run> weak = run_;
  // Two groups (behaviours, configured resources), each counted down; the
  // one that completes second completes the skills.
  auto left = std::make_shared<std::array<std::size_t, 2>>();
  // Each group starts one above the number of skills, and the two calls after the loop take that
  // one off. With no skills both go from 1 to 0 there; with some, answers given during the loop
  // can't finish a group early.
  left->fill(skills.size() + 1);
  auto groupsLeft = std::make_shared<int>(2);
  auto skillDone = [this, weak, left, groupsLeft](std::size_t group) {
    if (--(*left)[group] != 0) return;
    if (--*groupsLeft != 0) return;
    auto run = weak.lock();
    if (!run || run->skillWasLoaded) return;
    run->skillWasLoaded = true;
    CheckPreloadState();
  };
  for (const auto& [skillId, data] : skills) {
    const auto mode = static_cast<UnloadMode>(data.UnloadMode);
    const std::optional<SkillPreloadPaths> paths = assets_->SkillPaths(skillId, data.SkinId);
    // A skill without a record has to be counted off in both groups, or one of them would never
    // reach 0.
    if (!paths) {
      skillDone(0);
      skillDone(1);
      continue;
    }
    // Must come before the behaviours are requested: an answer can arrive at once, and
    // PreloadBehaviourDependency reads the casters to size the projectiles.
    assets_->ExpectCasters(skillId, data.Count);
    PreloadSkillBehaviours(skillId, *paths, data.Count, [skillDone] { skillDone(0); }, mode);
    PreloadSkillResourcesByConfig(*paths, data.Count, [skillDone] { skillDone(1); }, mode);
  }
  skillDone(0);
  skillDone(1);
}

// Runs the callback once, after the last behaviour has answered, and at once for a skill without
// any.
void BattlePreloader::PreloadSkillBehaviours(int skillId, const SkillPreloadPaths& paths, int count,
                                             std::function<void()> callBack, UnloadMode mode) {
  if (paths.Behaviours.empty()) {
    callBack();
    return;
  }
  auto left = std::make_shared<std::size_t>(paths.Behaviours.size());
  std::shared_ptr<BattlePreloadAssets> assets = assets_;
  for (std::size_t i = 0; i < paths.Behaviours.size(); ++i) {
    // Projectiles are loaded for the first behaviour only; the others still get their particles
    // and warnings.
    const bool needLoadBullet = i == 0;
    assets_->WantCopies(paths.Behaviours[i], count);
    PreloadPath(paths.Behaviours[i], count, [assets, skillId, needLoadBullet, left, callBack](SceneObject* copy) {
      // Asked for before the countdown, so all dependencies have been requested when the callback
      // runs. They are not waited for and may still be loading when the field is set up.
      if (copy) assets->PreloadBehaviourDependency(skillId, *copy, needLoadBullet);
      if (--*left == 0) callBack();
    }, mode);
  }
}

// Gathers resources and summons into a single callback. With 2 resources and no summons, the three
// parts fall to 2 at once for the empty summons, and the second resource and the closing call take
// the other two.
void BattlePreloader::PreloadSkillResourcesByConfig(const SkillPreloadPaths& paths, int count,
                                                    std::function<void()> callBack, UnloadMode mode) {
  // One count for the resources, one for the summons, one for the request
  // itself, so the callback runs once, after the last of them.
  struct State {
    std::size_t resourcesLeft, summonsLeft;
    int partsLeft = 3;
    std::function<void()> callBack;
    void PartDone() {
      if (--partsLeft == 0) callBack();
    }
  };
  auto state = std::make_shared<State>(State{paths.Resources.size(), paths.Summons.size(), 3, std::move(callBack)});
  // An empty list gets no answers to count it down, so its part is finished here.
  if (state->resourcesLeft == 0) state->PartDone();
  if (state->summonsLeft == 0) state->PartDone();
  for (const std::string& path : paths.Resources) {
    assets_->WantCopies(path, count);
    PreloadPath(path, count, [state](SceneObject*) {
      if (--state->resourcesLeft == 0) state->PartDone();
    }, mode);
  }
  for (const auto& [path, number] : paths.Summons) {
    assets_->WantCopies(path, number);
    PreloadPath(path, number, [state](SceneObject*) {
      if (--state->summonsLeft == 0) state->PartDone();
    }, mode);
  }
  for (int audioId : paths.Audio) assets_->PreloadAudio(audioId);
  // Held back until every request is out. If all answers came at once, the callback would
  // otherwise run before the sounds were asked for.
  state->PartDone();
}

// The third group is a single template. Whether it loads or not, the group is finished, so a
// failed load doesn't stop the battle.
void BattlePreloader::PreloadBattleEditor(const std::string& battleEditorId) {
  // A level without a battle-editor template is fought without one; the
  // folder itself is no template to load.
  if (battleEditorId.empty()) {
    if (run_) run_->battleEditorLoaded = true;
    CheckPreloadState();
    return;
  }
  std::weak_ptr<Run> weak = run_;
  std::string path = BattleLevelFolder + battleEditorId;
  assets_->InstantiateTemplate(path, [this, weak, path](SceneObject* copy) {
    auto run = weak.lock();
    if (!run) return;
    // A level whose template cannot be loaded is fought without it.
    run->battleEditorGameObj = zarn::engine::Handle<SceneObject>(copy);
    // Left empty on failure, which keeps ReinstantiateBattleEditor from asking again for a
    // template that didn't load.
    if (copy) run->battleEditorPath = path;
    run->battleEditorLoaded = true;
    CheckPreloadState();
  });
}

// Swaps the battle editor for a fresh copy, provided the first one loaded. The run's flags are
// left alone, so the field is not set up a second time.
void BattlePreloader::ReinstantiateBattleEditor() {
  if (!run_ || run_->battleEditorPath.empty()) return;
  if (SceneObject* old = run_->battleEditorGameObj.Get()) {
    old->SetActive(false);
    SceneObject::Destroy(old);
  }
  // From here until the new copy arrives BattleEditorGameObj gives null, so callers can't get hold
  // of the destroyed one.
  run_->battleEditorGameObj.Reset();
  std::weak_ptr<Run> weak = run_;
  assets_->InstantiateTemplate(run_->battleEditorPath, [weak](SceneObject* copy) {
    if (auto run = weak.lock()) run->battleEditorGameObj = zarn::engine::Handle<SceneObject>(copy);
  });
}

// Makes one copy of a skill behaviour outside any run and requests its particles. The callback
// gets the behaviour, or null if the template failed or carries none, and may run before the
// particles have loaded. The lambda shares ownership of the assets, so it doesn't depend on the
// preloader still existing.
void BattlePreloader::InstantiateSkillBehaviourByPath(const std::string& path, std::function<void(SkillBehaviour*)> callBack) {
  std::shared_ptr<BattlePreloadAssets> assets = assets_;
  assets->InstantiateTemplate(path, [assets, path, callBack = std::move(callBack)](SceneObject* copy) {
    SkillBehaviour* behaviour = copy ? copy->GetComponent<SkillBehaviour>() : nullptr;
    if (copy && !behaviour) Log::Error("skill show: the template \"{}\" carries no skill behaviour", path);
    if (behaviour) {
      std::set<std::string> asked;
      for (const std::string& particle : BattlePreloadAssets::TimelineParticles(*behaviour)) {
        // The pool check skips particles already there, while the set catches repeats whose first
        // load is still on its way. For A, A, B with none pooled, A is requested once and B once.
        if (assets->HasTemplatePool(particle) || !asked.insert(particle).second) continue;
        assets->PreloadTemplate(particle, 1, nullptr, UnloadMode::Normal);
      }
    }
    if (callBack) callBack(behaviour);
  });
}

void BattlePreloader::UnloadSkillBehaviour(SkillBehaviour& behaviour) {
  // The list is read from the behaviour again, so this has to run while the behaviour still
  // exists. Only the pool entries of its particles go; the behaviour itself is left to the caller.
  for (const std::string& particle : BattlePreloadAssets::TimelineParticles(behaviour)) assets_->RemoveTemplatePool(particle);
}

// Called after each group finishes; only the call that finds all three flags set goes on.
void BattlePreloader::CheckPreloadState() {
  if (!run_ || run_->failed || run_->fieldSetUp) return;
  if (!run_->avatarWasLoaded || !run_->skillWasLoaded || !run_->battleEditorLoaded) return;
  // Set before the hook, so that anything the hook triggers can't set up the field again.
  run_->fieldSetUp = true;
  if (hooks_.SetupBattleField) hooks_.SetupBattleField();
}

// Has to be called regularly, since nothing else notices the deadline. Once it has failed the run,
// groups that finish late still set their flags but no longer set up the field.
void BattlePreloader::Tick() {
  if (!run_ || run_->failed || run_->fieldSetUp || steadyNow_() < run_->deadline) return;
  run_->failed = true;
  // Names the unfinished groups for the log and the hook: with only the skills loaded it reads
  // "avatars, battle editor".
  std::string waiting;
  for (auto [done, name] : {std::pair{run_->avatarWasLoaded, "avatars"}, std::pair{run_->skillWasLoaded, "skills"},
                            std::pair{run_->battleEditorLoaded, "battle editor"}}) {
    if (done) continue;
    if (!waiting.empty()) waiting += ", ";
    waiting += name;
  }
  Log::Error("battle preload: still waiting for {} at the deadline; the battle ends", waiting);
  if (hooks_.PreloadFailed) hooks_.PreloadFailed(waiting);
}

// These getters may be called before Begin: without a run they answer false, or null for the
// battle editor.
bool BattlePreloader::AvatarWasLoaded() const noexcept { return run_ && run_->avatarWasLoaded; }
bool BattlePreloader::SkillWasLoaded() const noexcept { return run_ && run_->skillWasLoaded; }
bool BattlePreloader::BattleEditorLoaded() const noexcept { return run_ && run_->battleEditorLoaded; }
SceneObject* BattlePreloader::BattleEditorGameObj() const noexcept {
  return run_ ? run_->battleEditorGameObj.Get() : nullptr;
}

}  // namespace ZarnGamePlay
