#pragma once
// Moves or turns the camera on its object by touch drags: Horizontal slides
// it sideways by the drag's world distance, Rotation turns it about the
// vertical axis through the scene's rotate flag. Drags that begin or move
// over a UI widget are ignored. The drag handlers are registered while the
// component is active.
//
// Scene field: "SlideMode" (0 Horizontal, 1 Rotation).
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <memory>

namespace zarn::engine {
class Camera;
}

namespace ZarnRender {

class SlideCamera : public zarn::engine::Component {
public:
  enum class SlideType : int { Horizontal = 0, Rotation = 1 };
  static constexpr float kRotationDegreesPerUnit = 15.0f;

  SlideType SlideMode = SlideType::Horizontal;

  [[nodiscard]] bool IsDragging() const noexcept { return _isDraging; }
  [[nodiscard]] float Speed() const noexcept { return _speed; }

  // The drag handlers (the gesture recogniser's).
  void OnDragBegin(zarn::engine::Vector2 finger, zarn::engine::Vector2 start);
  void OnDragMove(zarn::engine::Vector2 finger, zarn::engine::Vector2 delta);
  void OnDragEnd(zarn::engine::Vector2 finger);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  void OnLateFrame() override;

private:
  [[nodiscard]] static bool OverWidget();

  float _smooth = 3;
  float _offsetX = 15;
  float _speed = 0;
  bool _isDraging = false;
  zarn::engine::Vector3 _newPos;
  zarn::engine::Vector2 _oldFingerPos, _newFingerPos;
  zarn::engine::Vector3 _startPos, _endPos;
  zarn::engine::Handle<zarn::engine::Camera> _camera;
  zarn::engine::Handle<zarn::engine::SceneObject> _rotateFlag;
  std::unique_ptr<zarn::device::GestureRecognizer> gestures_;
  zarn::device::GestureRecognizer::Subscription dragBegin_, dragMove_, dragEnd_;
};

}  // namespace ZarnRender
