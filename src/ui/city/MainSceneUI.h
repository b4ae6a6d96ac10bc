#pragma once
// The main city's controller, on the main scene's root. It chooses the day or
// night look (or the automatic one by the hour of the server day), shows the
// player's first formation as hero models on fixed slots, opens a hero's
// information when the player taps its model, and has the heroes perform
// their idle ("relax") skills one after another: one performance every
// ("relaxPlayInterval" − heroes + 5) seconds, each hero once a round in a
// random order. The panel manager hides the city behind full-screen panels
// through SetEnvironmentState; the scripts drive the rest.
//
// Scene fields (object references as paths from the controller's object):
// "HeroList", "Shadow", "SceneThemes" (0 day, 1 night), "RenderingControllers"
// (one per controller type, entry = type − 1) as arrays; "Environment",
// "SceneRenderingController", "CutScene", "RelaxPool", "HeroInfoScene".
//
// Hero models are kept by hero id for the controller's life and destroyed
// (their bundle released) only when they leave the formation or the hero's
// skin changes. Main thread.
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "render/CameraTypes.h"
#include "ui/city/MainSceneTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class Camera;
class Transform;
}  // namespace zarn::engine

namespace ZarnGameUI {

class MainCityServices;

class MainSceneUI : public zarn::engine::Component {
public:
  using SceneObject = zarn::engine::SceneObject;
  using Transform = zarn::engine::Transform;
  using ObjectRef = zarn::engine::Handle<SceneObject>;
  using TransformRef = ZarnRender::TransformRef;

  static constexpr float kCameraFieldOfView = 32.0f;
  static constexpr float kTouchRayLength = 100.0f;
  static constexpr const char* kPlayerTag = "Player";
  static constexpr const char* kStandbyTrigger = "Standby_A";
  static constexpr const char* kDayThemeSetting = "mainSceneDayThemeTime";
  static constexpr const char* kNightThemeSetting = "mainSceneNightThemeTime";
  static constexpr const char* kRelaxIntervalSetting = "relaxPlayInterval";

  std::vector<TransformRef> HeroList;
  std::vector<TransformRef> Heros;
  std::vector<ObjectRef> Shadow;
  ObjectRef Environment;
  ObjectRef SceneRenderingController;
  TransformRef CutScene;
  TransformRef RelaxPool;
  MainSceneThemeTypes MainSceneThemeType = MainSceneThemeTypes::Normal_Day;
  std::vector<ObjectRef> SceneThemes;
  SceneRenderingControllerTypes SceneRenderType = SceneRenderingControllerTypes::NormalDay;
  std::vector<ObjectRef> RenderingControllers;
  bool IsNeedRefreshTheme = false;
  ObjectRef HeroInfoScene;
  bool IsAwake = false;

  // What the controller reaches outside the UI; the start-up library installs
  // its own, tests a fake. Null restores the default.
  static void SetServices(std::shared_ptr<MainCityServices> services);
  [[nodiscard]] static MainCityServices& Services();
  // The controller of the main scene that is loaded, or null (the scripts
  // read it as UIManager.MainSceneUI).
  [[nodiscard]] static MainSceneUI* Current();

  void SetMainSceneTheme(MainSceneThemeTypes type);
  // Activates the controller object of the type (entry type − 1; entry 2 for
  // HeroInfo and any value outside 1 to 9), switches the scene content
  // rendering on and returns the object (null when the entry is not there).
  // Other controllers are left as they are.
  SceneObject* SetSceneRenderingController(SceneRenderingControllerTypes type);
  void ResetSceneRenderingController();
  void ResetCamera();
  void SetEnvironmentState(bool state);
  void CheckHeroData();
  void RefreshHeroList();
  void SetActive(bool isActive);
  void CloseMainScenePanel() {}
  void ShowMainScenePanel();
  // `pageIndex` is not used.
  void ShowHeroInfo(int cid, int pageIndex);

  void SetThemeDayCallBack() { SetMainSceneTheme(MainSceneThemeTypes::Normal_Day); }
  void SetThemeNightCallBack() { SetMainSceneTheme(MainSceneThemeTypes::Normal_Night); }
  void LookAtCamera();
  SceneObject* CreateHeroTemplate(int heroCid);

  // The touch-gesture recogniser's finger events, at a screen position.
  void OnFingerDown(zarn::engine::Vector2 position);
  void OnFingerUp(zarn::engine::Vector2 position);

  // Observers (tests and tools).
  [[nodiscard]] const std::vector<int>& FormationHeroes() const noexcept { return _heros; }
  [[nodiscard]] SceneObject* PooledModel(int heroCid) const;
  [[nodiscard]] std::size_t PooledModelCount() const noexcept { return _heroPool.size(); }
  [[nodiscard]] std::size_t LoadedRelaxCount() const noexcept { return _relax.size(); }
  [[nodiscard]] bool IsRelaxPlaying() const noexcept { return static_cast<bool>(_playRelaxRoutine); }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

private:
  zarn::engine::Routine PlayRelaxation();
  void ResolveFields();
  void RelaxObjectArrived(std::uint64_t generation, int cid, SceneObject* relax);
  void DiscardModel(int heroCid, SceneObject& model);
  void StopRelaxes();
  [[nodiscard]] Transform* TouchedHero(zarn::engine::Vector2 position) const;
  [[nodiscard]] SceneObject* EntryOf(const std::vector<ObjectRef>& list, int index, const char* field) const;

  std::map<int, ObjectRef> _heroPool;
  std::map<int, int> _skinPool;
  std::map<int, std::string> _modelPathPool;  // the asset each model was made from
  std::vector<ObjectRef> _relax;
  int _loadedSkillCount = 0;
  zarn::engine::RoutineHandle _playRelaxRoutine;
  std::vector<int> _heros;
  zarn::engine::Handle<zarn::engine::Camera> _mainCamera;
  TransformRef _currentClickHero;
  ObjectRef _heroGroup;
  std::uint64_t relaxGeneration_ = 0;  // a refresh makes earlier relax arrivals stale

  std::unique_ptr<zarn::device::GestureRecognizer> gestures_;
  zarn::device::GestureRecognizer::Subscription fingerDown_, fingerUp_;

  struct FieldPaths {
    std::vector<std::string> heroList, shadow, sceneThemes, renderingControllers;
    std::string environment, sceneRenderingController, cutScene, relaxPool, heroInfoScene;
  } paths_;
};

}  // namespace ZarnGameUI
