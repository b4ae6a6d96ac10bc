/*
 * In a build with ZARN_DEVTOOLS, makes the debug object and its button child under the given
 * parent, then installs callbacks through which the camera tools read and write the main camera
 * controller. The callbacks look the controller up in the registry when they run, so they follow a
 * controller that is registered later and the setters do nothing while there is none. Other builds
 * just return null.
 */
#include "startup/DevToolsConnection.h"

#include "platform/engine/SceneObject.h"

#if ZARN_DEVTOOLS
#include "devtools/BattleCameraLens.h"
#include "devtools/DeviceDebug.h"
#include "render/MainCameraController.h"
#include "startup/Daemon.h"
#endif

namespace ZarnDaemon {

zarn::engine::SceneObject* ConnectDevTools(zarn::engine::SceneObject& parent) {
#if ZARN_DEVTOOLS
  auto& debug = zarn::engine::SceneObject::Create("DeviceDebug", &parent);
  zarn::engine::SceneObject::Create("Button_ShowWindow", &debug);
  debug.AddComponent<DeviceRuntimeDebug::DeviceDebug>();
  // The camera tools steer the battle camera on the main camera.
  ZarnAux::BattleCameraLens lens;
  // Gives -1 while no main camera controller is registered, otherwise the number of its ViewType.
  lens.viewType = [] {
    auto* camera = Daemon::MainCameraController.Get();
    return camera ? static_cast<int>(camera->ViewType) : -1;
  };
  lens.setLensPosition = [](const zarn::engine::Vector3& v) {
    if (auto* camera = Daemon::MainCameraController.Get()) camera->LensPosition = v;
  };
  lens.setLensRotation = [](const zarn::engine::Vector3& v) {
    if (auto* camera = Daemon::MainCameraController.Get()) camera->LensRotation = v;
  };
  lens.setFollowingXOffset = [](float x) {
    if (auto* camera = Daemon::MainCameraController.Get()) camera->FollowingXOffset = x;
  };
  lens.setStaticRotation = [](const zarn::engine::Quaternion& q) {
    if (auto* camera = Daemon::MainCameraController.Get()) camera->StaticRotation = q;
  };
  ZarnAux::BattleCameraLens::Install(std::move(lens));
  return &debug;
#else
  (void)parent;
  return nullptr;
#endif
}

}  // namespace ZarnDaemon
