#pragma once
// The UI camera ("camera_ui/Camera" in the game's scenes): turns screen points
// into UI world points and back, finds the widget under a screen point, and
// delivers the pointer to the widgets.
//
// Screen: pixels from the bottom-left corner, Application::ScreenWidth() x
// ScreenHeight(). The camera is orthographic: the screen's height spans
// 2 x orthographicSize world units centred on the camera's position (with a
// UI root's scale of 2 / active height, the UI's active height).
//
// Hit test (Raycast): among the active objects on a layer of `eventMask`
// (default: layer 8 only), the enabled widgets with a collider whose screen
// rectangle holds the point, that are not fully transparent (final alpha
// below 0.001) and that lie inside every clipping panel above them. The top
// one wins: the deeper panel, then the deeper widget, then the later one in
// hierarchy order (roots in creation order, each depth first). The result is
// the widget's object; null when there is none.
//
// Pointer: one finger. Press, Move and Release act at once; Queue schedules
// them for a frame, and the camera delivers queued steps in its OnFrame once
// that frame has begun, in the order they were queued. Events go to one object
// each (see UIEventHandler):
//   Press    the object under the point becomes hovered, pressed and selected
//            (OnSelect(false) to the one selected before, OnSelect(true) to
//            it), then gets OnPress(true);
//   Move     the hovered object follows the point; once the pointer is more
//            than dragThreshold pixels from where it went down, the pressed
//            object gets OnDragStart and then OnDrag(delta) on every move (the
//            first with the whole way since the press);
//   Release  the pressed object gets OnPress(false), then OnDragEnd after a
//            drag, or OnClick when the release point is over the same object
//            and the click was not cancelled (CancelClick).
// A press held without a drag for longPressSeconds of unscaled time gets
// OnLongPress once, in the camera's OnFrame; the release still clicks.
//
// Fields: "eventMask" (layer bits), "orthographicSize" (1), "dragThreshold"
// (10 pixels), "longPressSeconds" (0.5), "allowMultiTouch" (recorded only).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <vector>

namespace zarn::ui {

enum class PointerAction { Press, Move, Release };

class UICamera : public engine::Component {
public:
  int eventMask = 1 << 8;
  float orthographicSize = 1.0f;
  float dragThreshold = 10.0f;
  float longPressSeconds = 0.5f;
  bool allowMultiTouch = false;

  [[nodiscard]] engine::Vector3 ScreenToWorldPoint(const engine::Vector3& screen) const;
  [[nodiscard]] engine::Vector3 WorldToScreenPoint(const engine::Vector3& world) const;
  // The object of the top widget under the screen point, or null.
  [[nodiscard]] engine::SceneObject* Raycast(engine::Vector2 screenPoint) const;

  // The first active and enabled UI camera, or null.
  [[nodiscard]] static UICamera* Main();
  // The first active UI camera whose event mask holds the layer, or null.
  [[nodiscard]] static UICamera* FindCameraForLayer(int layer);
  // Raycast through the main UI camera; null without one.
  [[nodiscard]] static engine::SceneObject* WidgetUnderScreenPoint(engine::Vector2 screenPoint);
  // The object under the pointer's last position (null before the pointer was
  // used, over no widget, or without a UI camera).
  [[nodiscard]] static engine::SceneObject* HoveredObject();

  // The pointer, through the main UI camera; false (nothing done) without one.
  static bool Press(engine::Vector2 screenPoint);
  static bool Move(engine::Vector2 screenPoint);
  static bool Release(engine::Vector2 screenPoint);
  // Press and release at one point.
  static bool Click(engine::Vector2 screenPoint);
  // Schedules a step for the start of a frame (Time::FrameCount numbering).
  static bool Queue(int frame, PointerAction action, engine::Vector2 screenPoint);
  // The touch in progress makes no click when it is released.
  static void CancelClick();

  [[nodiscard]] static bool IsPressed();
  [[nodiscard]] static bool IsDragging();
  [[nodiscard]] static engine::Vector2 PointerPosition();
  [[nodiscard]] static engine::SceneObject* PressedObject();
  [[nodiscard]] static engine::SceneObject* SelectedObject();
  // Moves the selection (OnSelect to the old and the new object).
  static void SetSelectedObject(engine::SceneObject* object);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFrame() override;

private:
  struct QueuedStep {
    int frame;
    PointerAction action;
    engine::Vector2 point;
  };

  void DoPress(engine::Vector2 p);
  void DoMove(engine::Vector2 p);
  void DoRelease(engine::Vector2 p);
  void Select(engine::SceneObject* object);

  std::vector<QueuedStep> queue_;
  engine::Handle<engine::SceneObject> hovered_;
  engine::Handle<engine::SceneObject> pressed_;
  engine::Handle<engine::SceneObject> selected_;
  engine::Vector2 position_;
  engine::Vector2 pressPosition_;
  double pressTime_ = 0.0;
  bool down_ = false;
  bool dragging_ = false;
  bool clickCancelled_ = false;
  bool longPressed_ = false;
};

}  // namespace zarn::ui
