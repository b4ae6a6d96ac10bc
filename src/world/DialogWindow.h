#pragma once
// A 3D speech bubble that keeps its size on screen: each frame, when the
// distance between its root and the game camera (their local positions)
// changed, its own scale becomes that distance divided by the ratio, in x and
// y (z 0). Field: "GameCamera" (path of the camera object).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>

namespace ZarnGamePlay {

class DialogWindow : public zarn::engine::Component {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> GameCamera;

  [[nodiscard]] float Scale() const noexcept { return _scale; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  float _distance = 0.0f;
  float _scale = 0.0f;
  float _ratio = 500.0f;
  std::string cameraPath_;
};

}  // namespace ZarnGamePlay
