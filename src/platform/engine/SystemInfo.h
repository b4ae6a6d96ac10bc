#pragma once
// What the device says about itself (the current engine's GraphicsCapabilities
// and the application's memory); without a running engine, the defaults.
#include "platform/engine/RenderTextureFormat.h"

#include <string>

namespace zarn::engine {

class SystemInfo {
public:
  [[nodiscard]] static bool SupportsRenderTextureFormat(RenderTextureFormat format);
  [[nodiscard]] static bool SupportsBlendingOnRenderTextureFormat(RenderTextureFormat format);
  [[nodiscard]] static bool SupportsFramebufferFetch();
  [[nodiscard]] static std::string GraphicsDeviceName();
  // The engine's number of the graphics interface in use (GraphicsDeviceType.h).
  [[nodiscard]] static int GraphicsDeviceType();
  [[nodiscard]] static int GraphicsMemorySize();  // MB
  [[nodiscard]] static int SystemMemorySize();    // MB
  [[nodiscard]] static std::string DeviceName();
  [[nodiscard]] static std::string DeviceModel();
  [[nodiscard]] static std::string OperatingSystem();
};

}  // namespace zarn::engine
