/*
 * Hands the battle camera a new view when something enters the trigger's volume. Deserialize keeps
 * object paths, OnCreated resolves them, and OnFirstFrame finds the controller and the collider
 * that the later steps use. A contact goes through PlotMode or BattleMode to BeginCameraControl,
 * which starts either the boss introduction's view or the normal one; the event that ends the
 * introduction then starts the normal one. _isCameraTriggered records that the trigger has fired
 * and _flag that the range view is running, in which case each physics step moves the target. The
 * play-again event clears both and arms the trigger again.
 */
#include "render/CameraTriggerBehaviour.h"

#include "config/GlobalConstants.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "render/CameraBattleFacts.h"
#include "render/CameraMovingRange.h"
#include "render/MainCameraController.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <nlohmann/json.hpp>

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnRender::CameraBattleFacts;
using ZarnRender::CameraUpdateMode;
using ZarnRender::CameraViewType;
using ZarnRender::MainCameraController;

namespace ZarnAux {

ZARN_COMPONENT(CameraTriggerBehaviour);

// The tag is cast from a plain number in the scene without a check, so a value outside the three
// cases can reach the final return.
std::string_view TargetTagText(TargetTags tag) noexcept {
  switch (tag) {
    case TargetTags::Player: return "Player";
    case TargetTags::Enemy: return "Enemy";
    case TargetTags::Boss: return "Boss";
  }
  return "";
}

namespace {

constexpr const char* kTeamCenterLocatorName = "teamCenterLocator";
constexpr float kRightAngle = 90.0f;
// Scales Damping to the distance a step in FollowRange must exceed: the default Damping of 1 gives
// 0.01.
constexpr float kDampingUnit = 0.01f;

// A missing key gives default parameters, a missing entry inside it 0.
ZarnRender::CameraFollowingParameters ReadFollowing(const zarn::io::Json& fields, const char* key) {
  ZarnRender::CameraFollowingParameters p;
  if (!fields.contains(key)) return p;
  const zarn::io::Json& f = fields.at(key);
  p._distance = f.value("distance", 0.0f);
  p._height = f.value("height", 0.0f);
  p._rotationUpAndDwon = f.value("rotationUpAndDown", 0.0f);
  p._rotationLeftAndRight = f.value("rotationLeftAndRight", 0.0f);
  return p;
}

// An empty path means the field is not used and gives null silently; only a path that finds
// nothing is logged.
SceneObject* Resolve(const std::string& path, std::string_view field, const SceneObject& owner) {
  if (path.empty()) return nullptr;
  SceneObject* found = SceneObject::FindByPath(path);
  if (!found) Log::Warning("camera trigger '{}': {} names no object \"{}\"", owner.Name(), field, path);
  return found;
}

}  // namespace

void CameraTriggerBehaviour::Deserialize(const zarn::io::Json& fields) {
  cameraPositionPath_ = fields.value("CameraPosition", std::string());
  targetPath_ = fields.value("Target", std::string());
  triggerObjectPath_ = fields.value("TriggerObject", std::string());
  cameraRangePath_ = fields.value("CameraRange", std::string());
  movingRangePath_ = fields.value("TargetMovingRange", std::string());
  ViewType = static_cast<CameraViewType>(fields.value("ViewType", 0));
  UpdateMode = static_cast<CameraUpdateMode>(fields.value("UpdateMode", 0));
  BIUpdateMode = static_cast<CameraUpdateMode>(fields.value("BIUpdateMode", 0));
  Following = ReadFollowing(fields, "Following");
  BIFollowing = ReadFollowing(fields, "BIFollowing");
  FollowingPosSmoothFactor = fields.value("FollowingPosSmoothFactor", 1.0f);
  FollowingRotSmoothFactor = fields.value("FollowingRotSmoothFactor", 1.0f);
  BIFollowingPosSmoothFactor = fields.value("BIFollowingPosSmoothFactor", 1.0f);
  BIFollowingRotSmoothFactor = fields.value("BIFollowingRotSmoothFactor", 1.0f);
  TargetTag = static_cast<TargetTags>(fields.value("TargetTag", 0));
  if (fields.contains("TargetMovingRangeSize")) {
    const auto size = fields.at("TargetMovingRangeSize").get<std::vector<float>>();
    // A list of any other length leaves the size as it was. The first number is the full width
    // along the area's right axis, the second the full depth along its forward axis.
    if (size.size() == 2) TargetMovingRangeSize = {size[0], size[1]};
  }
  Damping = fields.value("Damping", 1.0f);
  ActorId = fields.value("ActorId", 0);
  ArriveSwitchImmediate = fields.value("ArriveSwitchImmediate", false);
  RangeValue = fields.value("RangeValue", 0.1f);
  PreviewBIMode = fields.value("PreviewBIMode", false);
  NeedBossIntroduce = fields.value("NeedBossIntroduce", false);
}

void CameraTriggerBehaviour::OnCreated() {
  if (SceneObject* o = Resolve(cameraPositionPath_, "CameraPosition", Object())) CameraPosition = &o->GetTransform();
  if (SceneObject* o = Resolve(targetPath_, "Target", Object())) Target = &o->GetTransform();
  TriggerObject = Resolve(triggerObjectPath_, "TriggerObject", Object());
  CameraRange = Resolve(cameraRangePath_, "CameraRange", Object());
  TargetMovingRange = Resolve(movingRangePath_, "TargetMovingRange", Object());
}

void CameraTriggerBehaviour::OnActivated() {
  // A second activation without a deactivation in between would otherwise subscribe the handlers
  // twice.
  if (!subscriptions_.empty()) return;
  NotificationCenter& center = NotificationCenter::GetInstance();
  for (auto& subscription :
       {std::pair{Events::BOSS_INTRODUCE_END, EventHandler::Bind<&CameraTriggerBehaviour::OnBossIntroduceEnd>(this)},
        std::pair{Events::PLAY_AGAIN, EventHandler::Bind<&CameraTriggerBehaviour::OnPlayAgain>(this)}}) {
    center.AddEventHandler(subscription.first, subscription.second);
    // The same pair is kept so that OnDeactivated can remove exactly the handler that was added.
    subscriptions_.push_back(subscription);
  }
}

void CameraTriggerBehaviour::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  for (const auto& [name, handler] : subscriptions_) center.RemoveEventHandler(name, handler);
  subscriptions_.clear();
}

// The cut-scene camera's controller is preferred. The main camera's is used when that object is
// absent or carries no controller.
void CameraTriggerBehaviour::OnFirstFrame() {
  SceneObject* cutScenes = SceneObject::Find(GlobalConstants::CutScenesCameraObjectName);
  MainCameraController* controller = cutScenes ? cutScenes->GetComponent<MainCameraController>() : nullptr;
  if (!controller) {
    SceneObject* main = SceneObject::Find(GlobalConstants::MainCameraObjectName);
    controller = main ? main->GetComponent<MainCameraController>() : nullptr;
  }
  _ctm = controller;
  _collider = Object().GetComponent<zarn::engine::ContactVolume>();
  const Transform* target = Target.Get();
  // Kept for OnPlayAgain, because FollowRange moves the target during the battle.
  _initialTargetPosition = target ? target->Position() : Vector3{};
}

void CameraTriggerBehaviour::SetColliderEnabled(bool enabled) {
  if (zarn::engine::ContactVolume* collider = _collider.Get()) collider->SetEnabled(enabled);
}

void CameraTriggerBehaviour::OnContactEntered(zarn::engine::ContactVolume& other) {
  const int type = CameraBattleFacts::Get().CurrentBattleType();
  if (type == CameraBattleFacts::kPlot) {
    PlotMode(other.Object());
  } else if (type == CameraBattleFacts::kPve && !_isCameraTriggered) {
    BattleMode(other.Object());
  }
}

// Target is set to the avatar before the entering object is compared with it, so another object's
// entry changes Target but starts no view. The comparison is by name, not by identity.
void CameraTriggerBehaviour::PlotMode(SceneObject& entering) {
  if (ViewType != CameraViewType::FollowSingleTargetForPlot) return;
  SceneObject* avatar = CameraBattleFacts::Get().PlotAvatar(ActorId);
  if (!avatar) return;
  Target = &avatar->GetTransform();
  if (entering.Name() != avatar->Name()) return;
  SetColliderEnabled(false);
  BeginCameraControl();
}

void CameraTriggerBehaviour::BattleMode(SceneObject& entering) {
  MainCameraController* controller = _ctm.Get();
  if (!controller) {
    Log::Error("camera trigger '{}': no battle camera controller; the trigger does nothing", Object().Name());
    return;
  }
  const Transform* target = Target.Get();
  // With the team centre as target, any entering volume starts the view, with no test of tag,
  // patrol state or TriggerObject. The collider stays on here, and _isCameraTriggered alone stops
  // a repeat.
  if (target && target->Object().Name() == kTeamCenterLocatorName) {
    controller->Spring = true;
    BeginCameraControl();
    return;
  }
  const CameraBattleFacts& facts = CameraBattleFacts::Get();
  if (entering.Tag() != TargetTagText(TargetTag) || !facts.IsPatrolling()) return;
  controller->SetEnabled(true);
  if (SceneObject* only = TriggerObject.Get()) {
    // Another object with the right tag leaves the collider on, so the trigger still waits for
    // TriggerObject. The controller has been enabled by then.
    if (&entering != only) return;
    SetColliderEnabled(false);
    if (ViewType == CameraViewType::FollowSingleTarget) {
      if (Transform* hero = facts.FirstLivingHero()) {
        Target = hero;
        Log::Message("camera trigger '{}': following {}", Object().Name(), hero->Object().Name());
      }
    }
  } else {
    SetColliderEnabled(false);
    // Without a living hero the Target already set is kept. Unlike the branch above, this one also
    // retargets the multi-target view and prepares the range view.
    if (ViewType == CameraViewType::FollowSingleTarget || ViewType == CameraViewType::FollowMultiTargets) {
      if (Transform* hero = facts.FirstLivingHero()) Target = hero;
    } else if (ViewType == CameraViewType::FollowRangeTarget) {
      controller->BattleDirection = Target.Get();
      controller->Offset = {};
    }
  }
  BeginCameraControl();
}

// The flag is set before the choice because OnBossIntroduceEnd tests it to start the normal view.
// The introduction needs both this trigger and the battle to ask for it, and is skipped when the
// battle is played again.
void CameraTriggerBehaviour::BeginCameraControl() {
  _isCameraTriggered = true;
  const CameraBattleFacts& facts = CameraBattleFacts::Get();
  if (NeedBossIntroduce && facts.NeedBossIntroduce() && !facts.IsPlayAgain()) {
    BossIntroduceJob();
  } else {
    CameraJob(UpdateMode);
  }
}

// Uses the BI set of parameters with the same camera position, view type and target. The
// controller's ArriveSwitchImmediate and RangeValue stay untouched until CameraJob sets them.
void CameraTriggerBehaviour::BossIntroduceJob() {
  MainCameraController* controller = _ctm.Get();
  if (!controller) return;
  controller->FollowingPosSmoothFactor = BIFollowingPosSmoothFactor;
  controller->FollowingRotSmoothFactor = BIFollowingRotSmoothFactor;
  controller->OnCameraTriggerEntered(CameraPosition.Get(), ViewType, BIFollowing, Target.Get(), BIUpdateMode, nullptr);
}

void CameraTriggerBehaviour::CameraJob(CameraUpdateMode mode) {
  MainCameraController* controller = _ctm.Get();
  if (!controller) return;
  if (ViewType == CameraViewType::FollowRangeTarget) {
    // Lets OnPhysicsStep call FollowRange from now on.
    _flag = true;
    SceneObject* range = TargetMovingRange.Get();
    // While holding, the pin writes its remembered position every frame, which would undo
    // FollowRange's moves if both have the same target.
    if (auto* pin = range ? range->GetComponent<CameraMovingRange>() : nullptr) pin->SetEnabled(false);
    controller->ResetTime();
  }
  // Replaces the introduction's smoothing factors if BossIntroduceJob ran before.
  controller->FollowingPosSmoothFactor = FollowingPosSmoothFactor;
  controller->FollowingRotSmoothFactor = FollowingRotSmoothFactor;
  controller->ArriveSwitchImmediate = ArriveSwitchImmediate;
  controller->RangeValue = RangeValue;
  controller->OnCameraTriggerEntered(CameraPosition.Get(), ViewType, Following, Target.Get(), mode, nullptr);
}

// Applies this trigger's view to a given controller without a contact. It sets neither _flag nor
// _isCameraTriggered, so the range following does not start from here, and the controller keeps
// its smoothing factors.
void CameraTriggerBehaviour::ApplyTo(MainCameraController& controller, Transform* target) const {
  SceneObject* point = controller.CameraFollowTarget.Get();
  if (!point) {
    // Created once for a controller; later calls find it in CameraFollowTarget and only move it.
    point = &SceneObject::Create("CameraFollowTarget");
    controller.CameraFollowTarget = point;
  }
  if (target) point->GetTransform().SetPosition(target->Position());
  controller.FrozenRotation = true;
  controller.OnCameraTriggerEntered(CameraPosition.Get(), ViewType, Following, target, UpdateMode, nullptr);
}

void CameraTriggerBehaviour::OnBossIntroduceEnd(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // The event reaches each subscribed trigger, so the test leaves out those that have not fired.
  // The view switches at once, whatever UpdateMode says.
  if (_isCameraTriggered && NeedBossIntroduce) CameraJob(CameraUpdateMode::Immediate);
}

void CameraTriggerBehaviour::OnPlayAgain(const std::any*, ZarnNotification::ZarnEventArgs*) {
  _isCameraTriggered = false;
  SetColliderEnabled(true);
  if (MainCameraController* controller = _ctm.Get()) controller->BattleDirection = {};
  // Stops FollowRange, which would otherwise pull the target away from its start position again at
  // the next step.
  _flag = false;
  if (Transform* target = Target.Get()) target->SetPosition(_initialTargetPosition);
}

void CameraTriggerBehaviour::OnPhysicsStep() {
  const MainCameraController* controller = _ctm.Get();
  // The controller's own view type is tested too, so the target stops moving once the controller
  // has changed to another view.
  if (_flag && controller && controller->ViewType == CameraViewType::FollowRangeTarget && TargetMovingRange) FollowRange();
}

// Moves the target towards the team's centre while it stays inside a rotated rectangle around the
// range object. A step that would leave the rectangle is dropped whole, so the target waits where
// it is instead of sliding along the edge.
void CameraTriggerBehaviour::FollowRange() {
  Transform* target = Target.Get();
  const SceneObject* range = TargetMovingRange.Get();
  if (!target || !range) return;
  const Transform& area = range->GetTransform();
  const Vector3 a = area.Position();
  const auto r = area.Rotation();
  // Half sizes, as the four points below are the midpoints of the sides, measured from the centre.
  const float w = TargetMovingRangeSize.x / 2;
  const float d = TargetMovingRangeSize.y / 2;
  const Vector3 left = a + (r * Vector3::Left()) * w;
  const Vector3 right = a + (r * Vector3::Right()) * w;
  const Vector3 front = a + (r * Vector3::Forward()) * d;
  const Vector3 back = a + (r * Vector3::Back()) * d;
  const Vector3 from = target->Position();
  // The step length serves as the fraction, so the target covers a share of the remaining way:
  // with 0.02 s and 10 units to go it moves 0.2.
  const Vector3 candidate =
      Vector3::Lerp(from, CameraBattleFacts::Get().BattleTeamCenterPosition(), zarn::engine::Time::FixedDeltaTime());
  // Only the side on the candidate's half needs a test, since a point in the front half cannot lie
  // beyond the back.
  const Vector3 edge = Vector3::Dot(candidate - a, r * Vector3::Forward()) >= 0 ? front : back;
  // Seen from a side's midpoint, a point on the inner side is at most 90 degrees away from the
  // centre. With the left side at -5 and the centre at 0, a candidate at -4 gives 0 degrees and
  // passes, one at -6 gives 180 and fails.
  auto within = [&](const Vector3& corner) { return Vector3::Angle(candidate - corner, a - corner) <= kRightAngle; };
  // Very short moves are left out: with Damping 1 and a step of 0.02 s, 0.4 units to go would move
  // the target 0.008, below 0.01, so it rests about half a unit short of the team's centre.
  if (within(left) && within(right) && within(edge) && Vector3::Distance(candidate, from) > Damping * kDampingUnit) {
    target->SetPosition(candidate);
  }
  _targetPosition = target->Position();
}

}  // namespace ZarnAux
