#pragma once
// Progress bars, sliders and scroll bars: a value from 0 to 1 shown by a
// foreground widget. A filled sprite foreground shows the value as its fill
// amount; any other foreground shows it by narrowing its draw region along
// the fill direction. A thumb object, when set, is moved to the value's point
// along the foreground.
//
// Every change of the value (by code or by the pointer) runs the change
// handlers once, with Current() naming the bar; setting the value it already
// has changes nothing. A slider also takes its value from the pointer: a press
// and every drag step set it from the pointer's place along the bar, and the
// release runs the drag-finished handlers.
//
// Fields: "value" (0 to 1), "foregroundWidget" and "thumb" (paths), "fillDirection"
// (LeftToRight, RightToLeft, BottomToTop, TopToBottom), "numberOfSteps" (0:
// continuous; n: the value snaps to n evenly spaced steps), "onChange" and
// "onDragFinished" (delegates). A scroll bar adds "barSize" (0 to 1).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIEvents.h"

#include <functional>
#include <string>
#include <vector>

namespace zarn::ui {

class UIWidget;

struct FillRange {
  float from;
  float to;
};

class UIProgressBar : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  FillDirection fillDirection = FillDirection::LeftToRight;
  int numberOfSteps = 0;
  std::vector<UIEventDelegate> onChange;
  std::vector<UIEventDelegate> onDragFinished;

  [[nodiscard]] float Value() const noexcept { return value_; }
  void SetValue(float value);
  [[nodiscard]] UIWidget* Foreground() const;
  void SetForeground(UIWidget* widget);
  void SetThumb(engine::SceneObject* thumb);
  // Shows the current value on the foreground and the thumb now.
  void ForceUpdate();

  // The bar whose change handlers are running, or null.
  [[nodiscard]] static UIProgressBar* Current() noexcept;

  [[nodiscard]] const char* Kind() const noexcept override { return "progressbar"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  // The value at a screen point, from the place along the foreground (or the
  // bar's own widget); the current value when neither can be measured.
  [[nodiscard]] float ValueAtScreenPoint(engine::Vector2 point) const;
  void ReadBarFields(const Fields& fields);
  // The part of the track the foreground shows, as fractions from its start.
  [[nodiscard]] virtual FillRange ShownRange() const noexcept { return {0.0f, value_}; }
  // The widget whose length the pointer is measured along.
  [[nodiscard]] virtual const UIWidget* Track() const;

private:
  void Resolve();

  float value_ = 1.0f;
  engine::Handle<UIWidget> foreground_;
  engine::Handle<engine::SceneObject> thumb_;
  std::string foregroundPath_;
  std::string thumbPath_;
};

class UISlider : public UIProgressBar {
public:
  [[nodiscard]] const char* Kind() const noexcept override { return "slider"; }
  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;
};

class UIScrollBar : public UIProgressBar {
public:
  [[nodiscard]] float BarSize() const noexcept { return barSize_; }
  void SetBarSize(float size) noexcept { barSize_ = engine::Mathf::Clamp01(size); }

  [[nodiscard]] const char* Kind() const noexcept override { return "scrollbar"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;
  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;

protected:
  // The thumb spans barSize of the track, its start at value x (1 - barSize).
  [[nodiscard]] FillRange ShownRange() const noexcept override;
  [[nodiscard]] const UIWidget* Track() const override;

private:
  float barSize_ = 1.0f;
};

}  // namespace zarn::ui
