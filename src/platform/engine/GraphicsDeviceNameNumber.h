#pragma once
// The number a device's name table gave a name that never changes for its
// holder (a material's own name, a keyword a pipeline keeps), kept by that
// holder: asked again of the same device, the number is known without
// reading the text. It holds the identity of the device that gave it, so a
// device made later (also one at the same address) is never taken for it.
#include <memory>

namespace zarn::engine {

struct GraphicsDeviceNameNumber {
  std::shared_ptr<const void> device;
  int id = -1;
};

}  // namespace zarn::engine
