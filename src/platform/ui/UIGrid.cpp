/*
 * Places a container's children in a grid of equal cells or in a table sized by its contents.
 * Reposition drives both: it clears the request flag, has CollectChildren filter and sort the
 * children into a span, hands that to the subclass's Place, then runs the callback. Place writes
 * local positions and keeps each child's z. Horizontal and Vertical sorting read those same
 * positions, so a layout starts from what the last one wrote.
 */
#include "platform/ui/UIGrid.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarn::ui {

using engine::SceneObject;
using engine::Vector3;

ZARN_COMPONENT(UIGrid);
ZARN_COMPONENT(UITable);

namespace {

// Sorts a layout's children stably. Short lists (the usual ones) take an
// insertion sort, which gives the order any stable sort gives and, unlike
// std::stable_sort, needs no buffer.
template <class Less>
void StableSortInPlace(std::span<SceneObject*> list, Less less) {
  if (list.size() > 32) {
    std::stable_sort(list.begin(), list.end(), less);
    return;
  }
  for (std::size_t i = 1; i < list.size(); ++i) {
    SceneObject* item = list[i];
    std::size_t j = i;
    // The shift stops at an equal item, so equals keep their order; this needs a `less` that is
    // false for equals.
    for (; j > 0 && less(item, list[j - 1]); --j) list[j] = list[j - 1];
    list[j] = item;
  }
}

}  // namespace

// `out` needs room for every child, hidden ones included; entries past the returned count hold
// nothing to use.
std::size_t UILayout::CollectChildren(std::span<SceneObject*> out) const {
  std::size_t count = 0;
  for (SceneObject* child : Object().Children()) {
    if (!hideInactive || child->ActiveSelf()) out[count++] = child;
  }
  const std::span<SceneObject*> list = out.first(count);
  const auto pos = [](const SceneObject* o) { return o->GetTransform().LocalPosition(); };
  switch (sorting) {
    case UISorting::None: break;
    case UISorting::Alphabetic:
      StableSortInPlace(list, [](const SceneObject* a, const SceneObject* b) { return a->Name() < b->Name(); });
      break;
    case UISorting::Horizontal:
      StableSortInPlace(list, [&](const SceneObject* a, const SceneObject* b) {
        // Children with the same x go from top to bottom: (0, 10) comes before (0, -10).
        return pos(a).x != pos(b).x ? pos(a).x < pos(b).x : pos(a).y > pos(b).y;
      });
      break;
    case UISorting::Vertical:
      StableSortInPlace(list, [&](const SceneObject* a, const SceneObject* b) {
        return pos(a).y != pos(b).y ? pos(a).y > pos(b).y : pos(a).x < pos(b).x;
      });
      break;
    case UISorting::Custom:
      // Without a compare function, Custom leaves the child order. The function must be a strict
      // ordering, as std::stable_sort requires for long lists.
      if (compare) StableSortInPlace(list, [&](SceneObject* a, SceneObject* b) { return compare(*a, *b); });
      break;
  }
  return count;
}

std::vector<SceneObject*> UILayout::GetChildList() const {
  std::vector<SceneObject*> list(Object().Children().size());
  list.resize(CollectChildren(list));
  return list;
}

void UILayout::Reposition() {
  // Cleared first, so a callback that sets the flag again gets another layout on a later frame
  // instead of losing its request.
  repositionNow = false;
  // The children are listed on the stack, or in the kept list when there are
  // many; a reposition from the callback below refills it after this one used it.
  constexpr std::size_t kOnStack = 32;
  std::array<SceneObject*, kOnStack> onStack;
  const std::size_t room = Object().Children().size();
  std::span<SceneObject*> list(onStack.data(), std::min(room, kOnStack));
  if (room > kOnStack) {
    placed_.resize(room);
    list = placed_;
  }
  Place(list.first(CollectChildren(list)));
  if (onReposition) {
    try {
      onReposition();
    } catch (const std::exception& e) {
      engine::Log::Error("reposition callback of '{}' failed: {}", Object().Name(), e.what());
    }
  }
}

void UILayout::OnFrame() {
  if (repositionNow) Reposition();
}

void UILayout::ReadLayoutFields(const Fields& f) {
  // The names stand in UISorting's order because the position is cast: "Vertical" is position 3.
  f.ReadEnum("sorting", sorting, {"None", "Alphabetic", "Horizontal", "Vertical", "Custom"});
  f.Read("hideInactive", hideInactive);
  f.Read("repositionNow", repositionNow);
}

void UIGrid::Place(std::span<SceneObject* const> children) {
  const int count = static_cast<int>(children.size());
  if (count == 0) return;
  const int perLine = maxPerLine > 0 ? maxPerLine : count;
  const int along = std::min(perLine, count);
  // Rounds up so that a partly filled line counts: 7 children at 3 per line give (7 + 2) / 3 = 3
  // lines.
  const int across = (count + perLine - 1) / perLine;
  const int columnsUsed = arrangement == Arrangement::Horizontal ? along : across;
  const int rowsUsed = arrangement == Arrangement::Horizontal ? across : along;
  // The cells span from the first cell's centre to the last one's; the pivot
  // picks the point of that span that lands on the grid's origin.
  const engine::Vector2 p = PivotOffset(pivot);
  const float spanX = (columnsUsed - 1) * cellWidth;
  const float spanY = (rowsUsed - 1) * cellHeight;
  // With 3 columns of width 200 the span is 400; p.x = 0.5 shifts by -200, so the columns land at
  // -200, 0 and 200. Rows go down into negative y, so p.y = 1 leaves the first row at 0.
  const float shiftX = -p.x * spanX;
  const float shiftY = (1.0f - p.y) * spanY;
  for (int i = 0; i < count; ++i) {
    const int line = i / perLine, inLine = i % perLine;
    const int x = arrangement == Arrangement::Horizontal ? inLine : line;
    const int y = arrangement == Arrangement::Horizontal ? line : inLine;
    auto& t = children[i]->GetTransform();
    const float z = t.LocalPosition().z;
    t.SetLocalPosition({x * cellWidth + shiftX, -y * cellHeight + shiftY, z});
  }
}

void UIGrid::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIGrid");
  ReadLayoutFields(f);
  f.ReadEnum("arrangement", arrangement, {"Horizontal", "Vertical"});
  f.Read("cellWidth", cellWidth);
  f.Read("cellHeight", cellHeight);
  f.Read("maxPerLine", maxPerLine);
  f.ReadEnum("pivot", pivot, {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"});
}

void UITable::Place(std::span<SceneObject* const> children) {
  const int count = static_cast<int>(children.size());
  if (count == 0) return;
  const int cols = columns > 0 ? columns : count;
  const int rows = (count + cols - 1) / cols;
  // The lists are kept between layouts (see Reposition).
  std::vector<engine::Bounds>& bounds = bounds_;
  std::vector<float>& widths = widths_;
  std::vector<float>& heights = heights_;
  bounds.clear();
  widths.assign(static_cast<std::size_t>(cols), 0.0f);
  heights.assign(static_cast<std::size_t>(rows), 0.0f);
  // All children are measured before one is moved, because a child in a later row may set a
  // column's width.
  for (int i = 0; i < count; ++i) {
    bounds.push_back(UIWidget::RelativeBounds(children[i]->GetTransform(), *children[i]));
    const Vector3 size = bounds.back().Size();
    widths[i % cols] = std::max(widths[i % cols], size.x);
    heights[i / cols] = std::max(heights[i / cols], size.y);
  }
  // Each child's bounds start at the top-left of its cell (bottom-left going up).
  float y = 0.0f;
  for (int r = 0; r < rows; ++r) {
    float x = 0.0f;
    // The last row may be short: 5 children in 3 columns end row 1 after two cells.
    for (int c = 0; c < cols && r * cols + c < count; ++c) {
      const int i = r * cols + c;
      const engine::Bounds& b = bounds[i];
      auto& t = children[i]->GetTransform();
      // Subtracting the bounds' minimum puts the child's left edge, not its origin, at the
      // padding. With x = 0, padding 4 and bounds from -50 to 50, px is 54 and the edge is at 4; a
      // column 100 wide then moves x on to 108.
      const float px = x + padding.x - b.Min().x;
      const float py = direction == Direction::Down ? y - padding.y - b.Max().y : y + padding.y - b.Min().y;
      t.SetLocalPosition({px, py, t.LocalPosition().z});
      x += widths[c] + padding.x * 2;
    }
    y += (direction == Direction::Down ? -1.0f : 1.0f) * (heights[r] + padding.y * 2);
  }
}

void UITable::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UITable");
  ReadLayoutFields(f);
  f.Read("columns", columns);
  f.ReadEnum("direction", direction, {"Down", "Up"});
  f.Read("padding", padding);
}

}  // namespace zarn::ui
