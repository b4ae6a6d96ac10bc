/*
 * Scrolls by shifting the object and its panel's clip offset in opposite directions. Pointer drags
 * and scroll bar changes both end in MoveRelative, which then writes the new state back to the
 * bars; updatingBars_ stops that write from being taken for a user's move. Positions are not
 * stored but measured afresh from the content's bounds and the clip region. Without a UIPanel on
 * the same object, scrolling does nothing.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIWidget.h"

#include <algorithm>

namespace zarn::ui {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

ZARN_COMPONENT(UIScrollView);
ZARN_COMPONENT(UIDragScrollView);

UIPanel* UIScrollView::Panel() const { return GetComponent<UIPanel>(); }

engine::Bounds UIScrollView::ContentBounds() const {
  return UIWidget::RelativeBounds(GetTransform(), Object());
}

namespace {

// Content that overhangs the region by less than this does not scroll: the
// bounds pass through world space and come back with rounding noise.
constexpr float kMinExcess = 0.01f;

// The part of the content's range [lo, hi] the region [vlo, vhi] has moved
// through: 0 with the region's start at the content's start (`fromHigh`: the
// top), 1 with its end at the content's end.
float Amount(float lo, float hi, float vlo, float vhi, bool fromHigh) {
  // Content 0 to 300 with a region 50 to 150 has an excess of 200: measured from the low end the
  // result is 50 / 200 = 0.25, from the high end 150 / 200 = 0.75.
  const float excess = (hi - lo) - (vhi - vlo);
  if (excess < kMinExcess) return 0.0f;
  return fromHigh ? (hi - vhi) / excess : (vlo - lo) / excess;
}

}  // namespace

Vector2 UIScrollView::DragAmount() const {
  const UIPanel* panel = Panel();
  if (!panel) return {};
  const engine::Bounds b = ContentBounds();
  const engine::Rect r = panel->ClipRect();
  return {Amount(b.Min().x, b.Max().x, r.XMin(), r.XMax(), false),
          Amount(b.Min().y, b.Max().y, r.YMin(), r.YMax(), true)};
}

// The inverse of DragAmount. For content 0 to 300 and a region 50 to 150, x = 0.5 wants the region
// to start at 100, so at scale 1 the object moves by -50. The arguments are not clamped here;
// RestrictWithinBounds does that for its own call.
void UIScrollView::SetDragAmount(float x, float y) {
  UIPanel* panel = Panel();
  if (!panel) return;
  const engine::Bounds b = ContentBounds();
  const engine::Rect r = panel->ClipRect();
  // Starting from the present corner makes the move zero on an axis that the movement locks.
  Vector2 target = {r.XMin(), r.YMax()};  // the region's top-left corner wanted
  if (movement != Movement::Vertical) {
    const float excess = b.Size().x - r.width < kMinExcess ? 0.0f : b.Size().x - r.width;
    target.x = b.Min().x + x * excess;
  }
  if (movement != Movement::Horizontal) {
    const float excess = b.Size().y - r.height < kMinExcess ? 0.0f : b.Size().y - r.height;
    target.y = b.Max().y - y * excess;
  }
  // The region moves by (target - corner) in local space: the object moves the other way.
  const Vector3 scale = GetTransform().LocalScale();
  // Scaled because MoveRelative expects the parent's units, whereas the bounds and the region are
  // local.
  MoveRelative({(r.XMin() - target.x) * scale.x, (r.YMax() - target.y) * scale.y});
}

void UIScrollView::MoveRelative(Vector2 delta) {
  UIPanel* panel = Panel();
  if (!panel) return;
  if (movement == Movement::Horizontal) delta.y = 0;
  if (movement == Movement::Vertical) delta.x = 0;
  auto& t = GetTransform();
  const Vector3 scale = t.LocalScale();
  t.SetLocalPosition(t.LocalPosition() + Vector3(delta.x, delta.y, 0));
  // The clip offset is in local units: at scale 2, a move of 10 changes it by 5. An axis with zero
  // scale leaves it alone instead of dividing by zero.
  panel->clipOffset -= Vector2(scale.x != 0 ? delta.x / scale.x : 0, scale.y != 0 ? delta.y / scale.y : 0);
  UpdateScrollbars();
}

void UIScrollView::RestrictWithinBounds() {
  const Vector2 a = DragAmount();
  const Vector2 clamped{engine::Mathf::Clamp01(a.x), engine::Mathf::Clamp01(a.y)};
  if (clamped != a) SetDragAmount(clamped.x, clamped.y);
}

// The path is resolved once and then cleared. Each call adds another listener to the bar, so bind
// a bar only once.
void UIScrollView::BindScrollBar(engine::Handle<UIScrollBar>& bar, std::string& path, bool horizontal) {
  if (!path.empty()) {
    if (SceneObject* o = ResolvePath(Object(), path)) bar = o->GetComponent<UIScrollBar>();
    path.clear();
  }
  if (UIScrollBar* b = bar.Get()) {
    UIEventDelegate follow;
    // The listener holds a handle, not a bare pointer, because the bar may outlive the view.
    engine::Handle<UIScrollView> self(this);
    follow.callback = [self, horizontal] {
      UIScrollView* view = self.Get();
      UIProgressBar* changed = UIProgressBar::Current();
      if (!view || !changed || view->updatingBars_) return;
      // The other axis is passed its current amount, so moving one bar leaves it where it is.
      const Vector2 a = view->DragAmount();
      if (horizontal) view->SetDragAmount(changed->Value(), a.y);
      else view->SetDragAmount(a.x, changed->Value());
    };
    b->onChange.push_back(std::move(follow));
  }
}

void UIScrollView::UpdateScrollbars() {
  const UIPanel* panel = Panel();
  if (!panel || updatingBars_) return;
  // Setting a bar's value can run the listener bound above, which would scroll the view and come
  // back here; the flag breaks that loop.
  updatingBars_ = true;
  const engine::Bounds b = ContentBounds();
  const engine::Rect r = panel->ClipRect();
  const Vector2 a = DragAmount();
  if (UIScrollBar* bar = horizontalBar_.Get()) {
    // The visible share: a region of 100 over content of 400 gives 0.25. Empty content counts as
    // fully visible.
    bar->SetBarSize(b.Size().x > 0 ? r.width / b.Size().x : 1.0f);
    bar->SetValue(a.x);
  }
  if (UIScrollBar* bar = verticalBar_.Get()) {
    bar->SetBarSize(b.Size().y > 0 ? r.height / b.Size().y : 1.0f);
    bar->SetValue(a.y);
  }
  updatingBars_ = false;
}

void UIScrollView::OnPress(bool pressed) {
  // Limits apply at release only, so during a drag the content can be pulled past its ends.
  if (!pressed && restrictWithinPanel) RestrictWithinBounds();
}

void UIScrollView::OnDrag(Vector2 delta) {
  // Screen pixels to the parent's UI units, through the camera that shows the view.
  const UICamera* cam = UICamera::FindCameraForLayer(Object().Layer());
  if (!cam) return;
  const Vector3 w0 = cam->ScreenToWorldPoint({0, 0, 0});
  const Vector3 w1 = cam->ScreenToWorldPoint({delta.x, delta.y, 0});
  const auto* parent = GetTransform().Parent();
  // Converting two points and subtracting them leaves a pure displacement, free of the camera's
  // and the parent's own positions.
  const Vector3 local = parent ? parent->InverseTransformPoint(w1) - parent->InverseTransformPoint(w0) : w1 - w0;
  MoveRelative({local.x, local.y});
}

void UIScrollView::DumpDetails(std::string& out) const {
  const Vector2 a = DragAmount();
  out += " drag=" + FormatForDump(a.x) + "," + FormatForDump(a.y);
}

void UIScrollView::OnCreated() {
  BindScrollBar(horizontalBar_, horizontalBarPath_, true);
  BindScrollBar(verticalBar_, verticalBarPath_, false);
  // Comes after the binding, since it reaches the bars through the handles set there.
  UpdateScrollbars();
}

// The bar paths are only stored here and are looked up in OnCreated, so they must be read before
// it runs.
void UIScrollView::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIScrollView");
  f.ReadEnum("movement", movement, {"Horizontal", "Vertical", "Unrestricted"});
  f.Read("restrictWithinPanel", restrictWithinPanel);
  f.Read("horizontalScrollBar", horizontalBarPath_);
  f.Read("verticalScrollBar", verticalBarPath_);
}

// The search starts at the parent, so a view on the item's own object is not considered. It is
// repeated for each event and so follows a change of parent.
UIScrollView* UIDragScrollView::View() const {
  for (SceneObject* o = Object().Parent(); o; o = o->Parent()) {
    if (auto* v = o->GetComponent<UIScrollView>()) return v;
  }
  return nullptr;
}

void UIDragScrollView::OnPress(bool pressed) {
  // If the nearest view is disabled the event is dropped, not handed to a view further up.
  if (UIScrollView* v = View(); v && v->IsActiveAndEnabled()) v->OnPress(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
  if (UIScrollView* v = View(); v && v->IsActiveAndEnabled()) v->OnDrag(delta);
}

}  // namespace zarn::ui
