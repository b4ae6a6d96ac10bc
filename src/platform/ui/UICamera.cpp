/*
 * Converts between screen pixels and world units, picks the top widget under a point and turns
 * pointer steps into handler events. The static pointer calls look up the main camera and forward
 * to its own state, so hover, press, drag and selection belong to that one component. DoPress,
 * DoMove and DoRelease form a small state machine around down_ and dragging_, and use Raycast to
 * refresh the hover. Steps arrive at once or through queue_, which OnFrame drains before it tests
 * for a long press.
 */
#include "platform/ui/UICamera.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/World.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

using engine::Application;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

ZARN_COMPONENT(UICamera);

namespace {

// The lower bound on the size keeps a zero or negative orthographicSize from dividing by zero or
// flipping the view. A 640 pixel high screen with size 1 gives 640 / 2 = 320 pixels per unit.
float PixelsPerUnit(float orthographicSize) {
  return static_cast<float>(Application::ScreenHeight()) / (2.0f * std::max(orthographicSize, 1e-6f));
}

// Whether every clipping panel on the object and above it shows the point.
bool InsideClipping(const SceneObject& object, const Vector3& worldPoint) {
  // The walk starts at the object itself, so a panel clips its own object too. Inactive or
  // disabled panels do not clip.
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (auto* p = o->GetComponent<UIPanel>(); p && p->IsActiveAndEnabled() && !p->IsVisible(worldPoint)) return false;
  }
  return true;
}

struct Candidate {
  int panelDepth;
  int depth;
  SceneObject* object;
};

template <class F>
void WalkActive(SceneObject& o, F& visit) {
  if (!o.ActiveInHierarchy()) return;
  visit(o);
  for (SceneObject* child : o.Children()) WalkActive(*child, visit);
}

// The handle is resolved at the moment of sending, so a target that no longer resolves is skipped.
void Send(const engine::Handle<SceneObject>& target, const std::function<void(UIEventHandler&)>& event) {
  if (SceneObject* o = target.Get()) SendToHandlers(*o, event);
}

}  // namespace

// Only the camera's position counts, not its rotation or scale. On a 960 x 640 screen with size 1
// and the camera at the origin, pixel (800, 480) maps to ((800 - 480) / 320, (480 - 320) / 320) =
// (1, 0.5).
Vector3 UICamera::ScreenToWorldPoint(const Vector3& screen) const {
  const float ppu = PixelsPerUnit(orthographicSize);
  const Vector3 cam = GetTransform().Position();
  return {cam.x + (screen.x - Application::ScreenWidth() / 2.0f) / ppu,
          cam.y + (screen.y - Application::ScreenHeight() / 2.0f) / ppu, cam.z + screen.z};
}

// Exact counterpart of ScreenToWorldPoint: both must use the same scale and screen centre, or hit
// tests drift away from the point asked for.
Vector3 UICamera::WorldToScreenPoint(const Vector3& world) const {
  const float ppu = PixelsPerUnit(orthographicSize);
  const Vector3 cam = GetTransform().Position();
  return {(world.x - cam.x) * ppu + Application::ScreenWidth() / 2.0f,
          (world.y - cam.y) * ppu + Application::ScreenHeight() / 2.0f, world.z - cam.z};
}

SceneObject* UICamera::Raycast(Vector2 point) const {
  const Vector3 world = ScreenToWorldPoint({point.x, point.y, 0});
  std::vector<Candidate> hits;
  auto visit = [&](SceneObject& o) {
    // The range test comes first because shifting by a negative or too large layer number is
    // undefined.
    if (o.Layer() < 0 || o.Layer() >= 32 || !(eventMask & (1 << o.Layer()))) return;
    // An object yields at most one hit. A widget that misses the point lets the next component
    // try, while a transparent or clipped one ends the search on this object.
    for (const auto& c : o.Components()) {
      auto* w = dynamic_cast<UIWidget*>(c.get());
      if (!w || !w->IsActiveAndEnabled() || !w->HasCollider()) continue;
      if (UIWidget::FinalAlpha(o) < 0.001f) break;
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      // The test uses the upright bounding rectangle of the projected corners, so a rotated widget
      // is also hit in the empty corners of that rectangle.
      for (const Vector3& corner : w->WorldCorners()) {
        const Vector3 s = WorldToScreenPoint(corner);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
      }
      if (point.x < x0 || point.x > x1 || point.y < y0 || point.y > y1) continue;
      if (!InsideClipping(o, {world.x, world.y, o.GetTransform().Position().z})) break;
      const UIPanel* panel = w->Panel();
      // A widget without a panel competes as if its panel had depth 0.
      hits.push_back({panel ? panel->Depth() : 0, w->Depth(), &o});
      break;
    }
  };
  for (SceneObject* root : engine::detail::World::Get().Roots()) WalkActive(*root, visit);
  if (hits.empty()) return nullptr;
  // Hierarchy order breaks ties: the last of equal depth is on top.
  auto top = std::max_element(hits.rbegin(), hits.rend(), [](const Candidate& a, const Candidate& b) {
    // Panel depth decides before widget depth, so (2, 0) beats (1, 50). max_element keeps the
    // first of equal maxima, and the reversed range makes that the hit collected last.
    return a.panelDepth != b.panelDepth ? a.panelDepth < b.panelDepth : a.depth < b.depth;
  });
  return top->object;
}

UICamera* UICamera::Main() { return SceneObject::FindObjectOfType<UICamera>(); }

UICamera* UICamera::FindCameraForLayer(int layer) {
  if (layer < 0 || layer >= 32) return nullptr;
  for (engine::Component* c : engine::detail::World::Get().Components()) {
    auto* cam = dynamic_cast<UICamera*>(c);
    if (cam && cam->IsActiveAndEnabled() && (cam->eventMask & (1 << layer))) return cam;
  }
  return nullptr;
}

SceneObject* UICamera::WidgetUnderScreenPoint(Vector2 p) {
  const UICamera* cam = Main();
  return cam ? cam->Raycast(p) : nullptr;
}

SceneObject* UICamera::HoveredObject() {
  const UICamera* cam = Main();
  return cam ? cam->hovered_.Get() : nullptr;
}

bool UICamera::Press(Vector2 p) {
  UICamera* cam = Main();
  if (cam) cam->DoPress(p);
  return cam != nullptr;
}

bool UICamera::Move(Vector2 p) {
  UICamera* cam = Main();
  if (cam) cam->DoMove(p);
  return cam != nullptr;
}

bool UICamera::Release(Vector2 p) {
  UICamera* cam = Main();
  if (cam) cam->DoRelease(p);
  return cam != nullptr;
}

// The main camera is looked up again for the release, after the press handlers have run.
bool UICamera::Click(Vector2 p) { return Press(p) && Release(p); }

bool UICamera::Queue(int frame, PointerAction action, Vector2 p) {
  UICamera* cam = Main();
  if (!cam) return false;
  // Kept sorted by frame; steps of one frame stay in the order queued.
  auto at = std::upper_bound(cam->queue_.begin(), cam->queue_.end(), frame,
                             [](int f, const QueuedStep& s) { return f < s.frame; });
  cam->queue_.insert(at, {frame, action, p});
  return true;
}

// The flag lasts until the next DoPress clears it, so a cancel made before the press has no effect
// on that press.
void UICamera::CancelClick() {
  if (UICamera* cam = Main()) cam->clickCancelled_ = true;
}

bool UICamera::IsPressed() {
  const UICamera* cam = Main();
  return cam && cam->down_;
}

bool UICamera::IsDragging() {
  const UICamera* cam = Main();
  return cam && cam->dragging_;
}

Vector2 UICamera::PointerPosition() {
  const UICamera* cam = Main();
  return cam ? cam->position_ : Vector2();
}

SceneObject* UICamera::PressedObject() {
  const UICamera* cam = Main();
  return cam && cam->down_ ? cam->pressed_.Get() : nullptr;
}

SceneObject* UICamera::SelectedObject() {
  const UICamera* cam = Main();
  return cam ? cam->selected_.Get() : nullptr;
}

void UICamera::SetSelectedObject(SceneObject* object) {
  if (UICamera* cam = Main()) cam->Select(object);
}

void UICamera::Select(SceneObject* object) {
  if (selected_.Get() == object) return;
  const auto previous = selected_;
  // The new selection is stored before either event goes out, so a handler told of its deselection
  // can already see the new object.
  selected_ = object;
  Send(previous, [](UIEventHandler& h) { h.OnSelect(false); });
  Send(selected_, [](UIEventHandler& h) { h.OnSelect(true); });
}

void UICamera::DoPress(Vector2 p) {
  if (down_) {
    engine::Log::Warning("UI pointer pressed while already down; the earlier press is released first");
    // Releasing at the last known position adds no extra move, and gives the earlier object its
    // closing events before its state is overwritten.
    DoRelease(position_);
  }
  position_ = pressPosition_ = p;
  hovered_ = Raycast(p);
  pressed_ = hovered_;
  down_ = true;
  dragging_ = clickCancelled_ = longPressed_ = false;
  pressTime_ = engine::Time::TimeSinceStartup();
  // The pointer state is complete by now, because the selection and press handlers may query it.
  Select(pressed_.Get());
  Send(pressed_, [](UIEventHandler& h) { h.OnPress(true); });
}

void UICamera::DoMove(Vector2 p) {
  // The delta must be taken before position_ is overwritten.
  const Vector2 delta = p - position_;
  position_ = p;
  hovered_ = Raycast(p);
  if (!down_ || !pressed_) return;
  // With a threshold of 10 and a press at (100, 100), a move to (106, 108) covers exactly 10 and
  // starts nothing. A move on to (109, 112) covers 15, so the drag starts with OnDrag(9, 12); a
  // later move to (110, 112) sends (1, 0).
  if (!dragging_) {
    if ((p - pressPosition_).Magnitude() <= dragThreshold) return;
    dragging_ = true;
    Send(pressed_, [](UIEventHandler& h) { h.OnDragStart(); });
    const Vector2 whole = p - pressPosition_;
    Send(pressed_, [whole](UIEventHandler& h) { h.OnDrag(whole); });
    return;
  }
  Send(pressed_, [delta](UIEventHandler& h) { h.OnDrag(delta); });
}

void UICamera::DoRelease(Vector2 p) {
  if (!down_) return;
  // A release at a new point counts as a move first, so it can itself start a drag and thereby
  // rule out the click.
  if (p != position_) DoMove(p);
  hovered_ = Raycast(p);
  const auto pressed = pressed_;
  const bool dragged = dragging_;
  // The test for a pressed object matters because over empty space both handles are null and would
  // compare equal.
  const bool click = !dragging_ && !clickCancelled_ && pressed && hovered_.Get() == pressed.Get();
  // State is cleared before the events are sent, from the copies above, so handlers find the
  // pointer up and can begin a new press.
  down_ = dragging_ = false;
  pressed_.Reset();
  Send(pressed, [](UIEventHandler& h) { h.OnPress(false); });
  if (dragged) Send(pressed, [](UIEventHandler& h) { h.OnDragEnd(); });
  else if (click) Send(pressed, [](UIEventHandler& h) { h.OnClick(); });
}

void UICamera::OnFrame() {
  const int frame = engine::Time::FrameCount();
  while (!queue_.empty() && queue_.front().frame <= frame) {
    // The step is copied and erased before it runs, since a handler may call Queue and change the
    // vector. A step added that way for this frame or an earlier one is still delivered in this
    // loop.
    const QueuedStep step = queue_.front();
    queue_.erase(queue_.begin());
    switch (step.action) {
      case PointerAction::Press: DoPress(step.point); break;
      case PointerAction::Move: DoMove(step.point); break;
      case PointerAction::Release: DoRelease(step.point); break;
    }
  }
  if (down_ && !dragging_ && !longPressed_ && pressed_ &&
      engine::Time::TimeSinceStartup() - pressTime_ >= longPressSeconds) {
    // Set before sending so that one press reports a long press once; DoPress clears it.
    longPressed_ = true;
    Send(pressed_, [](UIEventHandler& h) { h.OnLongPress(); });
  }
}

void UICamera::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UICamera");
  f.Read("eventMask", eventMask);
  f.Read("orthographicSize", orthographicSize);
  f.Read("dragThreshold", dragThreshold);
  f.Read("longPressSeconds", longPressSeconds);
  f.Read("allowMultiTouch", allowMultiTouch);
}

}  // namespace zarn::ui
