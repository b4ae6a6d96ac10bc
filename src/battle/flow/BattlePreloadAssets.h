#pragma once
// What battle preloading needs of the object pool, the asset loader and the
// records. The default fills the pool through PoolManager and AssetLoader and
// reads the hero character and skill records; unlike the pool's own preload it
// always answers: a template that cannot be loaded (an unmapped path, a
// missing bundle, an asset that is not a template) calls back with null after
// an error line, so the counting that waits for it still ends.
#include "shell/ABManager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class SkillBehaviour;

// The templates and sounds of one avatar in one skin: the skin's template, the
// birth and death particles and the evolution templates, empty paths left out.
struct AvatarPreloadPaths {
  std::vector<std::string> Templates;
  int BirthAudio = 0;
  int DeathAudio = 0;
};

// What one skill in one skin loads: its behaviour templates, its configured
// resources, the base template of each summoned monster with its number of
// copies, and its sounds.
struct SkillPreloadPaths {
  std::vector<std::string> Behaviours;
  std::vector<std::string> Resources;
  std::vector<std::pair<std::string, int>> Summons;
  std::vector<int> Audio;
};

class BattlePreloadAssets : public std::enable_shared_from_this<BattlePreloadAssets> {
public:
  using UnloadMode = AssetBundleManagement::AssetUnloadMode;
  // The first pooled copy, or null when the template could not be loaded.
  using Loaded = std::function<void(zarn::engine::SceneObject* firstCopy)>;

  virtual ~BattlePreloadAssets() = default;

  // Fills the template's pool with `count` copies; `done` runs exactly once,
  // at once or later.
  virtual void PreloadTemplate(const std::string& path, int count, Loaded done, UnloadMode mode);
  // Not waited for.
  virtual void PreloadSpecialTemplate(const std::string& path, UnloadMode mode, int count);
  virtual void PreloadAudio(int audioId);
  // Loads the template (unload mode Normal) and instantiates one copy; `done`
  // runs exactly once, with null on failure.
  virtual void InstantiateTemplate(const std::string& path, Loaded done);
  // The particles of a loaded behaviour copy's two timelines (one copy each),
  // its projectiles (only when `needLoadBullet`) and its warning template
  // (the skill's target count of copies each), and the particle and
  // explosion templates of each projectile's attack events. Not waited for.
  virtual void PreloadBehaviourDependency(int skillId, zarn::engine::SceneObject& behaviour, bool needLoadBullet);
  // The particle and explosion templates of every attack event of a
  // projectile copy, `count` copies each; with `wantedCopies`, each is
  // wanted that many more times at the battle's start (WantCopies).
  void PreloadBulletResource(zarn::engine::SceneObject& bullet, int count, int wantedCopies = 0);
  // The particle templates of the events of a behaviour's two timelines, in
  // line order (the lines collected first).
  [[nodiscard]] static std::vector<std::string> TimelineParticles(SkillBehaviour& behaviour);
  // Whether the object pool has an entry for the template at `path`, and
  // taking that entry out of its table.
  [[nodiscard]] virtual bool HasTemplatePool(const std::string& path) const;
  virtual void RemoveTemplatePool(const std::string& path);

  // What the battle's start tops the pool up to: the copies of each template
  // that the level's units can have out at once, added up over the units,
  // skills and waves that use it. Preloading fills the pool to its cap; the
  // top-up makes the rest before the fight, so that no copy is made in it.
  void WantCopies(const std::string& path, int copies);
  // The casters of a skill in the level: its projectiles are wanted per caster.
  void ExpectCasters(int skillId, int casters);
  void ForgetWanted() noexcept;
  [[nodiscard]] int WantedCopies(const std::string& path) const;
  // Tops every wanted template's idle copies up; templates not loaded yet are
  // topped up by a later call.
  void TopUpPools();
  // Fills the pool of the template at `path` up to `idleCount` idle copies;
  // the copies made.
  virtual int TopUpTemplate(const std::string& path, int idleCount);

  // Nothing (error logged) for an id without a record.
  [[nodiscard]] virtual std::optional<AvatarPreloadPaths> AvatarPaths(int characterId, int skinId);
  [[nodiscard]] virtual std::optional<SkillPreloadPaths> SkillPaths(int skillId, int skinId);

  // A caster's projectile and its hit mark can still be out when it launches
  // the next one.
  static constexpr int kProjectilesOutPerCaster = 2;

private:
  std::map<std::string, int, std::less<>> wanted_;
  std::map<int, int> casters_;
};

}  // namespace ZarnGamePlay
