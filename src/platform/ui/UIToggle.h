#pragma once
// A toggle (check box or radio button). Its change handlers run on every
// change of its value, whether by a tap or by code, with Current() naming the
// toggle; setting the value it already has changes nothing. Toggles of the
// same non-zero group are exclusive: switching one on switches the other
// active toggles of the group off first (each running its own handlers).
// A tap flips the value, except that it cannot switch off the one toggle that
// is on in a group unless optionCanBeNone allows an empty group.
//
// The value shows on the active sprite (alpha 1 on, 0 off) and on the toggled
// objects (active while on).
//
// Fields: "value" (the starting value, also "startsActive"), "group",
// "optionCanBeNone", "activeSprite" (path), "toggledObjects" (paths),
// "onChange" (delegates).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIEvents.h"

#include <string>
#include <vector>

namespace zarn::ui {

class UIWidget;

class UIToggle : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  int group = 0;
  bool optionCanBeNone = false;
  std::vector<UIEventDelegate> onChange;

  [[nodiscard]] bool Value() const noexcept { return value_; }
  void SetValue(bool value);
  void SetActiveSprite(UIWidget* sprite);

  // The toggle whose change handlers are running, or null.
  [[nodiscard]] static UIToggle* Current() noexcept;
  // The active toggle of a group that is on, or null.
  [[nodiscard]] static UIToggle* GetActiveToggle(int group);

  [[nodiscard]] const char* Kind() const noexcept override { return "toggle"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;
  void OnClick() override;

protected:
  void OnCreated() override;

private:
  void Show();

  bool value_ = false;
  engine::Handle<UIWidget> activeSprite_;
  std::string activeSpritePath_;
  std::vector<std::string> toggledPaths_;
};

}  // namespace zarn::ui
