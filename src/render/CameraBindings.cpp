/*
 * Exposes the main camera controller and its enums to Lua. Scripts deal in scene objects and Euler
 * angles, while the controller works with transforms and quaternions, so small adapters convert at
 * the boundary in both directions. Members whose types need no conversion are bound directly by
 * pointer.
 */
#include "render/CameraBindings.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"
#include "render/MainCameraController.h"

namespace ZarnRender {

namespace {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Transform;
using zarn::engine::Vector3;
using M = MainCameraController;

// Null passes through as null, so a script can clear a target by handing over nil where the
// binding turns nil into a null object.
Transform* TransformOf(SceneObject* object) { return object ? &object->GetTransform() : nullptr; }
// The reference is resolved once and tested before use, so an empty one reads as a null object and
// is not dereferenced.
SceneObject* ObjectOf(const TransformRef& ref) {
  Transform* transform = ref.Get();
  return transform ? &transform->Object() : nullptr;
}

// A transform field as its scene object.
template <TransformRef M::*Field> auto ObjectGetter() {
  // The member pointer is a template argument, so the lambda captures nothing and each field gets
  // a getter of its own.
  return [](const M& c) { return ObjectOf(c.*Field); };
}
// Counterpart of ObjectGetter: stores the object's transform, and a null object leaves the field
// with a null transform.
template <TransformRef M::*Field> auto ObjectSetter() {
  return [](M& c, SceneObject* object) { c.*Field = TransformOf(object); };
}

// The follow switches take the target as a scene object.
template <void (M::*Switch)(Transform*, float, float, float, float, CameraUpdateMode)> auto FollowSwitch() {
  return [](M& c, SceneObject* target, float distance, float height, float pitch, float yaw, CameraUpdateMode mode) {
    (c.*Switch)(TransformOf(target), distance, height, pitch, yaw, mode);
  };
}

}  // namespace

// The enums are registered before the class whose properties and methods use them. The names given
// here are what scripts see, so renaming one breaks the scripts that use it.
void RegisterCameraBindings(lua_State* L) {
  constexpr const char* ns = "ZarnRender";
  // The numbers are written out by hand and not taken from the C++ enumerators, so a change to
  // CameraViewType has to be repeated here. The same holds for the two enums below.
  zarn::script::Enum(L, ns, "CameraViewType",
                     {{"None", 0}, {"Static", 1}, {"StaticAimingSingleTarget", 2}, {"StaticAimingMultiTargets", 3},
                      {"FollowSingleTarget", 4}, {"FollowMultiTargets", 5}, {"FollowRangeTarget", 6},
                      {"FollowCameraPathPoint", 7}, {"FollowSingleTargetForPlot", 8}, {"FollowTeamCenterTarget", 9}});
  zarn::script::Enum(L, ns, "CameraUpdateMode", {{"None", 0}, {"Immediate", 1}, {"Interpolated", 2}});
  zarn::script::Enum(L, ns, "CameraSpecialEffectType", {{"None", 0}, {"Shake", 1}, {"Floating", 2}});

  // StaticRotation is converted on both read and write, so a script may read back other angles
  // than it set, for the same orientation: a yaw of 370 degrees and one of 10 give the same
  // rotation. The enabled property goes through Enabled and SetEnabled, not a bare field.
  zarn::script::Class<M>(L, ns, "MainCameraController")
      .Property("ViewType", &M::ViewType)
      .Property("CamSEType", &M::CamSEType)
      .Property("UpdateMode", &M::UpdateMode)
      .Property("StaticPosition", &M::StaticPosition)
      .Property(
          "StaticRotation", [](const M& c) { return c.StaticRotation.EulerAngles(); },
          [](M& c, const Vector3& euler) { c.StaticRotation = Quaternion::Euler(euler); })
      .Property("LensPosition", &M::LensPosition)
      .Property("LensRotation", &M::LensRotation)
      .Property("StaticAimingSingleTarget", ObjectGetter<&M::StaticAimingSingleTarget>(),
                ObjectSetter<&M::StaticAimingSingleTarget>())
      .Property("FollowingSingleTransform", ObjectGetter<&M::FollowingSingleTransform>(),
                ObjectSetter<&M::FollowingSingleTransform>())
      .Property("FollowingDistance", &M::FollowingDistance)
      .Property("FollowingHeight", &M::FollowingHeight)
      .Property("FollowingXOffset", &M::FollowingXOffset)
      .Property("FollowingPosSmoothFactor", &M::FollowingPosSmoothFactor)
      .Property("FollowingRotSmoothFactor", &M::FollowingRotSmoothFactor)
      .Property("FollowingUpdateTimeThreshold", &M::FollowingUpdateTimeThreshold)
      .Property("FollowingUpdateTimeCounter", &M::FollowingUpdateTimeCounter)
      .Property("FollowingRotateAround", &M::FollowingRotateAround)
      .Property("Damping", &M::Damping)
      .Property("Offset", &M::Offset)
      .Property("CameraFollowTarget", &M::CameraFollowTarget)
      .Property("BattleCenter", ObjectGetter<&M::BattleCenter>(), ObjectSetter<&M::BattleCenter>())
      .Property("FrozenRotation", &M::FrozenRotation)
      .Property("Spring", &M::Spring)
      .Property("ArriveSwitchImmediate", &M::ArriveSwitchImmediate)
      .Property("RangeValue", &M::RangeValue)
      .Property("SpeedThreshold", &M::SpeedThreshold)
      .Property("BattleDirection", ObjectGetter<&M::BattleDirection>(), ObjectSetter<&M::BattleDirection>())
      .Property("FollowSpeed", &M::FollowSpeed)
      .Property("enabled", &M::Enabled, &M::SetEnabled)
      .Method("SwitchToStatic",
              [](M& c, const Vector3& position, const Vector3& euler, CameraUpdateMode mode) {
                // Scripts give the rotation as Euler angles, as they do for StaticRotation; the
                // controller takes a quaternion.
                c.SwitchToStatic(position, Quaternion::Euler(euler), mode);
              })
      .Method("SwitchToStaticAimingSingleTarget",
              [](M& c, const Vector3& position, const Vector3& euler, SceneObject* target, CameraUpdateMode mode) {
                c.SwitchToStaticAimingSingleTarget(position, Quaternion::Euler(euler), TransformOf(target), mode);
              })
      .Method("SwitchToStaticAimingMultiTarget",
              [](M& c, const Vector3& position, const Vector3& euler, const std::vector<SceneObject*>& targets,
                 CameraUpdateMode mode) {
                // Built per call from the script's list, because the controller takes TransformRef
                // values and not scene objects.
                std::vector<TransformRef> refs;
                // Null entries are kept as references to no transform, so count and order match
                // the script's list: three targets with a null second one still give three
                // references.
                for (SceneObject* target : targets) refs.emplace_back(TransformOf(target));
                c.SwitchToStaticAimingMultiTarget(position, Quaternion::Euler(euler), refs, mode);
              })
      .Method("SwitchToFollowSingleTarget", FollowSwitch<&M::SwitchToFollowSingleTarget>())
      .Method("SwitchToFollowMultiTargets", FollowSwitch<&M::SwitchToFollowMultiTargets>())
      .Method("SwitchToFollowRangeTarget", FollowSwitch<&M::SwitchToFollowRangeTarget>())
      .Method("SwitchToFollowSingleTargetForPlot", FollowSwitch<&M::SwitchToFollowSingleTargetForPlot>())
      .Method("SwitchToFollowTeamCenter", FollowSwitch<&M::SwitchToFollowTeamCenter>())
      .Method("OnCameraTriggerEntered",
              [](M& c, SceneObject* trans, CameraViewType vt, float distance, float height, float upDown,
                 float leftRight, SceneObject* target, CameraUpdateMode um, std::function<void()> endcallback) {
                // The braces pack the four floats by position, so their order must stay distance,
                // height, upDown, leftRight. Two objects are converted here: trans comes first and
                // target follows the packed values, and either may be null. The callback is moved
                // because this lambda has no further use for it.
                c.OnCameraTriggerEntered(TransformOf(trans), vt, {distance, height, upDown, leftRight},
                                         TransformOf(target), um, std::move(endcallback));
              })
      .Method("SetTargetPosition", &M::SetTargetPosition)
      .Method("SetTargetRotation", [](M& c, const Vector3& euler) { c.SetTargetRotation(Quaternion::Euler(euler)); })
      .Method("UpdateCamera", &M::UpdateCamera)
      .Method("UpdateCameraForTransfer", &M::UpdateCameraForTransfer)
      .Method("ResetCameraData", &M::ResetCameraData)
      .Method("ResetTime", &M::ResetTime);
}

}  // namespace ZarnRender
