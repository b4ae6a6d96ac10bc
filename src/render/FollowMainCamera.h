#pragma once
// Makes its object trail the main camera: each frame it moves and turns
// toward the main camera's pose by 10 × the frame time.
#include "platform/engine/Component.h"

class FollowMainCamera : public zarn::engine::Component {
public:
  static constexpr float kSmooth = 10.0f;

protected:
  void OnFrame() override;
};
