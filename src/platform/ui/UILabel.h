#pragma once
// A text widget. Its text may hold the toolkit's inline markup (colours such
// as "[27ed42]" ... "[-]", "[b]" and the others listed in TextPrinter.h);
// layout follows the deterministic printer of TextPrinter.h with the label's
// final font size, spacing and the width (and height) its overflow mode gives:
//
//   ShrinkContent  wraps at the width; the font shrinks one size at a time
//                  (down to 1) until the text fits the height and line limit;
//   ClampContent   wraps at the width; lines beyond the height or the line
//                  limit are cut off (ProcessedText is what stays);
//   ResizeFreely   no wrapping; width and height follow the printed text;
//   ResizeHeight   wraps at the width; the height follows the printed text.
//
// Layout is worked out when something asks for it after a change, so setting
// several properties in a row costs one layout.
//
// Fields (besides the widget's): "text", "font" (font name), "fontKind"
// (Bitmap, Dynamic), "fontSize" (16), "fontStyle" (Normal, Bold, Italic,
// BoldAndItalic), "overflow" (the modes above; default ShrinkContent),
// "alignment" (Automatic, Left, Center, Right, Justified), "spacingX",
// "spacingY", "maxLineCount" (0: none), "supportEncoding" (true),
// "applyGradient", "gradientTop", "gradientBottom", "effect" (None, Shadow,
// Outline, Outline8), "effectColor", "effectDistance" ([x, y]).
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/TextPrinter.h"
#include "platform/ui/UIWidget.h"

#include <string>
#include <string_view>

namespace zarn::ui {

class UILabel : public UIWidget {
public:
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class FontKind { Bitmap, Dynamic };
  enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
  enum class Alignment { Automatic, Left, Center, Right, Justified };
  enum class Effect { None, Shadow, Outline, Outline8 };

  UILabel();

  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  void SetText(std::string text);
  // The same, copying into the label's own text (no allocation once its
  // capacity holds the text).
  void AssignText(std::string_view text);
  // Room for a text of `size` characters, so that assigning one takes nothing from the heap.
  void ReserveText(std::size_t size) { text_.reserve(size); }
  [[nodiscard]] Overflow GetOverflow() const noexcept { return overflow_; }
  void SetOverflow(Overflow overflow);
  [[nodiscard]] int FontSize() const noexcept { return fontSize_; }
  void SetFontSize(int size);
  [[nodiscard]] int SpacingX() const noexcept { return spacingX_; }
  [[nodiscard]] int SpacingY() const noexcept { return spacingY_; }
  void SetSpacing(int x, int y);
  [[nodiscard]] int MaxLineCount() const noexcept { return maxLineCount_; }
  void SetMaxLineCount(int lines);
  [[nodiscard]] bool SupportEncoding() const noexcept { return supportEncoding_; }
  void SetSupportEncoding(bool on);

  // Look, kept for those who read it; the printer's rule does not use it.
  std::string font;
  FontKind fontKind = FontKind::Dynamic;
  FontStyle fontStyle = FontStyle::Normal;
  Alignment alignment = Alignment::Automatic;
  bool applyGradient = false;
  engine::Color gradientTop = engine::Color::White();
  engine::Color gradientBottom{0.7f, 0.7f, 0.7f, 1.0f};
  Effect effect = Effect::None;
  engine::Color effectColor = engine::Color::Black();
  engine::Vector2 effectDistance{1, 1};

  // The laid-out text's width and height in UI units.
  [[nodiscard]] engine::Vector2 PrintedSize();
  [[nodiscard]] int FinalFontSize();
  // The text as shown: the whole text, or what a clamped label keeps.
  [[nodiscard]] std::string ProcessedText();
  // The printer's settings for this label as it stands (final font size,
  // width and limits of its overflow mode).
  [[nodiscard]] PrintSettings PrinterSettings();
  // The layout of a text (by default the label's own) with those settings:
  // sizes, lines and character positions.
  [[nodiscard]] PrintedText Print();
  [[nodiscard]] PrintedText Print(std::string_view text);
  // Whether `text` fits in the label's width and `height`; `fitted` gets the
  // part of it that does.
  bool Wrap(std::string_view text, std::string& fitted, int height);

  // The text to size the label by instead of its own (a typewriter keeps the
  // full text's size while it types); empty for none.
  void SetSizingText(std::string text);

  [[nodiscard]] const char* Kind() const noexcept override { return "label"; }
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;
  void SetDimensions(int width, int height) override;

protected:
  void UpdateLayout() const override { Layout(); }

private:
  void Layout() const;
  void MarkChanged() noexcept { dirty_ = true; }
  [[nodiscard]] PrintSettings BaseSettings(int fontSize) const;

  std::string text_;
  std::string sizingText_;
  Overflow overflow_ = Overflow::ShrinkContent;
  int fontSize_ = 16;
  int spacingX_ = 0;
  int spacingY_ = 0;
  int maxLineCount_ = 0;
  bool supportEncoding_ = true;

  mutable bool dirty_ = true;
  mutable int finalFontSize_ = 16;
  mutable engine::Vector2 printedSize_;
  mutable std::string processed_;
};

// Text quoted for the widget tree dump: in double quotes, with backslash,
// quote and line breaks escaped.
[[nodiscard]] std::string QuoteForDump(std::string_view text);

}  // namespace zarn::ui
