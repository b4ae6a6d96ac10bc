#pragma once
// A text input. A press on it selects it (gives it focus) and a press
// elsewhere takes the focus away; text typed while it has focus (Insert, as a
// keyboard or a test would send it) is added to its value, up to the
// character limit (0: none; counted in characters, not bytes). Every change
// of the value runs the change handlers; Submit runs the submit handlers. The
// label shows the value, or the default text while the value is empty.
//
// Fields: "value", "defaultText", "characterLimit", "label" (path),
// "onChange", "onSubmit" (delegates).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIEvents.h"

#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {

class UILabel;

class UIInput : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  std::string defaultText;
  int characterLimit = 0;
  std::vector<UIEventDelegate> onChange;
  std::vector<UIEventDelegate> onSubmit;

  [[nodiscard]] const std::string& Value() const noexcept { return value_; }
  // Sets the value, cut to the character limit.
  void SetValue(std::string value);
  [[nodiscard]] bool IsSelected() const;
  void SetSelected(bool selected);
  // Types text at the end of the value; nothing without focus.
  void Insert(std::string_view text);
  void Submit();
  [[nodiscard]] UILabel* Label() const;

  // The input whose handlers are running, or null.
  [[nodiscard]] static UIInput* Current() noexcept;

  void OnSelect(bool selected) override;

  [[nodiscard]] const char* Kind() const noexcept override { return "input"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override { ShowOnLabel(); }

private:
  void ShowOnLabel();
  void Run(const std::vector<UIEventDelegate>& handlers);

  std::string value_;
  std::string labelPath_;
  mutable engine::Handle<UILabel> label_;
  bool selected_ = false;
};

}  // namespace zarn::ui
