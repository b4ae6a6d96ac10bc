#pragma once
// The render pipeline as the start-up steps reach it: the component on the
// main camera, and the player data store's services with the device graphics
// configuration, which apply the server's override through that pipeline.
// The render facade takes both over once it is on the main camera.
#include "net/connection/ConnectionPlayerDataServices.h"

namespace ZarnRender {
class PellumarL6RenderMasterControl;
}

namespace ZarnDaemon {

// The pipeline on Daemon::MainCamera, or null.
[[nodiscard]] ZarnRender::PellumarL6RenderMasterControl* MainRenderPipeline();

class DeviceGraphicsPlayerDataServices : public ZarnGamePlay::ConnectionPlayerDataServices {
public:
  // The main camera's pipeline configures itself for the device; without one
  // (a warning) the document is empty.
  zarn::io::Json ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& overrideSettings) override;
};

}  // namespace ZarnDaemon
