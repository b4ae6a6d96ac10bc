#pragma once
// Two camera tools placed in scenes:
//
// CameraScale, on a slider: ChangeScale sets the main camera's field of view
// (30 to 90 degrees); ChangeRotateY sets the battle camera's following offset
// (FollowMultiTargets: 30 down to -20) or its static pitch (Static: 60 down
// to 10 degrees, keeping the camera's yaw). Fields "label" (the readout) and
// "label1" (an optional position readout) are paths; the slider sends
// "ChangeScale" or "ChangeRotateY".
//
// CameramanController: a free-fly cameraman. W, A, S, D move it along its own
// forward, left, back and right; Q and E turn its yaw; the arrows move the
// camera's orbit angles. The camera sits at the cameraman's position plus the
// orbit rotation times forward times Distance, looking along the orbit. The
// "Character" object's animator gets "Speed" 1 in a frame the cameraman moved,
// else 0. Fields: "Character", "Camera" (paths from the scene's roots),
// "Distance", "RotationUpAndDwon", "RotationLeftAndRight", "moveSpeed",
// "rotateSpeed". Main thread.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/UIEvents.h"

#include <string>
#include <string_view>

namespace zarn::engine {
class Animator;
class Camera;
}  // namespace zarn::engine
namespace zarn::ui {
class UILabel;
class UIProgressBar;
}  // namespace zarn::ui

namespace ZarnAux {

class CameraScale final : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  void Deserialize(const zarn::io::Json& fields) override;
  void ChangeScale();
  void ChangeRotateY();
  void OnMessage(std::string_view message) override;

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  [[nodiscard]] float SliderValue() const;
  zarn::engine::Handle<zarn::engine::Camera> cam;
  zarn::engine::Handle<zarn::ui::UILabel> label, label1;
  std::string labelPath_ = "label", label1Path_;
};

class CameramanController final : public zarn::engine::Component {
public:
  float Distance = -10;
  float RotationUpAndDwon = 30;
  float RotationLeftAndRight = 0;
  bool EnableMouseControl = false;
  float moveSpeed = 0.1f;
  float rotateSpeed = 1;
  float scrollSpeed = 0.5f;

  void Deserialize(const zarn::io::Json& fields) override;
  void SetCharacter(zarn::engine::SceneObject* character);
  void SetCamera(zarn::engine::SceneObject* camera);

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  std::string characterPath_, cameraPath_;
  zarn::engine::Handle<zarn::engine::SceneObject> Character, Camera;
  zarn::engine::Handle<zarn::engine::Animator> _animator;
  zarn::engine::Vector3 _lastPos;
};

}  // namespace ZarnAux
