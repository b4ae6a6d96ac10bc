/*
 * Turns tagged text into a set of child labels. Analyze is a pure parser that yields the runs;
 * Excute stores them in _datas, and Print matches them by index with child objects and with
 * _labels. Within Print the order matters: text, font and shared styling go onto the labels first,
 * because the positions worked out afterwards are built from the labels' widths and heights. The
 * setters store a value and then go through Excute, so a change repeats the whole path from
 * parsing to placing.
 */
#include "platform/ui/UIRichLabel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace zarn::ui {

ZARN_COMPONENT(UIRichLabel);

namespace {

constexpr std::string_view kFontTag = "font";
constexpr std::string_view kSizeTag = "size";
constexpr std::string_view kOffsetTag = "offsetY";
constexpr std::string_view kCloseTag = "-]";

// The length test runs first, so a tag cut off by the end of the text is no match: for "[fo" and
// "font", 3 >= 1 + 4 is false.
bool CheckIsWord(std::string_view text, std::string_view word, std::size_t startIndex) {
  return text.size() >= startIndex + word.size() && text.substr(startIndex, word.size()) == word;
}

// A number in the whole value (blanks around it and a leading "+" allowed).
template <class T>
std::optional<T> ParseNumber(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // from_chars reads a leading "-" but rejects "+", so the plus is dropped here.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  T out{};
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  // Parsing must use up the whole value: "12px" stops after "12" and is refused, as is a number
  // too large for T.
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
  return out;
}

}  // namespace

// One pass over the text, with the current font, size and offset as state. With base size 32,
// "ab[size=20]cd[-]e" gives "ab" at 32, "cd" at 20 and "e" at 32. The text before a tag is cut
// when its "[" is met, and runStart jumps past the tag when its "]" is reached.
std::vector<RichLabelData> UIRichLabel::Analyze(std::string_view text, const std::vector<std::string>& fonts, int baseSize) {
  std::vector<RichLabelData> runs;
  const std::string baseFont = fonts.empty() ? std::string() : fonts.front();
  std::string font = baseFont;
  int size = baseSize;
  float offset = 0.0f;
  std::vector<std::string_view> stack;
  std::size_t runStart = 0;
  bool tagRead = false;
  // Uses the font, size and offset in force at the moment of the call, so a run must be cut before
  // its following tag changes them. The text is copied, so the runs do not depend on the caller's
  // buffer.
  auto cut = [&](std::size_t end) { runs.emplace_back(font, std::string(text.substr(runStart, end - runStart)), size, offset); };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ']' && i > 0) {
      // Only the "]" of an accepted tag moves the start of the run. After any other bracket
      // runStart stays where it was, and the bracket remains visible text.
      if (tagRead) runStart = i + 1;
      tagRead = false;
    } else if (c == '[') {
      std::string_view word;
      for (std::string_view w : {kFontTag, kSizeTag, kOffsetTag, kCloseTag}) {
        if (CheckIsWord(text, w, i + 1)) {
          word = w;
          break;
        }
      }
      if (!word.empty()) {
        // Adjacent tags leave nothing between them, and this test keeps them from producing an
        // empty run.
        if (i > runStart) {
          cut(i);
          runStart = i;
        }
        if (word == kCloseTag) {
          if (!stack.empty()) {
            const std::string_view name = stack.back();
            stack.pop_back();
            // The stack records which kind of tag was opened, not the value before it. In
            // "[size=20]a[size=30]b[-]c" the "c" therefore gets baseSize, not 20.
            if (name == kFontTag) {
              if (!fonts.empty()) font = baseFont;
            } else if (name == kSizeTag) {
              size = baseSize;
            } else {
              offset = 0.0f;
            }
          }
          // The closing tag is removed from the text even when no tag is open.
          tagRead = true;
        } else {
          const std::size_t close = text.find(']', i);
          const std::size_t equals = text.find('=', i);
          if (close != std::string_view::npos) {
            // An "=" beyond the closing bracket belongs to later text. In "[size] a=3" the tag has
            // no value, so "?" stands in and fails to parse like any other bad number. "[size=]"
            // has an empty value instead, and is left as text with no change of state.
            const bool hasValue = equals != std::string_view::npos && equals < close;
            const std::string_view value = hasValue ? text.substr(equals + 1, close - equals - 1) : std::string_view("?");
            if (!value.empty()) {
              if (word == kFontTag) {
                if (const auto n = ParseNumber<int>(value)) {
                  // A number outside the font list is pushed too, so that its "[-]" pairs with it
                  // and does not undo an outer tag.
                  stack.push_back(kFontTag);
                  if (*n >= 1 && static_cast<std::size_t>(*n) <= fonts.size()) {
                    font = fonts[static_cast<std::size_t>(*n - 1)];
                    tagRead = true;
                  } else {
                    engine::Log::Warning("rich label: no font {} of {} in \"{}\"", *n, fonts.size(), text);
                  }
                } else {
                  engine::Log::Warning("rich label: font \"{}\" is not a number in \"{}\"", value, text);
                }
              } else if (word == kSizeTag) {
                stack.push_back(kSizeTag);
                const auto n = ParseNumber<int>(value);
                size = n.value_or(0);
                tagRead = n.has_value();
                if (!n) engine::Log::Warning("rich label: size \"{}\" is not a number in \"{}\"", value, text);
              } else {
                stack.push_back(kOffsetTag);
                const auto f = ParseNumber<float>(value);
                offset = f.value_or(0.0f);
                tagRead = f.has_value();
                if (!f) engine::Log::Warning("rich label: offset \"{}\" is not a number in \"{}\"", value, text);
              }
            }
          }
        }
      }
    }
    // Flushes the tail after the last character has been handled. If the text ends with an
    // accepted tag, runStart already equals the text's size and no run is added.
    if (i + 1 == text.size() && runStart < text.size()) cut(text.size());
  }
  // The offset is not carried over to this fallback run; it is placed at 0.
  if (runs.empty() && !text.empty()) runs.emplace_back(font, std::string(text), size, 0.0f);
  return runs;
}

void UIRichLabel::SetLocalFont(std::vector<std::string> fonts) {
  if (fonts == _localFont) return;
  _localFont = std::move(fonts);
  Excute();
}

void UIRichLabel::SetText(std::string text) {
  _text = std::move(text);
  Excute();
}

void UIRichLabel::Excute() {
  _datas = Analyze(_text, _localFont, _fontSize);
  Print();
}

UILabel* UIRichLabel::LabelAt(std::size_t i) const { return i < _labels.size() ? _labels[i].Get() : nullptr; }

// The object's children belong to this layout: the one at index i is taken over for run i whatever
// it held before, and those past the last run are destroyed. Do not keep unrelated objects under
// it.
void UIRichLabel::Print() {
  engine::SceneObject& self = Object();
  const auto place = [&self](engine::SceneObject& child) {
    child.SetParent(&self, false);
    engine::Transform& t = child.GetTransform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(engine::Quaternion::Identity());
    t.SetLocalScale({1, 1, 1});
  };
  for (std::size_t i = 0; i < _datas.size(); ++i) {
    engine::SceneObject* child = i < self.Children().size() ? self.Children()[i] : nullptr;
    UILabel* label = nullptr;
    if (child) {
      place(*child);
      label = child->GetComponent<UILabel>();
      if (!label) label = child->AddComponent<UILabel>();
    } else {
      child = &engine::SceneObject::Create(std::to_string(i), &self);
      place(*child);
      label = child->AddComponent<UILabel>();
    }
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    if (i < _labels.size()) {
      _labels[i] = engine::Handle<UILabel>(label);
    } else {
      _labels.emplace_back(label);
    }
    // A reused child may have been switched off, and inactive labels are left out of both the
    // width sums and the placing.
    child->SetActive(true);
    const RichLabelData& run = _datas[i];
    label->font = run.UIFont;
    label->SetFontSize(run.FontSize);
    label->SetText(run.Text);
  }
  // Surplus children leave the object at once, so that a second layout in
  // the same frame does not reuse them, and are destroyed at the frame's end.
  std::vector<engine::SceneObject*> objs(self.Children().begin() + static_cast<std::ptrdiff_t>(std::min(_datas.size(), self.Children().size())),
                                         self.Children().end());
  // The loop walks a copy because unparenting changes the child list. With 5 children and 3 runs,
  // the copy holds children 3 and 4.
  for (engine::SceneObject* o : objs) {
    o->SetActive(false);
    o->SetParent(nullptr, false);
    engine::SceneObject::Destroy(o);
  }
  // Keeps _labels as long as _datas, since GetLabelY reads both with the same index.
  _labels.resize(_datas.size());

  // Must come before the placing loop: spacing and overflow affect the sizes that the positions
  // are computed from.
  SetLabelProperty();
  for (std::size_t i = 0; i < _labels.size(); ++i) {
    UILabel* label = _labels[i].Get();
    if (!label || !label->Object().ActiveSelf()) continue;
    label->GetTransform().SetLocalPosition({GetLabelX(i), GetLabelY(i), 0.0f});
  }
}

// Applies the settings shared by all runs; font, font size and text differ per run and are set in
// Print. _floatSpacingX and _floatSpacingY are the distance of the effect, while _spacingX and
// _spacingY go to the label's own spacing.
void UIRichLabel::SetLabelProperty() {
  for (const auto& handle : _labels) {
    UILabel* label = handle.Get();
    if (!label) continue;
    label->fontStyle = _localFontStyle;
    label->applyGradient = _applyGradient;
    label->gradientTop = _gradientTop;
    label->gradientBottom = _gradientBottom;
    label->SetSpacing(_spacingX, _spacingY);
    label->effect = _fontEffect;
    label->effectDistance = {_floatSpacingX, _floatSpacingY};
    label->effectColor = _effectColor;
    label->SetColor(_colorTint);
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetDepth(_sortInLayer);
  }
}

// Index n itself is excluded, and an n past the end means all labels: widths 100, 60 and 30 give
// 160 for n = 2.
float UIRichLabel::SumOfActive(std::size_t n, int (UIWidget::*size)() const) const {
  float sum = 0.0f;
  for (std::size_t i = 0; i < std::min(n, _labels.size()); ++i) {
    const UILabel* label = _labels[i].Get();
    if (label && label->Object().ActiveSelf()) sum += static_cast<float>((label->*size)());
  }
  return sum;
}

float UIRichLabel::GetLabelLengthAtIndex(std::size_t n) const { return SumOfActive(n, &UIWidget::Width); }

float UIRichLabel::GetLabelHeightAtIndex(std::size_t n) const { return SumOfActive(n, &UIWidget::Height); }

// Gives the x of the label's middle. For widths 100 and 60 without extra space, Left gives 50 and
// 130, Center -30 and 50, Right -110 and -30. _width is refreshed before the stacked case returns,
// so width() is current there too. The gaps are not part of _width: in Center, a _labelSpace of 10
// leaves label 0 at -30 and moves label 1 to 60.
float UIRichLabel::GetLabelX(std::size_t i) {
  _width = GetLabelLengthAtIndex(_labels.size());
  if (_isSortY) return 0.0f;
  const float before = GetLabelLengthAtIndex(i);
  const float half = static_cast<float>(_labels[i]->Width() / 2);
  const float space = _labelSpace * static_cast<float>(i);
  switch (_localAlignment) {
    case QXAlignMent::Left: return before + half + space;
    case QXAlignMent::Right: return before + half - _width + space;
    case QXAlignMent::Automatic:
    case QXAlignMent::Center: return before + half - _width * 0.5f + space;
  }
  return 0.0f;
}

// Side by side, label 0 is the reference for the others. With heights 40 and 20, Top puts label 1
// at +10, so both tops are at 20, and Bottom puts it at -10. Stacked, the same labels sit at -20
// and -50, each directly below the one before. The run's own offset is added in every case.
float UIRichLabel::GetLabelY(std::size_t i) {
  const float h0 = _labels.empty() ? 0.0f : static_cast<float>(_labels[0]->Height());
  const float hi = static_cast<float>(_labels[i]->Height());
  const float o = _datas[i].OffsetY;
  if (_isSortY) return -hi * 0.5f - GetLabelHeightAtIndex(i) + o - _labelSpace * static_cast<float>(i);
  switch (_localVAlignment) {
    case QXVAlignMent::Top: return o + (h0 - hi) * 0.5f;
    case QXVAlignMent::Automatic:
    case QXVAlignMent::Bottom: return o - (h0 - hi) * 0.5f;
    case QXVAlignMent::Center: return o;
  }
  return 0.0f;
}

// Only stores values, without a layout. Font style, gradient and effect are not read here and keep
// their defaults until a setter changes them.
void UIRichLabel::Deserialize(const zarn::io::Json& json) {
  const Fields f(json, "UIRichLabel");
  f.Read("text", _text);
  f.Read("localFont", _localFont);
  f.Read("fontSize", _fontSize);
  f.Read("spacingX", _spacingX);
  f.Read("spacingY", _spacingY);
  f.Read("labelSpace", _labelSpace);
  f.Read("isSortY", _isSortY);
  f.Read("sortInLayer", _sortInLayer);
  f.Read("color", _colorTint);
  f.ReadEnum("horizontal", _localAlignment, {"Automatic", "Left", "Center", "Right"});
  f.ReadEnum("vertical", _localVAlignment, {"Automatic", "Top", "Center", "Bottom"});
}

}  // namespace zarn::ui
