#pragma once
// Keeps a widget over a point of the 3D scene. Each frame, with a target and
// a game camera, the target's world position is seen by the game camera as a
// viewport point p (x and y from 0 to 1, z its distance). The target is in
// view when the game camera is orthographic or p lies in front of it, and,
// with disableIfInvisible, p's x and y lie strictly inside the view; the
// follower shows its direct children only while the target is in view. In
// view, the object is put at p as seen by the UI camera, and its local
// position becomes (floor x, floor y + Offset, 0): whole UI units, so the
// widget's pixels do not swim.
//
// On its first frame a follower without a target logs an error and switches
// itself off; an empty camera is filled with the camera that draws the
// target's layer (the game camera) or the follower's own layer (the UI
// camera); then the follower hides its children until a placement finds the
// target in view.
//
// Fields: "disableIfInvisible" (true), "Offset" (0).
#include "platform/engine/Camera.h"
#include "platform/engine/ChainStamp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>

namespace zarn::ui {

class UIFollowTarget : public engine::Component {
public:
  // The object followed (its transform's world position).
  engine::Handle<engine::SceneObject> target;
  engine::Handle<engine::Camera> gameCamera;
  engine::Handle<engine::Camera> uiCamera;
  bool disableIfInvisible = true;
  float Offset = 0.0f;

  // Hides the follower until the next placement finds its target in view.
  void RefreshState() { SetVisible(false); }
  // Activates or deactivates every direct child of the object.
  void SetVisible(bool visible);
  [[nodiscard]] bool IsVisible() const noexcept { return mIsVisible; }
  // The per-frame placement, also run by an owner that places its widget at
  // once.
  void Place();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFirstFrame() override;
  void OnLateFrame() override { Place(); }
  // After each placement, with whether the target was in view.
  virtual void OnUpdate(bool /*isVisible*/) {}

private:
  // Where the UI camera's viewport point lands in the widget's parent.
  [[nodiscard]] engine::Vector3 LocalOfViewportPoint(const engine::Camera& ui, const engine::Vector3& viewport);
  // The same worked out in full (in the world without a parent).
  [[nodiscard]] static engine::Vector3 LocalOf(const engine::Camera& ui, const engine::Transform* parent,
                                               const engine::Vector3& viewport);
  // Works the orthographic mapping below out for this camera view and parent.
  void KeepMap(const engine::Camera& ui, const engine::Transform* parent, std::uint64_t view);
  // An orthographic camera's viewport-to-world mapping and the parent's
  // inverse pose are both affine, so the whole mapping is kept while the
  // camera's view (ViewKey) and the parent's chain stay.
  struct ViewportMap {
    const engine::Camera* camera = nullptr;
    std::uint64_t cameraView = 0;
    const engine::Transform* parent = nullptr;
    engine::ChainStamp parentChain;
    engine::Vector3 origin, perX, perY, perZ;
  };
  ViewportMap viewportMap_;
  bool mIsVisible = false;
};

}  // namespace zarn::ui
