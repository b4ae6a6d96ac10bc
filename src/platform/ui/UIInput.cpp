/*
 * Holds an input field's text and runs the handlers that follow its changes. Typed text goes from
 * Insert through SetValue, which cuts it, stores it, refreshes the label and then runs onChange,
 * so handlers see value and label already up to date. Deserialize writes the value directly
 * instead, so loading runs no handlers.
 */
#include "platform/ui/UIInput.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextPrinter.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"

namespace zarn::ui {

ZARN_COMPONENT(UIInput);

namespace {
UIInput* currentInput = nullptr;

// The first `limit` characters of a UTF-8 text (all of it for 0).
std::string CutToCharacters(std::string text, int limit) {
  if (limit <= 0) return text;
  std::size_t at = 0;
  for (int n = 0; n < limit && at < text.size(); ++n) {
    std::size_t length = 1;
    (void)TextPrinter::Decode(text, at, length);
    at += length;
  }
  // With limit 2, "aéb" (4 bytes) is cut at byte 3, after the two-byte é. The min keeps resize
  // from padding the text should a decoded length reach past its end.
  text.resize(std::min(at, text.size()));
  return text;
}

}  // namespace

UIInput* UIInput::Current() noexcept { return currentInput; }

UILabel* UIInput::Label() const {
  if (!label_ && !labelPath_.empty()) {
    // The path is kept, so a lookup that finds nothing is tried again on the next call.
    if (auto* o = ResolvePath(Object(), labelPath_)) label_ = o->GetComponent<UILabel>();
  }
  return label_.Get();
}

void UIInput::Run(const std::vector<UIEventDelegate>& handlers) {
  // A handler may change another input, which nests Run; restoring the previous pointer keeps
  // Current() right for the outer handlers.
  UIInput* previous = currentInput;
  currentInput = this;
  ExecuteAll(handlers, Object());
  currentInput = previous;
}

void UIInput::SetValue(std::string value) {
  value = CutToCharacters(std::move(value), characterLimit);
  // Compared after the cut: with limit 3 and value "abc", inserting "d" gives "abc" again and no
  // handler runs.
  if (value == value_) return;
  value_ = std::move(value);
  ShowOnLabel();
  Run(onChange);
}

bool UIInput::IsSelected() const { return selected_; }

void UIInput::SetSelected(bool selected) {
  if (selected == selected_) return;
  if (selected) UICamera::SetSelectedObject(&Object());
  else if (UICamera::SelectedObject() == &Object()) UICamera::SetSelectedObject(nullptr);
  selected_ = selected;  // also without a UI camera
}

void UIInput::OnSelect(bool selected) { selected_ = selected; }

void UIInput::Insert(std::string_view text) {
  if (!selected_) return;
  SetValue(value_ + std::string(text));
}

void UIInput::Submit() { Run(onSubmit); }

void UIInput::ShowOnLabel() {
  if (UILabel* label = Label()) label->SetText(value_.empty() ? defaultText : value_);
}

void UIInput::DumpDetails(std::string& out) const {
  out += " value=" + QuoteForDump(value_);
  if (selected_) out += " selected";
}

void UIInput::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIInput");
  f.Read("defaultText", defaultText);
  f.Read("characterLimit", characterLimit);
  f.Read("label", labelPath_);
  f.Read("value", value_);
  value_ = CutToCharacters(value_, characterLimit);
  ReadDelegates(f, "onChange", onChange);
  ReadDelegates(f, "onSubmit", onSubmit);
}

}  // namespace zarn::ui
