#pragma once
// The developer tools in the running client (developer builds only): the
// on-device debug window's object, with its show button, under the start-up
// object, so that it hears the log from the first scene on, and the camera
// tools' way to the battle camera on the main camera. A release build
// (ZARN_DEVTOOLS off) adds nothing.
namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

// The debug object made under `parent`; null in a release build.
zarn::engine::SceneObject* ConnectDevTools(zarn::engine::SceneObject& parent);

}  // namespace ZarnDaemon
