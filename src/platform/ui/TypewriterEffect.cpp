/*
 * Reveals a label's text by a budget of characters that grows with unscaled time. OnFrame takes
 * the text over after a reset, spends the budget on whole characters and writes the shown prefix
 * back to the label. Finish ends the typing, from OnFrame or from a caller, and runs the handlers.
 */
#include "platform/ui/TypewriterEffect.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/ui/TextPrinter.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"

namespace zarn::ui {

ZARN_COMPONENT(TypewriterEffect);

void TypewriterEffect::Show(UILabel& label) { label.SetText(full_.substr(0, shown_)); }

void TypewriterEffect::OnFrame() {
  auto* label = GetComponent<UILabel>();
  if (!label) return;
  if (reset_) {
    reset_ = false;
    full_ = label->Text();
    shown_ = 0;
    budget_ = 0.0f;
    active_ = true;
    if (keepFullDimensions) label->SetSizingText(full_);
  }
  if (!active_) return;
  budget_ += engine::Time::UnscaledDeltaTime() * static_cast<float>(std::max(charsPerSecond, 1));
  while (budget_ >= 1.0f && shown_ < full_.size()) {
    while (const auto n = label->SupportEncoding() ? TextPrinter::MarkupLength(full_, shown_) : 0) shown_ += n;
    if (shown_ >= full_.size()) break;
    std::size_t length = 1;
    const char32_t c = TextPrinter::Decode(full_, shown_, length);
    shown_ += length;
    budget_ -= 1.0f;
    // A pause is budget debt: at 20 characters per second a delay of 0.5 takes 10 more off, which
    // half a second pays back.
    if (c == '.' || c == '!' || c == '?') budget_ -= delayOnPeriod * charsPerSecond;
    else if (c == '\n') budget_ -= delayOnNewLine * charsPerSecond;
  }
  // Codes after the last character come with it.
  bool rest = true;
  for (std::size_t at = shown_; at < full_.size();) {
    const auto n = label->SupportEncoding() ? TextPrinter::MarkupLength(full_, at) : 0;
    if (!n) {
      rest = false;
      break;
    }
    at += n;
  }
  // Lets an empty text, or one of codes only, finish in this same frame.
  if (rest) shown_ = full_.size();
  Show(*label);
  if (shown_ >= full_.size()) Finish();
}

void TypewriterEffect::Finish() {
  if (!active_) return;
  // Cleared before the handlers run, so a handler that calls Finish or ResetToBeginning does not
  // run them again.
  active_ = false;
  shown_ = full_.size();
  if (auto* label = GetComponent<UILabel>()) {
    Show(*label);
    label->SetSizingText("");
  }
  ExecuteAll(onFinished, Object());
}

void TypewriterEffect::ResetToBeginning() {
  // Must come first: the next frame reads the full text from the label, which holds only a prefix
  // while typing.
  Finish();
  reset_ = true;
}

void TypewriterEffect::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "TypewriterEffect");
  f.Read("charsPerSecond", charsPerSecond);
  f.Read("delayOnPeriod", delayOnPeriod);
  f.Read("delayOnNewLine", delayOnNewLine);
  f.Read("keepFullDimensions", keepFullDimensions);
  ReadDelegates(f, "onFinished", onFinished);
}

}  // namespace zarn::ui
