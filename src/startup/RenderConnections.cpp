#include "startup/RenderConnections.h"

#include "render/PellumarL6RenderMasterControl.h"
#include "startup/Daemon.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace ZarnDaemon {

ZarnRender::PellumarL6RenderMasterControl* MainRenderPipeline() {
  zarn::engine::SceneObject* camera = Daemon::MainCamera.Get();
  return camera ? camera->GetComponent<ZarnRender::PellumarL6RenderMasterControl>() : nullptr;
}

zarn::io::Json DeviceGraphicsPlayerDataServices::ApplyDeviceSpecificGraphicsConfig(
    const std::optional<std::vector<int>>& overrideSettings) {
  auto* pipeline = MainRenderPipeline();
  if (!pipeline) {
    zarn::engine::Log::Warning("no render pipeline on the main camera; the device graphics configuration is not applied");
    return zarn::io::Json::object();
  }
  return pipeline->ApplyDeviceSpecificGraphicsConfig(overrideSettings ? std::span<const int>(*overrideSettings)
                                                                      : std::span<const int>());
}

}  // namespace ZarnDaemon
