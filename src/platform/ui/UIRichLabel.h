#pragma once
// One line of text whose font, size and vertical offset may change part-way.
// The text is cut into runs at its inline tags, each run gets a label of its
// own on a child object (named "0", "1", ... by run index), and the labels are
// placed side by side (or stacked when isSortY is on) by the alignments. All
// other styling is shared by every run.
//
// Tags (the word after "[" is matched as a prefix, in this order):
//   [font=N]    font N - 1 of localFont, for 1 <= N <= the number of fonts
//   [size=N]    font size N
//   [offsetY=F] vertical offset F (decimal, may be negative), added to the y
//   [-]         undoes the newest tag: the font back to entry 0, the size to
//               fontSize, the offset to 0
// Any other bracket (the toolkit's colour and style codes) stays in the run
// for the label to read. A tag whose value is not understood is not consumed:
// it stays in the text of the run that follows ([size=x] still sets the size
// to 0; [font=0] changes nothing). A text of tags only is shown whole, as one
// run, with the font and size in force at its end.
//
// Setting text always lays the label out again; setting another property lays
// it out only when the value changes; Excute lays it out on demand. Nothing
// else does: a new component shows nothing until then. Child objects are
// reused by index and surplus ones destroyed.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UILabel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {

// One run of the text: its font (empty: none), tag-free text, size and offset.
struct RichLabelData {
  RichLabelData() = default;
  RichLabelData(std::string font, std::string text, int fontSize, float offsetY)
      : UIFont(std::move(font)), Text(std::move(text)), FontSize(fontSize), OffsetY(offsetY) {}
  std::string UIFont;
  std::string Text;
  int FontSize = 0;
  float OffsetY = 0.0f;
  friend bool operator==(const RichLabelData&, const RichLabelData&) = default;
};

enum class QXAlignMent { Automatic = 0, Left = 1, Center = 2, Right = 3 };
enum class QXVAlignMent { Automatic = 0, Top = 1, Center = 2, Bottom = 3 };

class UIRichLabel : public engine::Component {
public:
  [[nodiscard]] const std::vector<std::string>& localFont() const noexcept { return _localFont; }
  void SetLocalFont(std::vector<std::string> fonts);
  [[nodiscard]] const std::string& text() const noexcept { return _text; }
  void SetText(std::string text);
  [[nodiscard]] int fontSize() const noexcept { return _fontSize; }
  void SetFontSize(int size) { Change(_fontSize, size); }
  [[nodiscard]] UILabel::FontStyle localFontStyle() const noexcept { return _localFontStyle; }
  void SetLocalFontStyle(UILabel::FontStyle style) { Change(_localFontStyle, style); }
  [[nodiscard]] bool applyGradient() const noexcept { return _applyGradient; }
  void SetApplyGradient(bool on) { Change(_applyGradient, on); }
  [[nodiscard]] const engine::Color& gradientTop() const noexcept { return _gradientTop; }
  void SetGradientTop(const engine::Color& c) { Change(_gradientTop, c); }
  [[nodiscard]] const engine::Color& gradientBottom() const noexcept { return _gradientBottom; }
  void SetGradientBottom(const engine::Color& c) { Change(_gradientBottom, c); }
  [[nodiscard]] int spacingX() const noexcept { return _spacingX; }
  void SetSpacingX(int x) { Change(_spacingX, x); }
  [[nodiscard]] int spacingY() const noexcept { return _spacingY; }
  void SetSpacingY(int y) { Change(_spacingY, y); }
  [[nodiscard]] const engine::Color& color() const noexcept { return _colorTint; }
  void SetColor(const engine::Color& c) { Change(_colorTint, c); }
  [[nodiscard]] float labelSpace() const noexcept { return _labelSpace; }
  void SetLabelSpace(float space) { Change(_labelSpace, space); }
  [[nodiscard]] float floatSpacingX() const noexcept { return _floatSpacingX; }
  void SetFloatSpacingX(float x) { Change(_floatSpacingX, x); }
  [[nodiscard]] float floatSpacingY() const noexcept { return _floatSpacingY; }
  void SetFloatSpacingY(float y) { Change(_floatSpacingY, y); }
  [[nodiscard]] const engine::Color& effectColor() const noexcept { return _effectColor; }
  void SetEffectColor(const engine::Color& c) { Change(_effectColor, c); }
  [[nodiscard]] UILabel::Effect fontEffect() const noexcept { return _fontEffect; }
  void SetFontEffect(UILabel::Effect effect) { Change(_fontEffect, effect); }
  [[nodiscard]] QXAlignMent horizontal() const noexcept { return _localAlignment; }
  void SetHorizontal(QXAlignMent a) { Change(_localAlignment, a); }
  [[nodiscard]] QXVAlignMent vertical() const noexcept { return _localVAlignment; }
  void SetVertical(QXVAlignMent a) { Change(_localVAlignment, a); }
  [[nodiscard]] bool isSortY() const noexcept { return _isSortY; }
  void SetIsSortY(bool on) { Change(_isSortY, on); }
  [[nodiscard]] int sortInLayer() const noexcept { return _sortInLayer; }
  void SetSortInLayer(int depth) { Change(_sortInLayer, depth); }
  // Total width of the active child labels at the last placement.
  [[nodiscard]] float width() const noexcept { return _width; }

  void Excute();

  // The runs of the last layout and the child label of each.
  [[nodiscard]] const std::vector<RichLabelData>& Runs() const noexcept { return _datas; }
  [[nodiscard]] UILabel* LabelAt(std::size_t i) const;

  // The runs of `text` (the layout's first step), with these fonts and base size.
  [[nodiscard]] static std::vector<RichLabelData> Analyze(std::string_view text, const std::vector<std::string>& fonts,
                                                          int baseSize);

  void Deserialize(const zarn::io::Json& fields) override;

private:
  template <class T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Excute();
  }
  void Print();
  void SetLabelProperty();
  [[nodiscard]] float GetLabelX(std::size_t i);
  [[nodiscard]] float GetLabelY(std::size_t i);
  // Sum of the widths (or heights) of the active child labels below index n.
  [[nodiscard]] float SumOfActive(std::size_t n, int (UIWidget::*size)() const) const;
  [[nodiscard]] float GetLabelLengthAtIndex(std::size_t n) const;
  [[nodiscard]] float GetLabelHeightAtIndex(std::size_t n) const;

  std::vector<engine::Handle<UILabel>> _labels;
  std::vector<RichLabelData> _datas;
  std::string _text;
  std::vector<std::string> _localFont;
  int _fontSize = 32;
  UILabel::FontStyle _localFontStyle = UILabel::FontStyle::Normal;
  bool _applyGradient = false;
  engine::Color _gradientTop = engine::Color::White();
  engine::Color _gradientBottom = engine::Color::White();
  int _spacingX = 0;
  int _spacingY = 0;
  QXAlignMent _localAlignment = QXAlignMent::Automatic;
  QXVAlignMent _localVAlignment = QXVAlignMent::Automatic;
  UILabel::Effect _fontEffect = UILabel::Effect::None;
  engine::Color _effectColor = engine::Color::Black();
  float _floatSpacingX = 1.0f;
  float _floatSpacingY = 1.0f;
  float _labelSpace = 0.0f;
  engine::Color _colorTint = engine::Color::White();
  int _sortInLayer = 0;
  bool _isSortY = false;
  float _width = 0.0f;
};

}  // namespace zarn::ui
