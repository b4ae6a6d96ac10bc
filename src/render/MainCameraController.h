#pragma once
// The main 3D camera's placement in battles, the main city and story scenes:
// a component on the main camera's object. Callers pick a view type (a fixed
// pose, a fixed pose aiming at a target, or a way of following a target) and
// an update mode (snap or smooth); the controller then moves its own
// transform once per physics step toward the view's target pose. Camera
// trigger volumes and the battle flow hand their settings over through
// OnCameraTriggerEntered. A trigger's end callback runs once the camera comes
// within 0.1 of the trigger's camera position, and the camera then holds
// still until the next switch.
//
// The object survives scene changes. Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "render/CameraTypes.h"

#include <functional>
#include <vector>

namespace ZarnRender {

class MainCameraController : public zarn::engine::Component {
public:
  using Transform = zarn::engine::Transform;
  using Vector3 = zarn::engine::Vector3;
  using Quaternion = zarn::engine::Quaternion;

  // Distance to the trigger's camera position below which the end callback runs.
  static constexpr float kEndCallbackDistance = 0.1f;
  // Follow rate of the range-follow view's follow point.
  static constexpr float kRangeFollowFactor = 0.8f;

  CameraViewType ViewType = CameraViewType::Static;
  CameraSpecialEffectType CamSEType = CameraSpecialEffectType::None;
  CameraUpdateMode UpdateMode = CameraUpdateMode::Immediate;
  Vector3 StaticPosition;
  Quaternion StaticRotation = Quaternion::Identity();
  Vector3 LensPosition;  // added to StaticPosition in the static view (developer tools)
  Vector3 LensRotation;  // Euler degrees added to StaticRotation's in the static view
  TransformRef StaticAimingSingleTarget;
  std::vector<TransformRef> StaticAimingMultiTargets;  // stored only
  TransformRef FollowingSingleTransform;
  std::vector<TransformRef> FollowingMultiTransforms;  // stored only
  float FollowingDistance = -2;  // along the view's forward (negative: behind)
  float FollowingHeight = 1;
  float FollowingXOffset = 0;  // pitch, degrees
  float FollowingPosSmoothFactor = 1.5f;
  float FollowingRotSmoothFactor = 1.5f;
  float FollowingUpdateTimeThreshold = 0.3f;
  float FollowingUpdateTimeCounter = 0;
  float FollowingRotateAround = 0;  // yaw around the target, degrees
  float Damping = 0.5f;             // stored only
  Vector3 Offset;                   // added to the followed position
  zarn::engine::Handle<zarn::engine::SceneObject> CameraFollowTarget;
  TransformRef BattleCenter;  // stored only
  bool FrozenRotation = false;
  bool Spring = false;
  bool ArriveSwitchImmediate = false;
  float RangeValue = 0;
  float SpeedThreshold = 1.2f;
  TransformRef BattleDirection;  // stored only
  float FollowSpeed = 2;

  void SwitchToStatic(const Vector3& position, const Quaternion& rotation, CameraUpdateMode updateMode);
  void SwitchToStaticAimingSingleTarget(const Vector3& position, const Quaternion& rotation, Transform* target,
                                        CameraUpdateMode updateMode);
  void SwitchToStaticAimingMultiTarget(const Vector3& position, const Quaternion& rotation,
                                       const std::vector<TransformRef>& targets, CameraUpdateMode updateMode);
  void SwitchToFollowSingleTarget(Transform* target, float followingDistance, float followingHeight, float xOffset,
                                  float rotateAround, CameraUpdateMode updateMode);
  void SwitchToFollowMultiTargets(Transform* target, float followingDistance, float followingHeight,
                                  float rotationOffset, float rotateAround, CameraUpdateMode updateMode);
  void SwitchToFollowRangeTarget(Transform* target, float followingDistance, float followingHeight, float xOffset,
                                 float rotateAround, CameraUpdateMode updateMode);
  void SwitchToFollowSingleTargetForPlot(Transform* target, float followingDistance, float followingHeight,
                                         float xOffset, float rotateAround, CameraUpdateMode updateMode);
  void SwitchToFollowTeamCenter(Transform* target, float followingDistance, float followingHeight, float xOffset,
                                float rotateAround, CameraUpdateMode updateMode);
  // Stores the callback and the trigger's camera position, then switches by
  // the view type. `trans` may be null only for the follow views.
  void OnCameraTriggerEntered(Transform* trans, CameraViewType vt, const CameraFollowingParameters& fp,
                              Transform* target, CameraUpdateMode um, std::function<void()> endcallback);
  void SetTargetPosition(const Vector3& pos) noexcept { _selfTargetPosition = pos; }
  void SetTargetRotation(const Quaternion& rot) noexcept { _selfTargetRotation = rot; }
  void UpdateCamera(CameraUpdateMode updateMode);
  // One update after actors were teleported.
  void UpdateCameraForTransfer() { UpdateCamera(UpdateMode); }
  void ResetCameraData();
  void ResetTime() noexcept { _timeIncrement = 0; }

  // Observers: the pose being moved toward, and whether the camera moves.
  [[nodiscard]] const Vector3& TargetPosition() const noexcept { return _selfTargetPosition; }
  [[nodiscard]] const Quaternion& TargetRotation() const noexcept { return _selfTargetRotation; }
  [[nodiscard]] bool IsUpdating() const noexcept { return _startUpdateCamera; }
  [[nodiscard]] bool HasEndCallback() const noexcept { return static_cast<bool>(_cameraEndCallBack); }

  // Told of every switch (the view type and mode); for logs and tools.
  static inline std::function<void(const MainCameraController&)> OnSwitched;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;

private:
  void SwitchToFollow(CameraViewType view, Transform* target, float distance, float height, float xOffset,
                      float rotateAround, CameraUpdateMode updateMode, bool runEndCallback);
  void RunEndCallback();
  void Switched();
  void ComputeTargetPose(CameraUpdateMode mode);
  void ComputeFollowSingle(Transform& target, CameraUpdateMode mode);
  void ComputeFollowRange(Transform& target, CameraUpdateMode mode);
  // Views 4 and 6: advances the recompute counter; true when it is due.
  bool RecomputeDue(CameraUpdateMode mode);
  // The follow formula from a base point and a base rotation.
  void FollowPose(const Vector3& base, const Quaternion& rotation, bool position, bool rotationToo);
  // Moves the follow point toward `goal` by `factor` × the step (created when missing).
  Vector3 MoveFollowPoint(const Vector3& goal, float factor);
  Transform& FollowPoint();
  void UpdateCameraTransform(CameraUpdateMode mode);

  bool _startUpdateCamera = false;
  bool _isRunning = false;
  std::function<void()> _cameraEndCallBack;
  TransformRef _currentTarget;
  Quaternion _targetRotation = Quaternion::Identity();
  Vector3 _selfTargetPosition;
  Quaternion _selfTargetRotation = Quaternion::Identity();
  float _frameDeltaTime = 0;
  float _timeIncrement = 0;
};

}  // namespace ZarnRender
