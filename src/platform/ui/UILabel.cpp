/*
 * Keeps a label's text and settings and works out its layout on demand. Setters store a value and
 * set dirty_; the first getter that needs a result calls Layout, which measures with TextPrinter,
 * caches the size, font size and visible text, and clears the flag. In the resizing modes Layout
 * also writes the widget's own dimensions. Code that changes a field the layout depends on must
 * call MarkChanged, or the getters go on returning the old results.
 */
#include "platform/ui/UILabel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFields.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

ZARN_COMPONENT(UILabel);

UILabel::UILabel() {
  width_ = 100;
  height_ = 20;
}

void UILabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  MarkChanged();
}

void UILabel::AssignText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  MarkChanged();
}

void UILabel::SetOverflow(Overflow overflow) {
  overflow_ = overflow;
  MarkChanged();
}

void UILabel::SetFontSize(int size) {
  // The lower bound of 1 is what lets the shrinking loop in Layout end.
  fontSize_ = std::clamp(size, 1, 256);
  MarkChanged();
}

void UILabel::SetSpacing(int x, int y) {
  spacingX_ = x;
  spacingY_ = y;
  MarkChanged();
}

void UILabel::SetMaxLineCount(int lines) {
  maxLineCount_ = std::max(lines, 0);
  MarkChanged();
}

void UILabel::SetSupportEncoding(bool on) {
  supportEncoding_ = on;
  MarkChanged();
}

void UILabel::SetSizingText(std::string text) {
  sizingText_ = std::move(text);
  MarkChanged();
}

void UILabel::SetDimensions(int width, int height) {
  UIWidget::SetDimensions(width, height);
  MarkChanged();
}

PrintSettings UILabel::BaseSettings(int fontSize) const {
  PrintSettings s;
  s.fontSize = fontSize;
  s.spacingX = spacingX_;
  s.spacingY = spacingY_;
  s.encoding = supportEncoding_;
  s.maxLines = maxLineCount_;
  if (overflow_ != Overflow::ResizeFreely) s.maxWidth = static_cast<float>(width_);
  return s;
}

void UILabel::Layout() const {
  if (!dirty_) return;
  dirty_ = false;
  // The sizing text steers only the measuring; processed_ still comes from text_. ClampContent
  // does not use it, as it has to find the cut in text_ itself.
  const std::string& sizing = sizingText_.empty() ? text_ : sizingText_;
  processed_ = text_;
  finalFontSize_ = fontSize_;
  PrintedText printed;
  switch (overflow_) {
    case Overflow::ResizeFreely:
    case Overflow::ResizeHeight: {
      printed = TextPrinter::Print(sizing, BaseSettings(fontSize_));
      // Rounded up so that the box is not narrower than the text: a printed width of 41.2 gives
      // 42, and 0 gives the minimum of 2.
      if (overflow_ == Overflow::ResizeFreely) width_ = std::max(2, static_cast<int>(std::ceil(printed.width)));
      height_ = std::max(2, static_cast<int>(std::ceil(printed.height)));
      break;
    }
    case Overflow::ClampContent: {
      PrintSettings s = BaseSettings(fontSize_);
      s.maxHeight = static_cast<float>(height_);
      printed = TextPrinter::Print(text_, s);
      // printed.end is an offset into text_, so it serves as the length to keep.
      if (!printed.fits) processed_ = text_.substr(0, printed.end);
      break;
    }
    case Overflow::ShrinkContent: {
      // Tries the sizes from fontSize_ downwards and keeps the first that fits. Size 1 is kept
      // even when the text is still too tall, which ends the loop.
      for (finalFontSize_ = fontSize_;; --finalFontSize_) {
        PrintSettings s = BaseSettings(finalFontSize_);
        // The printer's own line limit is switched off so that lineCount can exceed maxLineCount_
        // and the test below can notice it.
        s.maxLines = 0;
        printed = TextPrinter::Print(sizing, s);
        // The small slack keeps float rounding from rejecting a text that fills the height
        // exactly.
        const bool fits = printed.height <= static_cast<float>(height_) + 1e-4f &&
                          (maxLineCount_ == 0 || printed.lineCount <= maxLineCount_);
        if (fits || finalFontSize_ == 1) break;
      }
      break;
    }
  }
  printedSize_ = {printed.width, printed.height};
}

engine::Vector2 UILabel::PrintedSize() {
  Layout();
  return printedSize_;
}

int UILabel::FinalFontSize() {
  Layout();
  return finalFontSize_;
}

std::string UILabel::ProcessedText() {
  Layout();
  return processed_;
}

PrintSettings UILabel::PrinterSettings() {
  // Layout has to run first, because it settles the finalFontSize_ used on the next line.
  Layout();
  PrintSettings s = BaseSettings(finalFontSize_);
  if (overflow_ == Overflow::ClampContent) s.maxHeight = static_cast<float>(height_);
  return s;
}

PrintedText UILabel::Print() { return Print(text_); }

// The font size was fitted to the label's own or sizing text, so another text printed here may
// come out taller than the label.
PrintedText UILabel::Print(std::string_view text) { return TextPrinter::Print(text, PrinterSettings()); }

bool UILabel::Wrap(std::string_view text, std::string& fitted, int height) {
  PrintSettings s = PrinterSettings();
  // The caller's height replaces any limit of the label's own; a negative one counts as 0.
  s.maxHeight = static_cast<float>(std::max(height, 0));
  const PrintedText printed = TextPrinter::Print(text, s);
  fitted = std::string(text.substr(0, printed.fits ? text.size() : printed.end));
  return printed.fits;
}

std::string QuoteForDump(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The backslash is escaped too, so a backslash followed by n in the text stays distinct from a
    // line break in the dump.
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

void UILabel::DumpDetails(std::string& out) const { out += " text=" + QuoteForDump(text_); }

void UILabel::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UILabel");
  ReadWidgetFields(f);
  f.Read("text", text_);
  f.Read("font", font);
  f.ReadEnum("fontKind", fontKind, {"Bitmap", "Dynamic"});
  f.Read("fontSize", fontSize_);
  // Fields are read straight into the members, past the setters, so their range limits are applied
  // again here.
  fontSize_ = std::clamp(fontSize_, 1, 256);
  f.ReadEnum("fontStyle", fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"});
  f.ReadEnum("overflow", overflow_, {"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"});
  f.ReadEnum("alignment", alignment, {"Automatic", "Left", "Center", "Right", "Justified"});
  f.Read("spacingX", spacingX_);
  f.Read("spacingY", spacingY_);
  f.Read("maxLineCount", maxLineCount_);
  maxLineCount_ = std::max(maxLineCount_, 0);
  f.Read("supportEncoding", supportEncoding_);
  f.Read("applyGradient", applyGradient);
  f.Read("gradientTop", gradientTop);
  f.Read("gradientBottom", gradientBottom);
  f.ReadEnum("effect", effect, {"None", "Shadow", "Outline", "Outline8"});
  f.Read("effectColor", effectColor);
  f.Read("effectDistance", effectDistance);
  MarkChanged();
}

}  // namespace zarn::ui
