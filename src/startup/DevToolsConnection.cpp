#include "startup/DevToolsConnection.h"

#include "platform/engine/SceneObject.h"

#if ZARN_DEVTOOLS
#include "devtools/DeviceDebug.h"
#endif

namespace ZarnDaemon {

zarn::engine::SceneObject* ConnectDevTools(zarn::engine::SceneObject& parent) {
#if ZARN_DEVTOOLS
  auto& debug = zarn::engine::SceneObject::Create("DeviceDebug", &parent);
  zarn::engine::SceneObject::Create("Button_ShowWindow", &debug);
  debug.AddComponent<DeviceRuntimeDebug::DeviceDebug>();
  return &debug;
#else
  (void)parent;
  return nullptr;
#endif
}

}  // namespace ZarnDaemon
