#pragma once
// Clips the particles and 3D models shown inside a scroll view to its visible
// rectangle, through one of the render facade's eight stencil-test areas.
//
// Opening a clip works out the rectangle in screen pixels from the scroll
// view's clipping panel (its size turned from UI units into pixels by the UI
// root's active height over the screen height) placed at a position in world
// units (the view's own by default), gives the particle systems under the
// object the area's stencil-test shader variant, and enables the area. A clip
// may instead take the shape of a renderer. The object that opened the last
// clip is CurrentObj; when it is deactivated its area closes, while the
// deactivation of any other object leaves every area as it is.
//
// Renderers whose shader has no stencil-test variant keep their material;
// the others get a copy of it with the variant. Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace zarn::engine {
class Renderer;
class SceneObject;
}  // namespace zarn::engine
namespace zarn::ui {
class UIScrollView;
}

namespace ZarnGameUI {

class ScrollViewScissor : public zarn::engine::Component {
public:
  static inline zarn::engine::Handle<zarn::engine::SceneObject> CurrentObj;

  zarn::engine::Handle<zarn::ui::UIScrollView> scrollView;
  float scale = 1.0f;  // 1 / the UI root's local x scale: world units to UI units
  float ratio = 1.0f;  // UI units per screen pixel
  // The last clip rectangle, top-left corner and size in screen pixels (y
  // counted from the top of the screen).
  float w = 0.0f;
  float h = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  int areaID = 0;  // the stencil-test area, 0 to 7

  // At the scroll view's world position, or at (posX, posY) in world units.
  void Scissor();
  void Scissor(float posX, float posY);
  // Shaped by the renderer; the stencil shader goes to the particle systems
  // under the object only, or to every renderer under it.
  void ScissorByRenderer(zarn::engine::Renderer* renderer, bool isOnlyScissorParticle = true);
  void SetAreaID(int id) { areaID = id; }
  static void DisableAllSTAreas();

protected:
  void OnDeactivated() override;

private:
  // Takes the scroll view and the two factors once; false (an error in the
  // log) without a scroll view, a clipping panel's view or a UI root.
  bool SetUp();
  void Open(float posX, float posY);
  void SwapShaders(bool particlesOnly);
  void SwapShader(zarn::engine::Renderer& renderer);
};

}  // namespace ZarnGameUI
