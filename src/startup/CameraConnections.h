#pragma once
// The battle camera in the running client: its view of the battle (the
// coordinator and the client battle answer the camera triggers), the screen
// size the letterbox tells the registry, and the scene flow's camera calls
// (the static view on "camera_cutscenes" after a scene change, the loading
// screen's gyroscope). The battle flow's own camera requests arrive through
// ClientBattleEndServices, which forwards them here.
namespace zarn::engine {
class SceneObject;
class Transform;
struct Vector3;
}  // namespace zarn::engine

namespace ZarnDaemon {

void ConnectCameras();
void DisconnectCameras();

// The battle camera takes the view of the camera trigger on `trigger`,
// following `target` with its rotation frozen. A trigger object without a
// camera trigger, or no controller on the main camera, is an error in the
// log and leaves the camera as it is.
void EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform& target);
// The battle camera follows `target` from where it looks now: the offset
// from its current follow target's position to `targetPosition` is kept, its
// rotation no longer frozen, snapped. A null target keeps the one it has.
void FollowSingleTarget(zarn::engine::Transform* target, const zarn::engine::Vector3& targetPosition);
// The controller's static and following attributes back to their defaults.
void ResetCameraState();

}  // namespace ZarnDaemon
