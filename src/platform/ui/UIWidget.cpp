/*
 * Gives widgets their geometry, inherited alpha and horizontal anchoring. LocalRect is the base of
 * it: WorldCorners, the bounds of a subtree and the anchoring all start from it, and it refreshes
 * content-driven sizes before reading them. Anchoring runs from the frame walk or on demand,
 * measures the parent through AnchorRectOf and rewrites width and x position. Parents are walked
 * upward for panel and alpha, children downward for bounds.
 */
#include "platform/ui/UIWidget.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

using engine::Rect;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

ZARN_COMPONENT(UIWidget);

// Relies on the order of Pivot, three to a row from the top. Right is 5: column 2 gives x = 1, row
// 1 gives y = 0.5.
Vector2 PivotOffset(Pivot pivot) noexcept {
  const int i = static_cast<int>(pivot);
  return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

void UIWidget::SetDimensions(int width, int height) {
  width_ = std::max(width, 2);
  height_ = std::max(height, 2);
}

Rect UIWidget::LocalRect() const {
  // Must come before width_ and height_ are read, as it may change them. A centred 100 x 100
  // widget then gives (-50, -50, 100, 100).
  UpdateLayout();
  const Vector2 p = PivotOffset(pivot_);
  return {-p.x * width_, -p.y * height_, static_cast<float>(width_), static_cast<float>(height_)};
}

std::array<Vector3, 4> UIWidget::WorldCorners() const {
  const Rect r = LocalRect();
  const auto& t = Object().GetTransform();
  return {t.TransformPoint({r.XMin(), r.YMin(), 0}), t.TransformPoint({r.XMin(), r.YMax(), 0}),
          t.TransformPoint({r.XMax(), r.YMax(), 0}), t.TransformPoint({r.XMax(), r.YMin(), 0})};
}

UIPanel* UIWidget::Panel() const {
  for (SceneObject* o = &Object(); o; o = o->Parent()) {
    if (auto* p = o->GetComponent<UIPanel>()) return p;
  }
  return nullptr;
}

// Every widget and panel on the way up counts, even a disabled one: two alphas of 0.5 draw at
// 0.25.
float UIWidget::FinalAlpha(const SceneObject& object) {
  float alpha = 1.0f;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (auto* w = dynamic_cast<const UIWidget*>(c.get())) alpha *= w->Alpha();
      else if (auto* p = dynamic_cast<const UIPanel*>(c.get())) alpha *= p->Alpha();
    }
  }
  return alpha;
}

namespace {

// The corners, in the space of `relativeTo`, of the enabled widgets on `object`
// and its descendants active in the hierarchy, taken in depth-first order and
// walked in place (a layout measures its children this way every time it lays out).
class CornerSpan {
public:
  explicit CornerSpan(const engine::Transform& relativeTo) : relativeTo_(relativeTo) {}

  void Widen(const SceneObject& object) {
    // An inactive object ends the walk for its whole subtree, while a disabled widget below is
    // skipped alone and its children still count.
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
      const auto* w = dynamic_cast<const UIWidget*>(component.get());
      if (!w || !w->Enabled()) continue;
      for (const Vector3& corner : w->WorldCorners()) {
        const Vector3 p = relativeTo_.InverseTransformPoint(corner);
        // The first corner sets both limits; starting from zero would wrongly pull the origin into
        // the bounds.
        lo_ = any_ ? Vector3::Min(lo_, p) : p;
        hi_ = any_ ? Vector3::Max(hi_, p) : p;
        any_ = true;
      }
    }
    for (const SceneObject* child : object.Children()) Widen(*child);
  }

  [[nodiscard]] engine::Bounds Bounds() const {
    engine::Bounds b;
    if (any_) b.SetMinMax(lo_, hi_);
    return b;
  }

private:
  // Held by reference, so the transform must outlive the span.
  const engine::Transform& relativeTo_;
  bool any_ = false;
  Vector3 lo_, hi_;
};

}  // namespace

engine::Bounds UIWidget::RelativeBounds(const engine::Transform& relativeTo, const SceneObject& content) {
  CornerSpan span(relativeTo);
  span.Widen(content);
  return span.Bounds();
}

std::optional<Rect> AnchorRectOf(const SceneObject& object) {
  if (auto* w = object.GetComponent<UIWidget>()) return w->LocalRect();
  // A panel that does not clip has no rectangle of its own, so the root is tried next.
  if (auto* p = object.GetComponent<UIPanel>(); p && p->clipping != Clipping::None) return p->ClipRect();
  if (auto* root = object.GetComponent<UIRoot>()) {
    const Vector2 s = root->ScreenSize();
    // Centred on the object: a screen of 800 x 600 runs from -400 to 400 and from -300 to 300.
    return Rect(-s.x / 2, -s.y / 2, s.x, s.y);
  }
  return std::nullopt;
}

void UIWidget::UpdateAnchors() {
  // A widget with no anchored edge has nothing to do each frame: it leaves the
  // frame walk until anchors set from code are applied here.
  const bool anchored = leftAnchor.set || rightAnchor.set;
  engine::SetOnFrameWanted(*this, anchored);
  if (!anchored) return;
  SceneObject* parent = Object().Parent();
  if (!parent) return;
  const auto target = AnchorRectOf(*parent);
  if (!target) return;
  auto& t = Object().GetTransform();
  const Rect mine = LocalRect();
  const Vector3 pos = t.LocalPosition();
  // Edges are worked out in the parent's space. In a centred parent 200 wide, a left edge at 0
  // plus 10 is -90 and a right edge at 1 minus 10 is 90, giving width 180 and, with a centre
  // pivot, x = 0. An edge without an anchor stays put, so the width changes instead.
  float left = pos.x + mine.XMin();
  float right = pos.x + mine.XMax();
  if (leftAnchor.set) left = target->XMin() + leftAnchor.relative * target->width + leftAnchor.absolute;
  if (rightAnchor.set) right = target->XMin() + rightAnchor.relative * target->width + rightAnchor.absolute;
  const int width = static_cast<int>(std::lround(right - left));
  SetDimensions(width, height_);
  // Uses width_ after SetDimensions, which may have raised it to the minimum, so the left edge
  // holds its place.
  t.SetLocalPosition({left + PivotOffset(pivot_).x * static_cast<float>(width_), pos.y, pos.z});
}

void UIWidget::OnFrame() { UpdateAnchors(); }

namespace {

// The default lets an anchor with only "absolute" stick to its own side, 0 for left and 1 for
// right. A missing or malformed entry leaves the anchor as it was.
void ReadAnchor(const Fields& f, const char* key, AnchorPoint& out, float defaultRelative) {
  const auto* v = f.Find(key);
  if (!v) return;
  if (!v->is_object()) return f.Bad(key, "is not an anchor object");
  out.set = true;
  out.relative = v->value("relative", defaultRelative);
  out.absolute = v->value("absolute", 0);
}

}  // namespace

void UIWidget::ReadWidgetFields(const Fields& f) {
  int w = width_, h = height_;
  f.Read("width", w);
  f.Read("height", h);
  width_ = std::max(w, 2);
  height_ = std::max(h, 2);
  f.ReadEnum("pivot", pivot_, {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"});
  f.Read("depth", depth_);
  f.Read("color", color_);
  // Starts from the alpha of the colour just read, so this has to follow "color" for "alpha" to
  // win.
  float alpha = color_.a;
  f.Read("alpha", alpha);
  SetAlpha(alpha);
  f.Read("collider", collider_);
  ReadAnchor(f, "leftAnchor", leftAnchor, 0.0f);
  ReadAnchor(f, "rightAnchor", rightAnchor, 1.0f);
}

void UIWidget::Deserialize(const zarn::io::Json& fields) { ReadWidgetFields(Fields(fields, TypeName())); }

}  // namespace zarn::ui
