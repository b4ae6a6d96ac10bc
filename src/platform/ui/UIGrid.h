#pragma once
// Layouts of a container's direct children.
//
// Grid: children in cells of cellWidth x cellHeight, filled along the
// arrangement (Horizontal: left to right, then the next row down; Vertical:
// top to bottom, then the next column right), maxPerLine per row or column
// (0: one line). Cell (x, y) sits at local position (x x cellWidth,
// -y x cellHeight), shifted so the grid's pivot is at its origin. Children
// are ordered by the sorting: None (child order), Alphabetic (by name, byte
// order; equal names keep child order), Horizontal (by local x, then y),
// Vertical (by local y from the top, then x), Custom (by the compare function).
//
// Table: children in rows of `columns` (0: one row), each column as wide as
// its widest child and each row as tall as its tallest (by the children's
// widget bounds), `padding` around every child; Direction Down fills rows
// downwards, Up upwards. Sorting as for the grid.
//
// Both lay out on their first frame, when Reposition() is called (at once),
// and on the next frame after repositionNow is set. Inactive children are
// left out when hideInactive is set (the default) and kept in place
// otherwise. onReposition runs after each layout.
//
// Fields: grid "arrangement" (Horizontal, Vertical), "cellWidth" (200),
// "cellHeight" (200), "maxPerLine", "pivot"; table "columns", "direction"
// (Down, Up), "padding" ([x, y]); both "sorting" (None, Alphabetic,
// Horizontal, Vertical, Custom), "hideInactive", "repositionNow".
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIWidget.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace zarn::ui {

enum class UISorting { None, Alphabetic, Horizontal, Vertical, Custom };

// The shared part of grids and tables: sorting, repositioning.
class UILayout : public engine::Component, public UIDumpable {
public:
  UISorting sorting = UISorting::None;
  bool hideInactive = true;
  bool repositionNow = false;
  std::function<bool(engine::SceneObject&, engine::SceneObject&)> compare;  // for Custom: a before b
  std::function<void()> onReposition;

  // The children the layout places, in its order.
  [[nodiscard]] std::vector<engine::SceneObject*> GetChildList() const;
  void Reposition();

protected:
  virtual void Place(std::span<engine::SceneObject* const> children) = 0;
  void ReadLayoutFields(const Fields& fields);
  void OnFirstFrame() override { Reposition(); }
  void OnFrame() override;

private:
  // Fills `out` (room for every child) with the children the layout places, in
  // its order; the count filled.
  std::size_t CollectChildren(std::span<engine::SceneObject*> out) const;

  // Where a layout of more children than fit on the stack lists them, kept
  // between layouts so that laying out again allocates nothing.
  std::vector<engine::SceneObject*> placed_;
};

class UIGrid : public UILayout {
public:
  enum class Arrangement { Horizontal, Vertical };

  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200.0f;
  float cellHeight = 200.0f;
  int maxPerLine = 0;
  Pivot pivot = Pivot::TopLeft;

  [[nodiscard]] const char* Kind() const noexcept override { return "grid"; }
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void Place(std::span<engine::SceneObject* const> children) override;
};

class UITable : public UILayout {
public:
  enum class Direction { Down, Up };

  int columns = 0;
  Direction direction = Direction::Down;
  engine::Vector2 padding;

  [[nodiscard]] const char* Kind() const noexcept override { return "table"; }
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void Place(std::span<engine::SceneObject* const> children) override;

private:
  std::vector<engine::Bounds> bounds_;
  std::vector<float> widths_, heights_;
};

}  // namespace zarn::ui
