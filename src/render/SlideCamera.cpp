/*
 * Drives a camera from touch drags in three stages. The gesture handlers record the old and new
 * finger positions, OnFrame turns the difference into _speed, and OnLateFrame slides or turns the
 * camera by it. OnDragBegin has to set the old position, or the first move would be measured from
 * where an earlier drag stopped.
 */
#include "render/SlideCamera.h"

#include "config/GlobalConstants.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UICamera.h"

#include <nlohmann/json.hpp>

using zarn::engine::Time;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

namespace ZarnRender {

ZARN_COMPONENT(SlideCamera);

namespace {

constexpr const char* kRotateFlagPath = "/GameTerrain/Scene_rotate_flag";

}  // namespace

void SlideCamera::Deserialize(const zarn::io::Json& fields) {
  // A missing field means Horizontal. The number is cast without a range check, and any value but
  // 0 takes the rotation branches.
  SlideMode = static_cast<SlideType>(fields.value("SlideMode", 0));
}

void SlideCamera::OnCreated() {
  _camera = Object().GetComponent<zarn::engine::Camera>();
  _rotateFlag = zarn::engine::SceneObject::FindByPath(kRotateFlagPath);
}

void SlideCamera::OnActivated() {
  // The recogniser is created on first activation and kept, so later activations register their
  // handlers on the same one that OnDeactivated removed them from.
  if (!gestures_) gestures_ = std::make_unique<zarn::device::GestureRecognizer>();
  // The callbacks hold a handle instead of this, so they can test whether the component still
  // exists before calling it.
  zarn::engine::Handle<SlideCamera> self(this);
  dragBegin_ = gestures_->AddDragBeginHandler([self](int, Vector2 finger, Vector2 start) {
    if (SlideCamera* slide = self.Get()) slide->OnDragBegin(finger, start);
  });
  dragMove_ = gestures_->AddDragMoveHandler([self](int, Vector2 finger, Vector2 delta) {
    if (SlideCamera* slide = self.Get()) slide->OnDragMove(finger, delta);
  });
  dragEnd_ = gestures_->AddDragEndHandler([self](int, Vector2 finger) {
    if (SlideCamera* slide = self.Get()) slide->OnDragEnd(finger);
  });
}

void SlideCamera::OnDeactivated() {
  if (!gestures_) return;
  gestures_->RemoveHandler(dragBegin_);
  gestures_->RemoveHandler(dragMove_);
  gestures_->RemoveHandler(dragEnd_);
}

bool SlideCamera::OverWidget() {
  // Any widget under the pointer other than the UI root itself.
  const zarn::engine::SceneObject* hit = zarn::ui::UICamera::HoveredObject();
  return hit != nullptr && hit->Name() != ZarnAux::GlobalConstants::UICameraObjectName;
}

void SlideCamera::OnDragBegin(Vector2 finger, Vector2) {
  if (OverWidget()) return;
  _oldFingerPos = finger;
}

void SlideCamera::OnDragMove(Vector2 finger, Vector2) {
  if (OverWidget()) return;
  _newFingerPos = finger;
  // Dragging starts with the first move, not with the touch, so a press without movement leaves
  // the camera still.
  _isDraging = true;
}

void SlideCamera::OnDragEnd(Vector2) {
  if (!OverWidget()) _isDraging = false;
}

void SlideCamera::OnFrame() {
  if (!_isDraging) return;
  const float depth = GetTransform().Position().z;
  const Vector3 from{_oldFingerPos.x, _oldFingerPos.y, depth};
  const Vector3 to{_newFingerPos.x, _newFingerPos.y, depth};
  const zarn::engine::Camera* camera = _camera.Get();
  // In Horizontal mode with a camera, _speed is a world distance; otherwise both points stay in
  // screen units and so does _speed.
  if (SlideMode == SlideType::Horizontal && camera) {
    _startPos = camera->ScreenToWorldPoint(from);
    _endPos = camera->ScreenToWorldPoint(to);
  } else {
    _startPos = from;
    _endPos = to;
  }
  _speed = _endPos.x - _startPos.x;
  // The movement is used up here, so each frame measures just the new part: a finger going from x
  // 100 to 130 and then resting gives 30, then 0 in screen units.
  _oldFingerPos = _newFingerPos;
}

void SlideCamera::OnLateFrame() {
  if (!_isDraging) return;
  zarn::engine::Transform& self = GetTransform();
  if (SlideMode == SlideType::Horizontal) {
    // The target lies _speed * 15 away and each frame covers 3 * delta time of that distance: a
    // speed of 0.1 at 0.02 s aims 1.5 units away and moves 0.09.
    _newPos = self.Position() + Vector3{_speed * _offsetX, 0, 0};
    self.SetPosition(Vector3::Lerp(self.Position(), _newPos, _smooth * Time::DeltaTime()));
  } else if (const zarn::engine::SceneObject* flag = _rotateFlag.Get()) {
    // Turn about the vertical axis through the flag.
    const Vector3 pivot = flag->GetTransform().Position();
    // A speed of 30 at 0.02 s turns the camera by 30 * 15 * 0.02 = 9 degrees.
    const auto turn = zarn::engine::Quaternion::AngleAxis(_speed * kRotationDegreesPerUnit * Time::DeltaTime(),
                                                          Vector3::Up());
    // The same turn is applied to the offset from the pivot and to the rotation, so the camera
    // keeps its distance and its view of the flag.
    self.SetPositionAndRotation(pivot + turn * (self.Position() - pivot), turn * self.Rotation());
  }
}

}  // namespace ZarnRender
