#pragma once
// Base of every drawn widget (label, sprite, texture, plain widget): a
// rectangle of width x height UI units around its object's position, placed
// by its pivot, with a depth (higher draws on top within its panel) and a
// colour whose alpha is the widget's alpha, the usual way to show (1) and
// hide (0) a widget with everything under it: the alpha an object is drawn
// with (FinalAlpha) is the product of the widget and panel alphas on it and on
// all of its ancestors.
//
// Fields: "width", "height" (whole units, at least 2 as the toolkit keeps
// them), "pivot" (TopLeft, Top, TopRight, Left, Center, Right, BottomLeft,
// Bottom, BottomRight; default Center), "depth", "color", "alpha" (after
// "color"), "collider" (bool: the widget takes pointer events), "leftAnchor"
// and "rightAnchor" ({"relative": r, "absolute": a}: the edge sits at r of
// the parent's rectangle, 0 its left, 1 its right, plus a units; the parent's
// rectangle is its widget, its clipping panel or, for the UI root, the
// screen). Anchored edges are applied each frame and by UpdateAnchors.
#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"

#include <array>
#include <optional>
#include <string>

namespace zarn::ui {

class Fields;
class UIPanel;

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// (0, 0) bottom-left to (1, 1) top-right.
[[nodiscard]] engine::Vector2 PivotOffset(Pivot pivot) noexcept;

struct AnchorPoint {
  bool set = false;
  float relative = 0.0f;
  int absolute = 0;
};

class UIWidget : public engine::Component, public UIDumpable {
public:
  [[nodiscard]] int Width() const {
    UpdateLayout();
    return width_;
  }
  [[nodiscard]] int Height() const {
    UpdateLayout();
    return height_;
  }
  void SetWidth(int width) { SetDimensions(width, height_); }
  void SetHeight(int height) { SetDimensions(width_, height); }
  virtual void SetDimensions(int width, int height);

  [[nodiscard]] Pivot GetPivot() const noexcept { return pivot_; }
  void SetPivot(Pivot pivot) noexcept { pivot_ = pivot; }
  [[nodiscard]] int Depth() const noexcept { return depth_; }
  void SetDepth(int depth) noexcept { depth_ = depth; }
  [[nodiscard]] const engine::Color& GetColor() const noexcept { return color_; }
  void SetColor(const engine::Color& color) noexcept { color_ = color; }
  [[nodiscard]] float Alpha() const noexcept { return color_.a; }
  void SetAlpha(float alpha) noexcept { color_.a = engine::Mathf::Clamp01(alpha); }
  [[nodiscard]] bool HasCollider() const noexcept { return collider_; }
  void SetCollider(bool on) noexcept { collider_ = on; }
  // The visible part of the rectangle, as fractions (x0, y0, x1, y1); progress
  // bars narrow it on a foreground that is not a filled sprite.
  [[nodiscard]] const engine::Vector4& DrawRegion() const noexcept { return drawRegion_; }
  void SetDrawRegion(const engine::Vector4& region) noexcept { drawRegion_ = region; }

  AnchorPoint leftAnchor;
  AnchorPoint rightAnchor;
  // Applies the anchored edges now.
  void UpdateAnchors();

  // The rectangle in the object's local space.
  [[nodiscard]] engine::Rect LocalRect() const;
  // Its corners in world space: bottom-left, top-left, top-right, bottom-right.
  [[nodiscard]] std::array<engine::Vector3, 4> WorldCorners() const;
  // The nearest panel on the object or above it, or null.
  [[nodiscard]] UIPanel* Panel() const;

  [[nodiscard]] const char* Kind() const noexcept override { return "widget"; }

  void Deserialize(const zarn::io::Json& fields) override;

  // The alpha the object is drawn with (see the header comment).
  [[nodiscard]] static float FinalAlpha(const engine::SceneObject& object);
  // Bounds, in the local space of `relativeTo`, of every active widget on
  // `content` and below it; empty (zero) bounds when there is none.
  [[nodiscard]] static engine::Bounds RelativeBounds(const engine::Transform& relativeTo,
                                                     const engine::SceneObject& content);

protected:
  // Reads the base fields; kinds call it first from their own Deserialize.
  void ReadWidgetFields(const Fields& fields);
  // Brings a size that follows the content (a resizing label) up to date.
  virtual void UpdateLayout() const {}
  void OnFrame() override;

  mutable int width_ = 100;
  mutable int height_ = 100;

private:
  Pivot pivot_ = Pivot::Center;
  int depth_ = 0;
  engine::Color color_ = engine::Color::White();
  bool collider_ = false;
  engine::Vector4 drawRegion_{0, 0, 1, 1};
};

// The rectangle children anchor to, in the local space of `object`: its
// widget, its clipping panel, or the screen for the UI root.
[[nodiscard]] std::optional<engine::Rect> AnchorRectOf(const engine::SceneObject& object);

}  // namespace zarn::ui
