#pragma once
// Rendering as the start-up steps connect it: the render facade on the main
// camera (Daemon::RenderMasterControlAgent), through which the scene flow, the
// player data store's device graphics configuration, the stories and the
// start-up object's safe mode reach the pipeline; the character material
// presets' loading and unloading; the particle scaler behind the shared
// helpers; and the battle team's centre for the scene render parameters.
#include "net/connection/ConnectionPlayerDataServices.h"

namespace zarn::engine {
class SceneObject;
}
namespace ZarnRender {
class PellumarL6RenderMasterControl;
class PellumarRenderMasterControlAgent;
}  // namespace ZarnRender

namespace ZarnDaemon {

// The pipeline on Daemon::MainCamera, or null.
[[nodiscard]] ZarnRender::PellumarL6RenderMasterControl* MainRenderPipeline();
// The facade on Daemon::MainCamera (added next to the pipeline when the scene
// carries none), or null without a pipeline.
[[nodiscard]] ZarnRender::PellumarRenderMasterControlAgent* MainRenderFacade();

// Finds the facade (Daemon::RenderMasterControlAgent) and connects the
// presets' unloading and the scene render parameters' battle team centre (the
// scene flow's render seam, with the camera's, is ConnectCameras').
void ConnectRender();
void DisconnectRender();

// The object's particle scaler (added when missing) takes the scale.
void SetParticleScaleOf(zarn::engine::SceneObject& object, float scale);

class DeviceGraphicsPlayerDataServices : public ZarnGamePlay::ConnectionPlayerDataServices {
public:
  // The facade configures the pipeline for the device; without one (a
  // warning) the document is empty.
  zarn::io::Json ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& overrideSettings) override;
};

}  // namespace ZarnDaemon
