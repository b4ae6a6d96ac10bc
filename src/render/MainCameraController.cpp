/*
 * Works out a target pose from the current view type and brings the camera to it, at once or by
 * easing. A SwitchTo call stores the view's parameters and usually updates straight away;
 * OnPhysicsStep then repeats the update on each fixed step. ComputeTargetPose fills
 * _selfTargetPosition and _selfTargetRotation, and UpdateCameraTransform applies them while
 * _startUpdateCamera is set. Follow views can measure from a helper object that trails the target.
 * A trigger's end callback runs either at the end of a switch or once the camera is near the
 * trigger's transform.
 */
#include "render/MainCameraController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "render/CameraBattleFacts.h"

#include <cmath>

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Time;

namespace ZarnRender {

ZARN_COMPONENT(MainCameraController);

namespace {

constexpr const char* kFollowTargetName = "CameraFollowTarget";
constexpr const char* kLensChildName = "len";
constexpr float kArrivedRange = 0.1f;
constexpr float kPathHeightTolerance = 0.1f;
// Fifteen 0.02 s steps add up to just below 0.3 in floats; without the slack
// the follow views would recompute every sixteenth step.
constexpr float kCounterSlack = 1e-4f;

}  // namespace

std::string_view ViewTypeName(CameraViewType type) noexcept {
  switch (type) {
    case CameraViewType::None: return "None";
    case CameraViewType::Static: return "Static";
    case CameraViewType::StaticAimingSingleTarget: return "StaticAimingSingleTarget";
    case CameraViewType::StaticAimingMultiTargets: return "StaticAimingMultiTargets";
    case CameraViewType::FollowSingleTarget: return "FollowSingleTarget";
    case CameraViewType::FollowMultiTargets: return "FollowMultiTargets";
    case CameraViewType::FollowRangeTarget: return "FollowRangeTarget";
    case CameraViewType::FollowCameraPathPoint: return "FollowCameraPathPoint";
    case CameraViewType::FollowSingleTargetForPlot: return "FollowSingleTargetForPlot";
    case CameraViewType::FollowTeamCenterTarget: return "FollowTeamCenterTarget";
  }
  // Reached only by a value outside the cases above, such as a bad cast from a number.
  return "Unknown";
}

std::string_view UpdateModeName(CameraUpdateMode mode) noexcept {
  switch (mode) {
    case CameraUpdateMode::None: return "None";
    case CameraUpdateMode::Immediate: return "Immediate";
    case CameraUpdateMode::Interpolated: return "Interpolated";
  }
  return "Unknown";
}

void MainCameraController::OnCreated() { ResetCameraData(); }

void MainCameraController::OnActivated() {
  if (!Object().GetTransform().Parent()) SceneObject::DontDestroyOnLoad(Object());
}

// Until this is set, UpdateCamera writes the target pose directly whatever the mode, so a switch
// made before the first frame is not eased.
void MainCameraController::OnFirstFrame() { _isRunning = true; }

// Does not touch FrozenRotation, ArriveSwitchImmediate, RangeValue, _startUpdateCamera or a
// waiting end callback; those carry over a reset.
void MainCameraController::ResetCameraData() {
  ViewType = CameraViewType::Static;
  UpdateMode = CameraUpdateMode::Immediate;
  StaticPosition = {};
  StaticRotation = Quaternion::Identity();
  FollowingSingleTransform = {};
  FollowingMultiTransforms.clear();
  // Negative because FollowPose moves along the forward axis by this distance: -2 puts the camera
  // 2 units behind.
  FollowingDistance = -2;
  FollowingHeight = 1;
  FollowingXOffset = 0;
  FollowingPosSmoothFactor = 1.5f;
  FollowingRotSmoothFactor = 1.5f;
  FollowingUpdateTimeThreshold = 0.3f;
  FollowingUpdateTimeCounter = 0;
  Offset = {};
  Spring = false;
  _selfTargetPosition = {};
  _selfTargetRotation = Quaternion::Identity();
  _timeIncrement = 0;
}

// --- switches

void MainCameraController::Switched() {
  // Called after the new settings are stored but before the pose is updated, so a listener sees
  // the new view with the camera still in its old place.
  Log::Message("battle camera: view {}, {}", ViewTypeName(ViewType), UpdateModeName(UpdateMode));
  if (OnSwitched) OnSwitched(*this);
}

void MainCameraController::SwitchToStatic(const Vector3& position, const Quaternion& rotation,
                                          CameraUpdateMode updateMode) {
  UpdateMode = updateMode;
  StaticPosition = position;
  StaticRotation = rotation;
  ViewType = CameraViewType::Static;
  _startUpdateCamera = true;
  Switched();
  // Once running, an interpolated switch takes its first easing step here, scaled by the
  // _frameDeltaTime that the last physics step left.
  UpdateCamera(updateMode);
}

void MainCameraController::SwitchToStaticAimingSingleTarget(const Vector3& position, const Quaternion& rotation,
                                                            Transform* target, CameraUpdateMode updateMode) {
  StaticAimingSingleTarget = target;
  UpdateMode = updateMode;
  StaticPosition = position;
  StaticRotation = rotation;
  ViewType = CameraViewType::StaticAimingSingleTarget;
  _startUpdateCamera = true;
  Switched();
  UpdateCamera(updateMode);
}

void MainCameraController::SwitchToStaticAimingMultiTarget(const Vector3& position, const Quaternion& rotation,
                                                           const std::vector<TransformRef>& targets,
                                                           CameraUpdateMode updateMode) {
  UpdateMode = updateMode;
  StaticPosition = position;
  StaticRotation = rotation;
  ViewType = CameraViewType::StaticAimingMultiTargets;
  StaticAimingMultiTargets = targets;
  Switched();
  // This view does not need _startUpdateCamera, because ComputeTargetPose writes its pose to the
  // transform itself. In the other modes the next physics step does so.
  if (updateMode == CameraUpdateMode::Immediate) UpdateCamera(CameraUpdateMode::Immediate);
}

// The shared path of the follow switches. The single and range views pass true for runEndCallback
// and finish their trigger at once; for the others the callback waits until OnPhysicsStep finds
// the camera near _currentTarget.
void MainCameraController::SwitchToFollow(CameraViewType view, Transform* target, float distance, float height,
                                          float xOffset, float rotateAround, CameraUpdateMode updateMode,
                                          bool runEndCallback) {
  UpdateMode = updateMode;
  ViewType = view;
  FollowingSingleTransform = target;
  // Sampled once per switch, so poses built from _targetRotation do not swing when the target
  // turns later. A null target keeps the rotation of the switch before.
  if (target) _targetRotation = target->Rotation();
  FollowingDistance = distance;
  FollowingHeight = height;
  FollowingXOffset = xOffset;
  FollowingRotateAround = rotateAround;
  _startUpdateCamera = true;
  Switched();
  UpdateCamera(UpdateMode);
  if (runEndCallback) RunEndCallback();
}

void MainCameraController::SwitchToFollowSingleTarget(Transform* target, float followingDistance,
                                                      float followingHeight, float xOffset, float rotateAround,
                                                      CameraUpdateMode updateMode) {
  SwitchToFollow(CameraViewType::FollowSingleTarget, target, followingDistance, followingHeight, xOffset,
                 rotateAround, updateMode, true);
}

void MainCameraController::SwitchToFollowMultiTargets(Transform* target, float followingDistance,
                                                      float followingHeight, float rotationOffset,
                                                      float rotateAround, CameraUpdateMode updateMode) {
  SwitchToFollow(CameraViewType::FollowMultiTargets, target, followingDistance, followingHeight, rotationOffset,
                 rotateAround, updateMode, false);
}

void MainCameraController::SwitchToFollowRangeTarget(Transform* target, float followingDistance,
                                                     float followingHeight, float xOffset, float rotateAround,
                                                     CameraUpdateMode updateMode) {
  // Despite the name, true lets the running range view update its target rotation, since it is
  // passed to FollowPose as rotationToo. It stays set afterwards, and a later single follow reads
  // it too.
  FrozenRotation = true;
  SwitchToFollow(CameraViewType::FollowRangeTarget, target, followingDistance, followingHeight, xOffset,
                 rotateAround, updateMode, true);
}

void MainCameraController::SwitchToFollowSingleTargetForPlot(Transform* target, float followingDistance,
                                                             float followingHeight, float xOffset,
                                                             float rotateAround, CameraUpdateMode updateMode) {
  SwitchToFollow(CameraViewType::FollowSingleTargetForPlot, target, followingDistance, followingHeight, xOffset,
                 rotateAround, updateMode, false);
}

void MainCameraController::SwitchToFollowTeamCenter(Transform* target, float followingDistance,
                                                    float followingHeight, float xOffset, float rotateAround,
                                                    CameraUpdateMode updateMode) {
  SwitchToFollow(CameraViewType::FollowTeamCenterTarget, target, followingDistance, followingHeight, xOffset,
                 rotateAround, updateMode, false);
}

void MainCameraController::RunEndCallback() {
  if (!_cameraEndCallBack) return;
  // Moved out and cleared before the call, so it runs once and the callback may start a new
  // trigger whose own callback is not wiped on return.
  auto callback = std::move(_cameraEndCallBack);
  _cameraEndCallBack = nullptr;
  callback();
}

void MainCameraController::OnCameraTriggerEntered(Transform* trans, CameraViewType vt,
                                                  const CameraFollowingParameters& fp, Transform* target,
                                                  CameraUpdateMode um, std::function<void()> endcallback) {
  // Stored before any switch because the single and range switches run it themselves. A callback
  // still waiting from an earlier trigger is replaced and does not run.
  _cameraEndCallBack = std::move(endcallback);
  _currentTarget = trans;
  switch (vt) {
    case CameraViewType::Static:
    case CameraViewType::StaticAimingSingleTarget: {
      Transform* len = trans ? trans->Find(kLensChildName) : nullptr;
      if (!len) {
        Log::Error("battle camera: the trigger's camera position {} has no child \"{}\"; the view stays {}",
                   trans ? "\"" + trans->Object().Name() + "\"" : std::string("(none)"), kLensChildName,
                   ViewTypeName(ViewType));
        return;
      }
      // Read before the parent is turned, as that would turn the child with it.
      const Vector3 lensAngles = len->EulerAngles();
      // Pitch and roll come from the child, yaw stays the parent's: child (20, 50, 0) and parent
      // (0, 90, 0) give (20, 90, 0).
      trans->SetEulerAngles({lensAngles.x, trans->EulerAngles().y, lensAngles.z});
      if (vt == CameraViewType::Static) {
        // Turning the parent also turned the child; realigning it lets the next use of this
        // trigger read the same pitch and roll again.
        len->SetEulerAngles(trans->EulerAngles());
        SwitchToStatic(trans->Position(), trans->Rotation(), um);
      } else {
        SwitchToStaticAimingSingleTarget(trans->Position(), trans->Rotation(), target, um);
      }
      return;
    }
    case CameraViewType::FollowSingleTarget:
      // In all follow cases _rotationUpAndDwon ends up as the pitch FollowingXOffset, and
      // _rotationLeftAndRight as the yaw FollowingRotateAround.
      SwitchToFollowSingleTarget(target, fp._distance, fp._height, fp._rotationUpAndDwon, fp._rotationLeftAndRight, um);
      return;
    case CameraViewType::FollowMultiTargets:
      SwitchToFollowMultiTargets(target, fp._distance, fp._height, fp._rotationUpAndDwon, fp._rotationLeftAndRight, um);
      return;
    case CameraViewType::FollowRangeTarget:
      SwitchToFollowRangeTarget(target, fp._distance, fp._height, fp._rotationUpAndDwon, fp._rotationLeftAndRight, um);
      return;
    case CameraViewType::FollowSingleTargetForPlot:
      SwitchToFollowSingleTargetForPlot(target, fp._distance, fp._height, fp._rotationUpAndDwon,
                                        fp._rotationLeftAndRight, um);
      return;
    case CameraViewType::FollowTeamCenterTarget:
      SwitchToFollowTeamCenter(target, fp._distance, fp._height, fp._rotationUpAndDwon, fp._rotationLeftAndRight, um);
      return;
    // No switch happens for these, yet the callback and _currentTarget are already stored, so the
    // distance check in OnPhysicsStep still applies.
    case CameraViewType::None:
    case CameraViewType::StaticAimingMultiTargets:
    case CameraViewType::FollowCameraPathPoint:
      return;
  }
}

// --- per step

void MainCameraController::OnPhysicsStep() {
  // Set before the update, which scales its easing by it.
  _frameDeltaTime = Time::FixedDeltaTime();
  UpdateCamera(UpdateMode);
  if (!_cameraEndCallBack) return;
  const Transform* target = _currentTarget.Get();
  if (target && Vector3::Distance(GetTransform().Position(), target->Position()) < kEndCallbackDistance) {
    // Cleared before the callback, so that a switch made inside it can set the flag again.
    // Otherwise UpdateCameraTransform rests until the next switch, while ComputeTargetPose goes on
    // and may still write the transform for static views.
    _startUpdateCamera = false;
    RunEndCallback();
  }
}

void MainCameraController::UpdateCamera(CameraUpdateMode mode) {
  ComputeTargetPose(mode);
  if (!_isRunning) {
    GetTransform().SetPositionAndRotation(_selfTargetPosition, _selfTargetRotation);
  } else if (_startUpdateCamera) {
    UpdateCameraTransform(mode);
  }
}

// Fills the target pose and, for some static views, writes the transform as well. A follow view
// whose target is gone leaves the stored pose alone, so the camera finishes its move to the last
// one.
void MainCameraController::ComputeTargetPose(CameraUpdateMode mode) {
  Transform& self = GetTransform();
  const bool immediate = mode == CameraUpdateMode::Immediate;
  switch (ViewType) {
    case CameraViewType::Static:
      // The lens offset is added along world axes, not turned by StaticRotation, and the lens
      // angles are added per axis: a pitch of 10 with a lens pitch of 5 gives 15.
      _selfTargetPosition = StaticPosition + LensPosition;
      _selfTargetRotation = Quaternion::Euler(StaticRotation.EulerAngles() + LensRotation);
      if (immediate) self.SetPositionAndRotation(_selfTargetPosition, _selfTargetRotation);
      return;
    case CameraViewType::StaticAimingSingleTarget:
      if (immediate) self.SetPositionAndRotation(StaticPosition, StaticRotation);
      _selfTargetPosition = StaticPosition;
      _selfTargetRotation = StaticRotation;
      if (const Transform* aim = StaticAimingSingleTarget.Get()) {
        const Vector3 toward = aim->Position() - StaticPosition;
        // A target exactly at the camera's position gives no direction to look in, so
        // StaticRotation is kept.
        if (toward.SqrMagnitude() > 0) _selfTargetRotation = Quaternion::LookRotation(toward);
        // Written straight to the transform, so the aim follows the target at once even while the
        // position is still easing.
        self.SetRotation(_selfTargetRotation);
      }
      return;
    case CameraViewType::StaticAimingMultiTargets:
      self.SetPositionAndRotation(StaticPosition, StaticRotation);
      _selfTargetPosition = StaticPosition;
      _selfTargetRotation = StaticRotation;
      return;
    case CameraViewType::FollowSingleTarget:
      if (Transform* target = FollowingSingleTransform.Get()) ComputeFollowSingle(*target, mode);
      return;
    case CameraViewType::FollowMultiTargets:
    case CameraViewType::FollowSingleTargetForPlot:
      if (const Transform* target = FollowingSingleTransform.Get()) {
        Transform& point = FollowPoint();
        // The helper is put exactly on the target, without a lag of its own; any smoothing comes
        // from UpdateCameraTransform.
        point.SetPosition(target->Position() + Offset);
        FollowPose(point.Position(), _targetRotation, true, true);
      }
      return;
    case CameraViewType::FollowTeamCenterTarget:
      // The target only has to exist here: the position comes from the team's centre, the rotation
      // from the target as sampled at the switch.
      if (FollowingSingleTransform) {
        Transform& point = FollowPoint();
        point.SetPosition(CameraBattleFacts::Get().PlayerTeamCenterPosition() + Offset);
        FollowPose(point.Position(), _targetRotation, true, true);
      }
      return;
    case CameraViewType::FollowRangeTarget:
      if (Transform* target = FollowingSingleTransform.Get()) ComputeFollowRange(*target, mode);
      return;
    case CameraViewType::None:
    case CameraViewType::FollowCameraPathPoint:
      return;
  }
}

bool MainCameraController::RecomputeDue(CameraUpdateMode mode) {
  FollowingUpdateTimeCounter += Time::FixedDeltaTime();
  // Makes every immediate call due. Otherwise, with 0.02 s steps and a threshold of 0.3, the
  // fifteenth call is due and the count starts again from 0.
  if (mode == CameraUpdateMode::Immediate) FollowingUpdateTimeCounter = FollowingUpdateTimeThreshold;
  if (FollowingUpdateTimeCounter + kCounterSlack < FollowingUpdateTimeThreshold) return false;
  FollowingUpdateTimeCounter = 0;
  return true;
}

void MainCameraController::ComputeFollowSingle(Transform& target, CameraUpdateMode mode) {
  if (RecomputeDue(mode)) {
    if (!_isRunning || Spring) {
      // Uses the target's live rotation and leaves Offset out, unlike the branch below.
      FollowPose(target.Position(), target.Rotation(), true, true);
    } else {
      // The helper moves one share of its gap per due call, not per physics step, so a longer
      // threshold also makes it trail further behind.
      FollowPose(MoveFollowPoint(target.Position() + Offset, FollowSpeed * Time::FixedDeltaTime()), _targetRotation,
                 true, FrozenRotation);
    }
  }
  // A one-time handover from easing to immediate following, once the camera is close enough to its
  // target pose. The mode was passed by value, so this step still eases and the next physics step
  // is the first immediate one.
  if (ArriveSwitchImmediate && Vector3::Distance(GetTransform().Position(), _selfTargetPosition) < RangeValue) {
    FollowPose(MoveFollowPoint(target.Position() + Offset, FollowSpeed * Time::FixedDeltaTime()), _targetRotation,
               true, false);
    ArriveSwitchImmediate = false;
    RangeValue = kArrivedRange;
    UpdateMode = CameraUpdateMode::Immediate;
  }
}

void MainCameraController::ComputeFollowRange(Transform& target, CameraUpdateMode mode) {
  if (!RecomputeDue(mode)) return;
  if (!_isRunning) {
    FollowPose(target.Position(), target.Rotation(), true, true);
  } else {
    // Unlike the single follow, this ignores Offset and moves by a fixed share that is not scaled
    // by time.
    FollowPose(MoveFollowPoint(target.Position(), kRangeFollowFactor), _targetRotation, true, FrozenRotation);
  }
}

void MainCameraController::FollowPose(const Vector3& base, const Quaternion& rotation, bool position,
                                      bool rotationToo) {
  if (position) {
    const Quaternion yaw = rotation * Quaternion::Euler(0, FollowingRotateAround, 0);
    // With no turn, distance -2 and height 1, the camera goes 2 units behind the base and 1 above
    // it. The height is added along the world's vertical axis, even for a tilted target, and
    // FollowingXOffset changes only the rotation.
    _selfTargetPosition = base + (yaw * Vector3::Forward()) * FollowingDistance + Vector3{0, FollowingHeight, 0};
  }
  if (rotationToo) _selfTargetRotation = rotation * Quaternion::Euler(FollowingXOffset, FollowingRotateAround, 0);
}

zarn::engine::Transform& MainCameraController::FollowPoint() {
  SceneObject* point = CameraFollowTarget.Get();
  // Made on first use, and again if the handle no longer finds the object, so callers can rely on
  // the returned reference.
  if (!point) {
    point = &SceneObject::Create(kFollowTargetName);
    CameraFollowTarget = point;
  }
  return point->GetTransform();
}

zarn::engine::Vector3 MainCameraController::MoveFollowPoint(const Vector3& goal, float factor) {
  Transform& point = FollowPoint();
  // From 0 toward a goal at 10, a factor of 0.1 gives 1, then 1.9: the point slows as it gets
  // near.
  point.SetPosition(Vector3::Lerp(point.Position(), goal, factor));
  return point.Position();
}

void MainCameraController::UpdateCameraTransform(CameraUpdateMode mode) {
  Transform& self = GetTransform();
  // Mode None is applied at once too; only Interpolated eases.
  if (mode != CameraUpdateMode::Interpolated) {
    self.SetPositionAndRotation(_selfTargetPosition, _selfTargetRotation);
    return;
  }
  Vector3 goal = _selfTargetPosition;
  if (ViewType == CameraViewType::FollowCameraPathPoint) {
    // The approach speed grows with the time since ResetTime.
    _timeIncrement += Time::FixedDeltaTime();
    const Vector3 from = self.Position();
    const float remaining = Vector3::Distance(goal, from);
    // Guards the division below when the camera is already at the goal.
    if (remaining > 0) {
      // A point on the straight line to the goal: after 0.5 s at a SpeedThreshold of 4 it lies 2
      // units ahead.
      Vector3 candidate = from + (goal - from) * (_timeIncrement * SpeedThreshold / remaining);
      // Small height changes are dropped, which keeps the camera level on nearly flat stretches.
      if (std::fabs(candidate.y - from.y) <= kPathHeightTolerance) candidate.y = from.y;
      // A point beyond the goal is refused, leaving the goal itself as the aim.
      if (Vector3::Distance(candidate, from) <= remaining) goal = candidate;
    }
  }
  // A 0.02 s step with the factor 1.5 closes 3 % of the gap, so the camera nears its goal
  // gradually; arrival is therefore tested by distance, not equality.
  self.SetPosition(Vector3::Lerp(self.Position(), goal, _frameDeltaTime * FollowingPosSmoothFactor));
  self.SetRotation(Quaternion::Slerp(self.Rotation(), _selfTargetRotation, _frameDeltaTime * FollowingRotSmoothFactor));
}

}  // namespace ZarnRender
