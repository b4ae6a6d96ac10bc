#pragma once
// A radial count-down clock: the filled sprite Progress runs from 1 to 0 over
// the duration while the Pointer turns with it, (0, 0, fill x 360) degrees,
// the other way round (negative angles) when the sprite fills inverted.
//
// Fields: "Progress" (a filled sprite), "Pointer" (an object), paths below
// the object.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace zarn::ui {
class UISprite;
}

namespace ZarnGameUI {

class CountDownClock : public zarn::engine::Component {
public:
  zarn::ui::UISprite* Progress = nullptr;
  zarn::engine::SceneObject* Pointer = nullptr;

  void StartCountDown(float duration);
  [[nodiscard]] bool IsCounting() const noexcept { return _isStart; }
  // The pointer's last z angle in degrees.
  [[nodiscard]] float PointerAngle() const noexcept { return pointerAngle_; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void Reset();

  bool _isClockwise = false;
  bool _isStart = false;
  float _flag = 1;
  float _duration = 0;
  float pointerAngle_ = 0;
  std::string progressPath_, pointerPath_;
};

}  // namespace ZarnGameUI
