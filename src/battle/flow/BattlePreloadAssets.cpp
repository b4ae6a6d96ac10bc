/*
 * Turns asset paths and record ids into pooled copies for a battle. A template goes through the
 * asset loader into the object pool, and a waiting caller is answered even on failure, with null.
 * A loaded skill behaviour leads to further loads: its timeline particles, projectiles and
 * warning, then the effects of each projectile's attack events. Beside this, two tables add up the
 * copies the level wants and the casters of each skill. Casters must be noted before the skill's
 * behaviour arrives, and both tables cleared before another battle is counted.
 */
#include "battle/flow/BattlePreloadAssets.h"

#include "battle/actors/SkillBehaviour.h"
#include "battle/actors/SkillTimePoint.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/AttackEvent.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroItem.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/skills/SkillItem.h"
#include "shell/AssetLoader.h"
#include "shell/PoolManager.h"

#include <exception>

namespace ZarnGamePlay {

using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::TemplateAsset;

namespace {

const zarn::engine::Vector3 kOutsideWorld{0, -10000, 0};

// Gives null both for an asset that failed to load and for one of another type; the callers carry
// on and pass the null to their callback.
std::shared_ptr<TemplateAsset> AsTemplate(const AssetLoader::AssetPtr& asset, const std::string& path) {
  auto original = zarn::engine::AssetAs<TemplateAsset>(asset);
  if (!original) Log::Error("battle preload: \"{}\" could not be loaded as a template; it counts as done", path);
  return original;
}

}  // namespace

// Every path ends in the callback: at once when there is no pool, otherwise from the loader's
// answer. On a low-memory device the requested unload mode is replaced by Normal.
void BattlePreloadAssets::PreloadTemplate(const std::string& path, int count, Loaded done, UnloadMode mode) {
  PoolManager* pool = PoolManager::Instance.Get();
  if (!pool) {
    Log::Error("battle preload: no object pool for \"{}\"; it counts as done", path);
    if (done) done(nullptr);
    return;
  }
  // The answer may come after the pool is gone, so the lambda keeps a handle and asks it again
  // instead of holding the raw pointer.
  zarn::engine::Handle<PoolManager> self(pool);
  AssetLoader::Instance().PreloadBattleAssetAsync(path, [self, path, count, done](const AssetLoader::AssetPtr& asset) {
    SceneObject* first = nullptr;
    if (auto original = AsTemplate(asset, path); original && self.Get()) {
      // The inner lambda writes to a local by reference, so it may run only during this call; a
      // pool that kept it for later would write to a dead stack frame.
      self.Get()->PreLoadingBattleTemplate(*original, count, [&first](SceneObject* go) { first = go; });
    }
    if (done) done(first);
  }, PoolManager::LowMemoryDevice ? UnloadMode::Normal : mode);
}

void BattlePreloadAssets::PreloadSpecialTemplate(const std::string& path, UnloadMode mode, int count) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->PreLoadingSpecialBattleTemplate(path, mode, count);
}

void BattlePreloadAssets::PreloadAudio(int audioId) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->PreLoadBattleAudio(audioId, nullptr);
}

// Makes a single copy instead of filling a pool to a count. The pool is looked up when the asset
// arrives, not when it is requested, so a pool created or destroyed in between is seen correctly.
void BattlePreloadAssets::InstantiateTemplate(const std::string& path, Loaded done) {
  AssetLoader::Instance().LoadAssetAsync(path, [path, done](const AssetLoader::AssetPtr& asset) {
    SceneObject* copy = nullptr;
    PoolManager* pool = PoolManager::Instance.Get();
    if (auto original = AsTemplate(asset, path); original && pool) {
      copy = pool->InstantiateTemplate(*original, kOutsideWorld, zarn::engine::Quaternion::Identity(), nullptr, true);
    }
    if (done) done(copy);
  }, UnloadMode::Normal);
}

std::vector<std::string> BattlePreloadAssets::TimelineParticles(SkillBehaviour& behaviour) {
  // Both lists are filled here, so this has to come before they are read.
  behaviour.CollectTimeLines();
  std::vector<std::string> paths;
  for (const std::vector<SkillTimePoint*>* line : {&behaviour.SingTimeLine, &behaviour.SkillTimeLine}) {
    for (const SkillTimePoint* point : *line) {
      // Points without an event or particle are skipped, but repeats are kept: a particle used at
      // two points is listed twice.
      if (point && point->Event && !point->Event->ParticleFXTemplate.empty()) paths.push_back(point->Event->ParticleFXTemplate);
    }
  }
  return paths;
}

void BattlePreloadAssets::PreloadBehaviourDependency(int skillId, SceneObject& object, bool needLoadBullet) {
  SkillBehaviour* behaviour = object.GetComponent<SkillBehaviour>();
  if (!behaviour) {
    Log::Error("battle preload: a behaviour template of skill {} carries no skill behaviour", skillId);
    return;
  }
  for (const std::string& path : TimelineParticles(*behaviour)) PreloadTemplate(path, 1, nullptr, UnloadMode::Normal);
  // Stays 1 when the skill has no record, so the projectiles and the warning are still preloaded.
  int count = 1;
  try {
    count = StaticConfigManager::GetInstance().GetSkillItemByItemID(skillId)->TargetCount;
  } catch (const std::exception& e) {
    Log::Error("battle preload: no skill record {} for its projectiles: {}", skillId, e.what());
  }
  if (needLoadBullet) {
    const auto casters = casters_.find(skillId);
    // Target count times casters times the projectiles one caster can have out: 3 targets and 2
    // casters want 3 * 2 * 2 = 12 copies. A skill nobody announced through ExpectCasters counts as
    // one caster.
    const int wanted = count * (casters == casters_.end() ? 1 : casters->second) * kProjectilesOutPerCaster;
    // A projectile may load after this object is gone; the weak pointer then drops the follow-up.
    // It works only while the object is owned by a shared_ptr.
    const std::weak_ptr<BattlePreloadAssets> self = weak_from_this();
    for (const std::string& path : behaviour->WarHeadTemplates) {
      WantCopies(path, wanted);
      // The pool gets only the target count now; the larger wanted number is passed on, so that
      // the hit effects are topped up to match their projectiles.
      PreloadTemplate(path, count, [self, count, wanted](SceneObject* first) {
        auto assets = self.lock();
        if (assets && first) assets->PreloadBulletResource(*first, count, wanted);
      }, UnloadMode::Normal);
    }
  }
  if (!behaviour->WarningTemplate.empty()) PreloadTemplate(behaviour->WarningTemplate, count, nullptr, UnloadMode::Normal);
}

void BattlePreloadAssets::PreloadBulletResource(SceneObject& bullet, int count, int wantedCopies) {
  auto* launcher = bullet.GetComponent<AttackBehaviour>();
  if (!launcher) return;
  // The launcher's own list has precedence; the children are searched only when it is empty.
  const std::vector<AttackEvent*> events =
      launcher->AttackEventList.empty() ? bullet.GetComponentsInChildren<AttackEvent>(true) : launcher->AttackEventList;
  for (const AttackEvent* e : events) {
    if (!e) continue;
    for (const std::string* path : {&e->ParticleFXTemplate, &e->ExplosionFXTemplate}) {
      if (path->empty()) continue;
      if (wantedCopies > 0) WantCopies(*path, wantedCopies);
      PreloadTemplate(*path, count, nullptr, UnloadMode::Normal);
    }
  }
}

void BattlePreloadAssets::WantCopies(const std::string& path, int copies) {
  if (path.empty() || copies <= 0) return;
  // Adds instead of taking the maximum, since users of one template can be out together: 4 copies
  // for one skill and 6 for another make 10.
  wanted_[path] += copies;
}

void BattlePreloadAssets::ExpectCasters(int skillId, int casters) { casters_[skillId] += casters; }

// Without this, the counts of the last battle would be added to those of the next.
void BattlePreloadAssets::ForgetWanted() noexcept {
  wanted_.clear();
  casters_.clear();
}

int BattlePreloadAssets::WantedCopies(const std::string& path) const {
  const auto it = wanted_.find(path);
  return it == wanted_.end() ? 0 : it->second;
}

// The table is kept, so a later call can finish what was not loaded at this one.
void BattlePreloadAssets::TopUpPools() {
  for (const auto& [path, copies] : wanted_) TopUpTemplate(path, copies);
}

int BattlePreloadAssets::TopUpTemplate(const std::string& path, int idleCount) {
  PoolManager* pool = PoolManager::Instance.Get();
  return pool ? pool->TopUpTemplate(path, idleCount) : 0;
}

bool BattlePreloadAssets::HasTemplatePool(const std::string& path) const {
  const PoolManager* pool = PoolManager::Instance.Get();
  // The pool's table is keyed by TemplateKey and not by the plain path; RemoveTemplatePool uses
  // the same key and so reaches the same entry.
  return pool && pool->TemplatePools.contains(PoolManager::TemplateKey(path));
}

void BattlePreloadAssets::RemoveTemplatePool(const std::string& path) {
  if (PoolManager* pool = PoolManager::Instance.Get()) pool->TemplatePools.erase(PoolManager::TemplateKey(path));
}

std::optional<AvatarPreloadPaths> BattlePreloadAssets::AvatarPaths(int characterId, int skinId) {
  try {
    const HeroCharacterItem item = StaticConfigManager::GetInstance().GetHeroCharacterItemByItemID(characterId);
    AvatarPreloadPaths paths;
    // Taken by value on purpose: the elements of an initializer list are const, so only a copy can
    // be moved into the result.
    for (std::string path : {item.TemplateURLBySkin(skinId), item->BirthParticleFX, item->DeadParticleFX}) {
      if (!path.empty()) paths.Templates.push_back(std::move(path));
    }
    for (std::string& path : item.EvolveTemplateURLBySkin(skinId)) paths.Templates.push_back(std::move(path));
    paths.BirthAudio = item.BirthAudioBySkin(skinId);
    paths.DeathAudio = item.DeathAudioBySkin(skinId);
    return paths;
  } catch (const std::exception& e) {
    Log::Error("battle preload: no character record {}: {}", characterId, e.what());
    return std::nullopt;
  }
}

// Failures are caught at two levels: a missing skill record loses the whole answer, while a summon
// that can't be resolved costs only its own entry.
std::optional<SkillPreloadPaths> BattlePreloadAssets::SkillPaths(int skillId, int skinId) {
  StaticConfigManager& records = StaticConfigManager::GetInstance();
  try {
    const SkillItem item = records.GetSkillItemByItemID(skillId);
    SkillPreloadPaths paths;
    // A skin without actions leaves the list empty, which the preloader treats as finished.
    if (auto actions = item.SkillActionBySkin(skinId)) paths.Behaviours = *actions;
    paths.Resources = item.ResourcesURLBySkin(skinId);
    if (const std::vector<int>* audio = item.AudioIdsBySkin(skinId)) paths.Audio = *audio;
    for (const auto& [monsterId, number] : item->SummonInfo) {
      try {
        const MapEnemyItem enemy = records.GetMapEnemyItemByItemID(monsterId);
        // A summon is resolved from monster to hero to character record, and the template there is
        // taken without regard to the skin.
        const HeroItem hero = records.GetHeroItemByItemID(enemy->AvatarId);
        paths.Summons.emplace_back(hero->CharacterItem->TemplateURL, number);
      } catch (const std::exception& e) {
        // Still counted, so the skill completes: the pool answers the empty path with a failure.
        Log::Error("battle preload: summon {} of skill {} has no avatar: {}", monsterId, skillId, e.what());
        paths.Summons.emplace_back(std::string(), number);
      }
    }
    return paths;
  } catch (const std::exception& e) {
    Log::Error("battle preload: no skill record {}: {}", skillId, e.what());
    return std::nullopt;
  }
}

}  // namespace ZarnGamePlay
