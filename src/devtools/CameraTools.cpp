/*
 * Drives cameras from a slider and from the keyboard, in two independent components. CameraScale
 * reacts to messages: it reads the value from the progress bar on its own object, writes to the
 * main camera or the installed battle camera callbacks, then refreshes its readout.
 * CameramanController polls the keys: in a frame it first moves its own transform, then places the
 * camera from the result, so the order inside OnFrame matters. Both look up their targets in
 * OnFirstFrame and skip those that are absent.
 */
#include "devtools/CameraTools.h"

#include "devtools/BattleCameraLens.h"
#include "devtools/CameraControlUI.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "ui/PanelWidgets.h"

#include <fmt/format.h>

namespace ZarnAux {

ZARN_COMPONENT(CameraScale);
ZARN_COMPONENT(CameramanController);

using zarn::engine::Input;
using zarn::engine::KeyCode;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// --- CameraScale ---

void CameraScale::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CameraScale");
  f.Read("label", labelPath_);
  f.Read("label1", label1Path_);
}

void CameraScale::OnFirstFrame() {
  cam = FindMainCamera();
  const auto find = [this](const std::string& path) {
    // An empty path, the default for label1, skips the lookup and leaves the handle null.
    auto* object = path.empty() ? nullptr : ZarnGameUI::WidgetObject(Object(), path);
    return zarn::engine::Handle<zarn::ui::UILabel>(object ? object->GetComponent<zarn::ui::UILabel>() : nullptr);
  };
  label = find(labelPath_);
  label1 = find(label1Path_);
}

void CameraScale::OnFrame() {
  auto* readout = label1.Get();
  auto* camera = cam.Get();
  if (readout && camera) readout->SetText(VectorReadout('P', camera->GetTransform().Position()));
}

float CameraScale::SliderValue() const {
  auto* slider = Object().GetComponent<zarn::ui::UIProgressBar>();
  // Without a progress bar the value counts as 0, which ChangeScale turns into 30 degrees.
  return slider ? slider->Value() : 0.0f;
}

void CameraScale::ChangeScale() {
  auto* camera = cam.Get();
  if (!camera) return;
  camera->fieldOfView = 30.0f + 60.0f * SliderValue();
  if (auto* text = label.Get()) text->SetText(fmt::format("FOV: {}", camera->fieldOfView));
}

void CameraScale::ChangeRotateY() {
  const float value = SliderValue();
  const auto& lens = BattleCameraLens::Installed();
  const int viewType = lens.ViewType();
  auto* camera = cam.Get();
  if (viewType == BattleCameraLens::kFollowMultiTargets) {
    // At slider value 0.5 the offset is 30 - 25 = 5; the static pitch below is 60 - 25 = 35
    // degrees.
    if (lens.setFollowingXOffset) lens.setFollowingXOffset(30.0f - 50.0f * value);
  } else if (viewType == BattleCameraLens::kStatic) {
    const float yaw = camera ? camera->GetTransform().EulerAngles().y : 0.0f;
    if (lens.setStaticRotation) lens.setStaticRotation(Quaternion::Euler(60.0f - 50.0f * value, yaw, 0));
  }
  // The readout shows the main camera's own angles, not the value just passed to a callback, and
  // is written in other view types too.
  if (auto* text = label.Get(); text && camera) text->SetText(VectorReadout('R', camera->GetTransform().EulerAngles()));
}

void CameraScale::OnMessage(std::string_view message) {
  if (message == "ChangeScale") ChangeScale();
  else if (message == "ChangeRotateY") ChangeRotateY();
}

// --- CameramanController ---

void CameramanController::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CameramanController");
  f.Read("Character", characterPath_);
  f.Read("Camera", cameraPath_);
  f.Read("Distance", Distance);
  f.Read("RotationUpAndDwon", RotationUpAndDwon);
  f.Read("RotationLeftAndRight", RotationLeftAndRight);
  f.Read("EnableMouseControl", EnableMouseControl);
  f.Read("moveSpeed", moveSpeed);
  f.Read("rotateSpeed", rotateSpeed);
  f.Read("scrollSpeed", scrollSpeed);
}

void CameramanController::SetCharacter(SceneObject* character) {
  Character = character;
  // Clearing the character also clears the animator, so OnFrame stops sending it "Speed".
  _animator = character ? character->GetComponent<zarn::engine::Animator>() : nullptr;
}

void CameramanController::SetCamera(SceneObject* camera) { Camera = camera; }

void CameramanController::OnFirstFrame() {
  // An object already set through SetCharacter or SetCamera wins over the configured path.
  if (!Character.Get() && !characterPath_.empty()) SetCharacter(SceneObject::FindByPath(characterPath_));
  if (!Camera.Get() && !cameraPath_.empty()) SetCamera(SceneObject::FindByPath(cameraPath_));
  if (EnableMouseControl) zarn::engine::Log::Warning("cameraman: this input layer has no mouse axes; keys only");
  // Starting from the current position keeps the first frame from counting as a move merely
  // because the object does not stand at the default vector.
  _lastPos = GetTransform().Position();
}

void CameramanController::OnFrame() {
  auto& self = GetTransform();
  // Rotation and position are read before the keys are handled, so a Q or E turn steers the moves
  // only from the next frame. Held move keys add up: W with D covers about 0.141 units per frame
  // at the default speed of 0.1.
  const Quaternion rotation = self.Rotation();
  Vector3 position = self.Position();
  if (Input::GetKey(KeyCode::W)) position = position + rotation * Vector3::Forward() * moveSpeed;
  if (Input::GetKey(KeyCode::A)) position = position + rotation * Vector3(-1, 0, 0) * moveSpeed;
  if (Input::GetKey(KeyCode::S)) position = position + rotation * Vector3(0, 0, -1) * moveSpeed;
  if (Input::GetKey(KeyCode::D)) position = position + rotation * Vector3(1, 0, 0) * moveSpeed;
  Vector3 euler = self.EulerAngles();
  if (Input::GetKey(KeyCode::Q)) euler.y -= rotateSpeed;
  if (Input::GetKey(KeyCode::E)) euler.y += rotateSpeed;
  // Writing the angles sets the roll to 0, so it is done only while Q or E is held; otherwise an
  // existing roll stays.
  if (Input::GetKey(KeyCode::Q) || Input::GetKey(KeyCode::E)) self.SetEulerAngles({euler.x, euler.y, 0});
  if (Input::GetKey(KeyCode::UpArrow)) RotationUpAndDwon -= rotateSpeed;
  if (Input::GetKey(KeyCode::DownArrow)) RotationUpAndDwon += rotateSpeed;
  if (Input::GetKey(KeyCode::LeftArrow)) RotationLeftAndRight -= rotateSpeed;
  if (Input::GetKey(KeyCode::RightArrow)) RotationLeftAndRight += rotateSpeed;
  self.SetPosition(position);

  // The comparison is with the position last recorded here, so a shift made by other code between
  // frames also counts as movement.
  const bool moved = !(position == _lastPos);
  if (moved) _lastPos = position;
  if (auto* animator = _animator.Get()) animator->SetFloat("Speed", moved ? 1.0f : 0.0f);

  if (auto* camera = Camera.Get()) {
    // The rotation is read again so that this frame's turn is included. With the default Distance
    // of -10 the camera sits 10 units back along its own view direction and so looks towards the
    // cameraman.
    const Quaternion orbit = self.Rotation() * Quaternion::Euler(RotationUpAndDwon, RotationLeftAndRight, 0);
    camera->GetTransform().SetPositionAndRotation(position + orbit * Vector3::Forward() * Distance, orbit);
  }
}

}  // namespace ZarnAux
