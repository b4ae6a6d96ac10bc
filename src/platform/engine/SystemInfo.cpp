/*
 * Answers device queries from one capabilities record, that of the current GraphicsDevice or a
 * default one when there is none. System memory is the exception: it comes from Application and
 * does not depend on a device. Nothing is cached here, so the answers follow whichever device is
 * current at the call.
 */
#include "platform/engine/SystemInfo.h"

#include "platform/engine/Application.h"
#include "platform/engine/GraphicsDevice.h"

namespace zarn::engine {
namespace {

// The default record is a static local, so the returned reference outlives the call when no device
// exists.
const GraphicsCapabilities& Capabilities() {
  static const GraphicsCapabilities defaults;
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->Capabilities() : defaults;
}

}  // namespace

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format) { return Capabilities().renderable.Has(format); }

bool SystemInfo::SupportsBlendingOnRenderTextureFormat(RenderTextureFormat format) {
  return Capabilities().blendable.Has(format);
}

bool SystemInfo::SupportsFramebufferFetch() { return Capabilities().framebufferFetch; }
std::string SystemInfo::GraphicsDeviceName() { return Capabilities().graphicsDeviceName; }
int SystemInfo::GraphicsDeviceType() { return Capabilities().graphicsDeviceType; }
int SystemInfo::GraphicsMemorySize() { return Capabilities().graphicsMemorySize; }
int SystemInfo::SystemMemorySize() { return Application::SystemMemoryMB(); }
std::string SystemInfo::DeviceName() { return Capabilities().deviceName; }
std::string SystemInfo::DeviceModel() { return Capabilities().deviceModel; }
std::string SystemInfo::OperatingSystem() { return Capabilities().operatingSystem; }

}  // namespace zarn::engine
