#pragma once
// What the device the engine runs on says about itself and its graphics, as
// the runner or a test scripts it (EngineConfig::graphics, or
// GraphicsDevice::Capabilities() before the code asks). The defaults describe
// a capable headless device: every format renders, every colour format
// blends, no framebuffer fetch.
#include "platform/engine/GraphicsDeviceType.h"
#include "platform/engine/RenderTextureFormat.h"

#include <string>

namespace zarn::engine {

struct GraphicsCapabilities {
  std::string deviceName = "headless";
  std::string deviceModel = "headless";
  std::string operatingSystem = "headless";
  std::string graphicsDeviceName = "headless";
  int graphicsDeviceType = static_cast<int>(GraphicsDeviceType::Null);
  int graphicsMemorySize = 1024;  // MB
  // Whether shaders can read the framebuffer's current colour.
  bool framebufferFetch = false;
  RenderTextureFormatSet renderable = RenderTextureFormatSet::All();
  RenderTextureFormatSet blendable = RenderTextureFormatSet::All().Without(RenderTextureFormat::Depth);
};

}  // namespace zarn::engine
