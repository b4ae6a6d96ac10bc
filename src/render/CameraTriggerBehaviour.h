#pragma once
// A level-placed camera trigger: a box volume whose settings the battle
// camera takes when the right object walks in. In a plot battle it switches
// to the plot avatar's follow view when that avatar enters; in a PVE battle
// it fires once per attempt (until "play_again") when an object of its target
// tag enters while the client battle patrols, following the first living hero,
// or runs its boss-introduction settings when the level introduces its boss
// (then its own settings, snapped, at "boss_introduce_end"). A range-follow
// trigger then keeps its target inside the box of its moving range, drawn
// toward the battle's team centre. The battle flow and the plot apply a
// trigger's settings directly (ApplyTo).
//
// Scene fields: "CameraPosition", "Target", "TriggerObject", "CameraRange",
// "TargetMovingRange" (object paths), "ViewType", "UpdateMode", "BIUpdateMode"
// (numbers), "Following", "BIFollowing" ({"distance", "height",
// "rotationUpAndDown", "rotationLeftAndRight"}), "FollowingPosSmoothFactor",
// "FollowingRotSmoothFactor", "BIFollowingPosSmoothFactor",
// "BIFollowingRotSmoothFactor", "TargetTag" (0 Player, 1 Enemy, 2 Boss),
// "TargetMovingRangeSize" ([width, depth]), "Damping", "ActorId",
// "ArriveSwitchImmediate", "RangeValue", "PreviewBIMode", "NeedBossIntroduce".
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Vector2.h"
#include "render/CameraTypes.h"
#include "shell/EventHandler.h"

#include <string>
#include <utility>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace ZarnRender {
class MainCameraController;
}

namespace ZarnAux {

class CameraTriggerBehaviour : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  using Transform = zarn::engine::Transform;
  using SceneObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;

  ZarnRender::TransformRef CameraPosition;  // the camera pose, with a child "len"
  ZarnRender::CameraViewType ViewType = ZarnRender::CameraViewType::None;
  ZarnRender::CameraUpdateMode UpdateMode = ZarnRender::CameraUpdateMode::None;
  ZarnRender::CameraFollowingParameters Following;
  SceneObjectRef CameraRange;  // stored only
  ZarnRender::TransformRef Target;
  SceneObjectRef TriggerObject;
  float FollowingPosSmoothFactor = 1;
  float FollowingRotSmoothFactor = 1;
  TargetTags TargetTag = TargetTags::Player;
  SceneObjectRef TargetMovingRange;
  zarn::engine::Vector2 TargetMovingRangeSize{6, 3};
  float Damping = 1;
  int ActorId = 0;
  bool ArriveSwitchImmediate = false;
  float RangeValue = 0.1f;
  bool PreviewBIMode = false;  // stored only
  bool NeedBossIntroduce = false;
  ZarnRender::CameraUpdateMode BIUpdateMode = ZarnRender::CameraUpdateMode::None;
  ZarnRender::CameraFollowingParameters BIFollowing;
  float BIFollowingPosSmoothFactor = 1;
  float BIFollowingRotSmoothFactor = 1;

  // The plot switches the previous trigger's range follow off.
  void SetFollowRange(bool flag) noexcept { _flag = flag; }
  [[nodiscard]] bool IsFollowingRange() const noexcept { return _flag; }
  [[nodiscard]] bool IsCameraTriggered() const noexcept { return _isCameraTriggered; }

  // The battle flow's and the plot's use: the controller gets a follow point
  // (created as "CameraFollowTarget" when missing) placed on `target`, its
  // rotation frozen, and this trigger's view of `target` (no end callback).
  void ApplyTo(ZarnRender::MainCameraController& controller, Transform* target) const;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;

private:
  void PlotMode(zarn::engine::SceneObject& entering);
  void BattleMode(zarn::engine::SceneObject& entering);
  void BeginCameraControl();
  void BossIntroduceJob();
  void CameraJob(ZarnRender::CameraUpdateMode mode);
  void FollowRange();
  void SetColliderEnabled(bool enabled);
  void OnBossIntroduceEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  zarn::engine::Handle<zarn::engine::ContactVolume> _collider;
  zarn::engine::Handle<ZarnRender::MainCameraController> _ctm;
  zarn::engine::Vector3 _targetPosition;
  zarn::engine::Vector3 _initialTargetPosition;
  bool _flag = false;
  bool _force = false;  // stored only
  bool _isCameraTriggered = false;
  std::vector<std::pair<std::string_view, ZarnNotification::EventHandler>> subscriptions_;
  // Paths read from the scene, resolved when created.
  std::string cameraPositionPath_, targetPath_, triggerObjectPath_, cameraRangePath_, movingRangePath_;
};

}  // namespace ZarnAux
