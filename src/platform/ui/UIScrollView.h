#pragma once
// A scroll view: an object with a clipping panel whose children are the
// content. Scrolling moves the object by d and the panel's clip offset by -d,
// so the clip region stays put on screen while the content slides under it.
//
// Drag amount (0 to 1 on each axis): 0 shows the content's top (vertical) or
// left edge (horizontal) at the clip region's edge, 1 its bottom or right
// edge; content smaller than the region stays at 0. Dragging the view (or an
// item with a UIDragScrollView) moves it by the pointer's delta turned into
// UI units, along the movement's axes only; at the release the view is put
// back inside the content's range when restrictWithinPanel is set. The
// scroll bars follow the drag amount (value) and the visible share (bar
// size), and moving a bar scrolls the view.
//
// Fields: "movement" (Horizontal, Vertical, Unrestricted), "restrictWithinPanel"
// (true), "horizontalScrollBar", "verticalScrollBar" (paths).
#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIEvents.h"

#include <string>

namespace zarn::ui {

class UIPanel;
class UIScrollBar;

class UIScrollView : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  enum class Movement { Horizontal, Vertical, Unrestricted };

  Movement movement = Movement::Horizontal;
  bool restrictWithinPanel = true;

  [[nodiscard]] UIPanel* Panel() const;
  // The content's bounds in the view object's local space.
  [[nodiscard]] engine::Bounds ContentBounds() const;
  // The current drag amount (unclamped: past 0 or 1 when dragged beyond the content).
  [[nodiscard]] engine::Vector2 DragAmount() const;
  void SetDragAmount(float x, float y);
  // Back to the start: drag amount (0, 0).
  void ResetPosition() { SetDragAmount(0.0f, 0.0f); }
  // Moves the content by a delta in UI units (the object's parent's space).
  void MoveRelative(engine::Vector2 delta);
  // Puts the view back inside the content's range.
  void RestrictWithinBounds();
  // Shows the drag amount on the scroll bars.
  void UpdateScrollbars();

  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;

  [[nodiscard]] const char* Kind() const noexcept override { return "scrollview"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  void BindScrollBar(engine::Handle<UIScrollBar>& bar, std::string& path, bool horizontal);

  engine::Handle<UIScrollBar> horizontalBar_;
  engine::Handle<UIScrollBar> verticalBar_;
  std::string horizontalBarPath_;
  std::string verticalBarPath_;
  bool updatingBars_ = false;
};

// Put on an item of a scroll view: drags on the item scroll the nearest
// scroll view above it.
class UIDragScrollView : public engine::Component, public UIEventHandler {
public:
  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;

private:
  [[nodiscard]] UIScrollView* View() const;
};

}  // namespace zarn::ui
