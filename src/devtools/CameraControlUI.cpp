/*
 * Turns held buttons into lens offsets for the battle camera and shows the main camera's state. A
 * press only records a command and a flag; while the flag is set, OnFrame runs ControlLens, which
 * adds one step to the stored offsets and hands them to the installed lens callbacks. The widgets
 * and the camera are looked up once, in OnFirstFrame, and later uses test their handles for null.
 * A click on the toggle starts a fade that OnFrame carries on, while the slider's message changes
 * the field of view at once.
 */
#include "devtools/CameraControlUI.h"

#include "devtools/BattleCameraLens.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIWidget.h"
#include "ui/PanelWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ZarnAux {

ZARN_COMPONENT(CameraControlUI);

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

std::string Rounded2(float value) {
  float rounded = std::round(value * 100.0f) / 100.0f;
  // A small negative such as -0.004 rounds to negative zero, which compares equal to 0, so this
  // assignment replaces it with positive zero.
  if (rounded == 0.0f) rounded = 0.0f;  // no "-0"
  return fmt::format("{}", rounded);
}

std::string VectorReadout(char prefix, const Vector3& v) {
  return fmt::format("{0}x:{1}\n{0}y:{2}\n{0}z:{3}", prefix, Rounded2(v.x), Rounded2(v.y), Rounded2(v.z));
}

zarn::engine::Camera* FindMainCamera() {
  SceneObject* object = SceneObject::FindWithTag("MainCamera");
  return object ? object->GetComponent<zarn::engine::Camera>() : nullptr;
}

void CameraControlUI::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CameraControlUI");
  f.Read("ButtonView", paths_.buttonView);
  f.Read("ButtonViewToggle", paths_.buttonViewToggle);
  f.Read("CameraScaleSilder", paths_.slider);
  f.Read("FovLabel", paths_.fovLabel);
  f.Read("RotationLabel", paths_.rotationLabel);
  f.Read("PositionLabel", paths_.positionLabel);
}

void CameraControlUI::OnFirstFrame() {
  // The camera is looked up only here, so one that is tagged later is not picked up and the
  // readouts stay unset.
  _cam = FindMainCamera();
  if (auto* cam = _cam.Get()) CamTrans = &cam->Object();
  ButtonView = ZarnGameUI::WidgetObject(Object(), paths_.buttonView);
  if (auto* object = ZarnGameUI::WidgetObject(Object(), paths_.slider)) CameraScaleSilder = object->GetComponent<zarn::ui::UISlider>();
  const auto label = [this](const std::string& path) {
    auto* object = ZarnGameUI::WidgetObject(Object(), path);
    return zarn::engine::Handle<zarn::ui::UILabel>(object ? object->GetComponent<zarn::ui::UILabel>() : nullptr);
  };
  FovLabel = label(paths_.fovLabel);
  RotationLabel = label(paths_.rotationLabel);
  PositionLabel = label(paths_.positionLabel);
  if (auto* view = ButtonView.Get()) {
    for (auto* button : view->GetComponentsInChildren<zarn::ui::UIButton>(true)) {
      // Press and release reach the same handler, which is what lets a hold last over several
      // frames.
      zarn::ui::UIEventListener::Get(button->Object()).onPress = [this](SceneObject& pressed, bool down) { BtnOnPress(pressed, down); };
    }
    view->SetActive(false);
  }
  if (auto* slider = CameraScaleSilder.Get()) {
    // This is the inverse of the mapping in ChangeScale, so the slider starts at the camera's
    // current angle: 60 degrees gives (60 - 30) / 60 = 0.5.
    if (auto* cam = _cam.Get()) slider->SetValue((cam->fieldOfView - 30.0f) / 60.0f);
    slider->Object().SetActive(false);
  }
  if (auto* toggle = ZarnGameUI::WidgetObject(Object(), paths_.buttonViewToggle)) {
    zarn::ui::UIEventListener::Get(*toggle).onClick = [this](SceneObject&) { ButtonViewShowOrHide(); };
  }
}

void CameraControlUI::BtnOnPress(SceneObject& button, bool pressed) {
  const std::string& name = button.Name();
  const auto underscore = name.find('_');
  _bt = underscore == std::string::npos ? std::string() : name.substr(0, underscore);
  // The buttons share one command and one flag: a second press replaces the first command, and
  // releasing either button stops the movement.
  _flag = pressed;
}

void CameraControlUI::ControlLens(std::string_view bt) {
  float yaw = 0;
  if (auto* cam = CamTrans.Get()) yaw = cam->GetTransform().EulerAngles().y;
  // Only the yaw is used, so a camera that looks down still moves forward on the level. Up and
  // Down skip this turn. Without a camera the yaw is 0.
  const Quaternion turn = Quaternion::Euler(0, yaw, 0);
  if (bt == "Forward") _camPosition = _camPosition + turn * Vector3::Forward() * kMoveStep;
  else if (bt == "Back") _camPosition = _camPosition + turn * Vector3(0, 0, -1) * kMoveStep;
  else if (bt == "Left") _camPosition = _camPosition + turn * Vector3(-1, 0, 0) * kMoveStep;
  else if (bt == "Right") _camPosition = _camPosition + turn * Vector3(1, 0, 0) * kMoveStep;
  else if (bt == "Up") _camPosition = _camPosition + Vector3::Up() * kMoveStep;
  else if (bt == "Down") _camPosition = _camPosition + Vector3(0, -1, 0) * kMoveStep;
  else if (bt == "TurnUp") {
    _camRotation = _camRotation + Vector3(-kTurnStep, 0, 0);
    zarn::engine::Log::Message("camera control: lens rotation ({}, {}, {})", _camRotation.x, _camRotation.y, _camRotation.z);
  } else if (bt == "TurnDown") _camRotation = _camRotation + Vector3(kTurnStep, 0, 0);
  else if (bt == "TurnLeft") _camRotation = _camRotation + Vector3(0, -kTurnStep, 0);
  else if (bt == "TurnRight") _camRotation = _camRotation + Vector3(0, kTurnStep, 0);
  // The offsets above have already changed at this point. In another view type, or with no lens
  // installed (-1), they keep adding up unapplied and take effect on the next held frame in a
  // supported view.
  const auto& lens = BattleCameraLens::Installed();
  const int viewType = lens.ViewType();
  if (viewType != BattleCameraLens::kStatic && viewType != BattleCameraLens::kFollowMultiTargets) return;
  if (lens.setLensRotation) lens.setLensRotation(_camRotation);
  if (lens.setLensPosition) lens.setLensPosition(_camPosition);
}

void CameraControlUI::OnFrame() {
  if (_flag) ControlLens(_bt);
  if (auto* cam = CamTrans.Get()) {
    if (auto* label = PositionLabel.Get()) label->SetText(VectorReadout('P', cam->GetTransform().Position()));
    if (auto* label = RotationLabel.Get()) label->SetText(VectorReadout('R', cam->GetTransform().EulerAngles()));
  }
  // The elapsed time starts out equal to kFadeSeconds, so no fade runs before the first toggle.
  // Halfway through showing, at 0.25 of 0.5 seconds, alpha is 0 + 1 * 0.5 = 0.5; the min makes the
  // last step land exactly on the target.
  if (fadeElapsed_ < kFadeSeconds) {
    fadeElapsed_ = std::min(kFadeSeconds, fadeElapsed_ + zarn::engine::Time::UnscaledDeltaTime());
    alpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * (fadeElapsed_ / kFadeSeconds);
    ApplyAlpha();
  }
}

void CameraControlUI::ButtonViewShowOrHide() {
  if (auto* view = ButtonView.Get()) view->SetActive(true);
  if (auto* slider = CameraScaleSilder.Get()) slider->Object().SetActive(true);
  // They stay active at alpha 0 once hidden.
  fadeFrom_ = _bvToggle ? 1.0f : 0.0f;
  fadeTo_ = _bvToggle ? 0.0f : 1.0f;
  // The flag flips only after both ends of the fade were chosen from its old value. A click during
  // a fade starts from the full end value, 0 or 1, and not from the alpha reached so far.
  _bvToggle = !_bvToggle;
  fadeElapsed_ = 0;
  alpha_ = fadeFrom_;
  ApplyAlpha();
}

void CameraControlUI::ApplyAlpha() {
  const auto apply = [this](SceneObject* object) {
    if (!object) return;
    // A panel takes precedence over a widget on the same object; an object with neither is left as
    // it is.
    if (auto* panel = object->GetComponent<zarn::ui::UIPanel>()) panel->SetAlpha(alpha_);
    else if (auto* widget = object->GetComponent<zarn::ui::UIWidget>()) widget->SetAlpha(alpha_);
  };
  apply(ButtonView.Get());
  if (auto* slider = CameraScaleSilder.Get()) apply(&slider->Object());
}

void CameraControlUI::ChangeScale() {
  auto* slider = CameraScaleSilder.Get();
  auto* cam = _cam.Get();
  if (!slider || !cam) return;
  cam->fieldOfView = 30.0f + 60.0f * slider->Value();
  if (auto* label = FovLabel.Get()) label->SetText("FOV:" + Rounded2(cam->fieldOfView));
}

void CameraControlUI::OnMessage(std::string_view message) {
  if (message == "ChangeScale") ChangeScale();
}

}  // namespace ZarnAux
