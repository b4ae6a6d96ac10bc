#pragma once
// What the map screens and the mini-games use of the rest of the client: the
// panel manager, the client battle's current map level, the scene change, the
// object pool, the main camera and its static view, the cut-scene camera and
// template loads. The defaults reach those parts directly (the camera view and
// the cut-scene camera through the scene flow's seams); tests install a fake.
//
// Main thread only.
#include "ui/PanelParam.h"

#include <memory>
#include <string>

namespace zarn::engine {
class Camera;
class SceneObject;
class Template;
}  // namespace zarn::engine

namespace ZarnAux {

class MapServices {
public:
  virtual ~MapServices() = default;

  // The installed services (the defaults until one is installed).
  [[nodiscard]] static MapServices& Current();
  // Null puts the defaults back.
  static void Install(std::shared_ptr<MapServices> services);

  // Opens a Lua panel by name.
  virtual void ShowLuaPanel(const std::string& name, bool canBeDestroyed, const ZarnGameUI::PanelParams& params);
  // Closes the panel on top of the panel stack.
  virtual void CloseTopPanel(bool clearStack, bool waitingNextPanel);
  // The client battle's current map level.
  virtual void SetCurrentMapLevel(int levelId);
  // Starts the change to the scene through the loading scene.
  virtual void LoadScene(const std::string& sceneName);
  // Returns the object to the object pool at once.
  virtual void StoreToPool(zarn::engine::SceneObject& object);
  // The main camera's camera (the object tagged "MainCamera"), or null.
  [[nodiscard]] virtual zarn::engine::Camera* MainCamera();
  // The battle camera's static view at the anchor's world pose, applied now.
  virtual void SwitchCameraToStatic(zarn::engine::SceneObject& anchor);
  virtual void SetCutSceneCamera(zarn::engine::SceneObject* camera);
  // The built-in template at the path; an empty one (logged) when the path
  // holds no template.
  [[nodiscard]] virtual zarn::engine::Template LoadTemplate(const std::string& path);
};

}  // namespace ZarnAux
