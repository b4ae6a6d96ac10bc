#pragma once
// What the hero showcase screens use of the rest of the client: the hero
// records, asset loads, the battle's skill performers for showcase use, the
// panels' asset lists, the battle camera, the scripts' events and the
// temporary-data file. Those defaults reach the parts directly. The start-up
// library installs the rest (the render facade, the music and sounds, the
// player's UID and the level grids of the world maps); until then each of
// those logs once and does nothing. Tests install a fake.
//
// Main thread only.
#include "shell/AssetLoader.h"

#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zarn::engine {
class SceneObject;
}
namespace ZarnGamePlay {
class HeroCharacterItem;
class SkillBehaviour;
}  // namespace ZarnGamePlay
namespace ZarnRender {
class PellumarRenderMasterControlAgent;
}

namespace ZarnGameUI {

class ShowcaseServices {
public:
  using AssetCallback = AssetBundleManagement::AssetLoader::AssetCallback;
  using SkillCallback = std::function<void(ZarnGamePlay::SkillBehaviour*)>;

  virtual ~ShowcaseServices() = default;

  // The installed services (the defaults until one is installed).
  [[nodiscard]] static ShowcaseServices& Current();
  // Null puts the defaults back.
  static void Install(std::shared_ptr<ShowcaseServices> services);

  // The hero character record of the config id, or none (logged) when it
  // cannot be built.
  [[nodiscard]] virtual std::optional<ZarnGamePlay::HeroCharacterItem> HeroCharacter(int heroCid);
  // The scaling size of the hero record of that id; 1 when it cannot be built.
  [[nodiscard]] virtual float HeroScalingSize(int heroId);
  // The character's show action path for the skin; empty when there is none.
  [[nodiscard]] virtual std::string ShowActionPath(int heroCid, int skinId);

  // Scales a model through the shared scaling helper.
  virtual void ScaleModel(zarn::engine::SceneObject& model, float scale);
  // Loads a bundle asset asynchronously under the normal unload mode.
  virtual void LoadAssetAsync(const std::string& path, AssetCallback callback);
  // The battle's skill performer of the path, instantiated asynchronously.
  virtual void InstantiateSkill(const std::string& path, SkillCallback callback);
  // Releases the assets of the performer's time lines.
  virtual void UnloadSkill(ZarnGamePlay::SkillBehaviour& skill);
  // The performer plays on the model outside battle rules.
  virtual void PerformShow(ZarnGamePlay::SkillBehaviour& skill, zarn::engine::SceneObject& model);
  virtual void StopShow(ZarnGamePlay::SkillBehaviour& skill);

  // A panel's list of loaded assets.
  virtual void RegisterPanelAsset(const std::string& panelName, const std::string& assetPath);
  virtual void ReleasePanelAsset(const std::string& panelName, const std::string& assetPath);

  // The battle camera's static view at the object's world pose, at once.
  virtual void SwitchCameraToStatic(zarn::engine::SceneObject& anchor);
  // A numbered script event without arguments.
  virtual void PostScriptEvent(int eventId);
  // The value stored under the key in the temporary-data file, or none.
  [[nodiscard]] virtual std::optional<zarn::io::Json> ReadTempData(const std::string& key);

  // Filled by the start-up library.
  [[nodiscard]] virtual ZarnRender::PellumarRenderMasterControlAgent* RenderFacade();
  virtual void PauseBgMusic();
  virtual void PlaySound(int audioId, float volume);
  [[nodiscard]] virtual int PlayerUid();
  // Hands a level grid of the level map the map's scene root and initialises
  // it; false when the object holds no level grid.
  virtual bool InitLevelGrid(zarn::engine::SceneObject& grid, zarn::engine::SceneObject* mainScene);
};

}  // namespace ZarnGameUI
