#pragma once
// What the main city's controller needs of the parts above the UI and of the
// start-up object's registry: the main scene root, the channel's floating
// menu, the stored theme, the server clock and the global settings, the
// player's first formation and heroes, hero models and their bundles, the
// object pool and the relax performances, the render facade and the battle
// camera. The start-up library installs its own (MainSceneUI::SetServices);
// each default keeps the controller working alone (no stored theme, noon, no
// heroes) and reports its first use once (seam MainCityServices). The panel
// calls default to the panel manager itself.
//
// Main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGameUI {

// A hero of the formation as the city shows it.
struct MainCityHero {
  int skinId = 0;
  std::string modelPath;     // the high-detail model of the current skin
  float scalingSize = 1.0f;  // of the hero's base record
};

class MainCityServices {
public:
  using SceneObject = zarn::engine::SceneObject;
  virtual ~MainCityServices() = default;

  // The main scene's root is this object (null: the main scene is gone).
  virtual void SetMainSceneRoot(SceneObject* root);
  virtual void ShowFloatingMenu();
  // The whole number under "sceneState" of the "Settings" entry of the
  // temporary data file; none when it is not there.
  [[nodiscard]] virtual std::optional<int> StoredSceneTheme();
  [[nodiscard]] virtual int ServerHourOfDay();
  [[nodiscard]] virtual float GlobalSettingValue(std::string_view name);

  // Hero instance ids of the first formation ("user_formation&&d1&&heros").
  [[nodiscard]] virtual std::vector<int> FormationHeroIds();
  // The player's hero of the instance id; none when the player has no such hero.
  [[nodiscard]] virtual std::optional<MainCityHero> HeroOf(int cid);
  // A new instance of the model at the asset path, or null.
  virtual SceneObject* InstantiateModel(const std::string& path);
  // Releases the bundle that holds the asset path, unloading its assets.
  virtual void ReleaseModelBundle(const std::string& path);
  // Scales the model by the shared scaling helper.
  virtual void ScaleModel(SceneObject& model, float scale);
  // Asks the object pool for the hero's relax-skill object of its current
  // skin; `arrived` gets it later (null when it could not be made).
  virtual void RequestRelaxObject(int cid, std::function<void(SceneObject*)> arrived);
  // Hands the object back to the pool at once.
  virtual void ReturnToPool(SceneObject& object);
  // The relax skill on `relax` is to be performed by `model`.
  virtual void PrepareRelax(SceneObject& relax, SceneObject& model);
  virtual void PlayRelax(SceneObject& relax);
  virtual void StopRelax(SceneObject& relax);

  // The render facade's scene content rendering.
  virtual void SetSceneContentRendering(bool on);
  // The main camera's field of view to `fieldOfView`, and the battle camera
  // to a static view at the pose, immediately.
  virtual void ResetCamera(const zarn::engine::Transform& pose, float fieldOfView);

  // The pointer is over a UI widget.
  [[nodiscard]] virtual bool IsPointerOverUI();
  // The header over the main city.
  virtual void ShowHeader();
  // The hero information panel on the panel stack, for the hero.
  virtual void OpenHeroInfo(int cid);
};

}  // namespace ZarnGameUI
