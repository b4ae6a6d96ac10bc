#pragma once
// Keeps a widget over a point of the 3D scene: each frame (and at once on
// RefreshState) the target's world position is seen by the game camera as a
// screen point, that point (at depth 0) is turned into a world point of the
// UI camera, and the widget's object is placed there, raised by Offset UI
// units along its parent's up axis. Without a target or either camera it
// stays where it is.
//
// Fields: "Offset" (0).
#include "platform/engine/Camera.h"
#include "platform/engine/ChainStamp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

namespace zarn::ui {

class UIFollowTarget : public engine::Component {
public:
  // The object followed (its transform's world position).
  engine::Handle<engine::SceneObject> target;
  engine::Handle<engine::Camera> gameCamera;
  engine::Handle<engine::Camera> uiCamera;
  float Offset = 0.0f;

  void RefreshState();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnLateFrame() override { RefreshState(); }

private:
  engine::KeptInverse parentPose_;
};

}  // namespace zarn::ui
