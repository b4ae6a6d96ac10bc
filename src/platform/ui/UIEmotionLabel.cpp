/*
 * Rewrites a label's text so that picture markers become blanks and line breaks, and puts a child
 * sprite over each gap. ShowEmotionLabel takes the markers from left to right, and PlacePicture
 * lays out the text up to and including the current one by printing it through the label and
 * reading back character positions. lastScale and lastIndex carry the line room already opened
 * from one picture to the next, so the order matters and ReSet must run first.
 */
#include "platform/ui/UIEmotionLabel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <cmath>

namespace zarn::ui {

ZARN_COMPONENT(UIEmotionLabel);

namespace {

constexpr std::string_view kMarkerStart = "%p";
constexpr char kMarkerEnd = '$';

// The printer's character positions of one text.
struct Positions {
  PrintedText printed;

  // List index of the first position of character k; 0 when k has none.
  [[nodiscard]] std::size_t ListIndex(int k) const {
    for (std::size_t i = 0; i < printed.indices.size(); ++i) {
      if (printed.indices[i] == k) return i;
    }
    return 0;
  }
  [[nodiscard]] engine::Vector3 At(int k) const {
    if (printed.positions.empty()) return {};
    return printed.positions[ListIndex(k)];
  }
  // Exact comparison of y, which relies on the printer giving all characters of a line the same
  // value.
  [[nodiscard]] bool SameLine(int a, int b) const { return At(a).y == At(b).y; }
  // Printed lines, counted from 0 at each change of y.
  [[nodiscard]] int LineNumber() const {
    int lines = 0;
    for (std::size_t i = 1; i < printed.positions.size(); ++i) {
      if (printed.positions[i].y != printed.positions[i - 1].y) ++lines;
    }
    return lines;
  }
  // The character index where the printed line holding `k` starts.
  [[nodiscard]] int LineStart(int k) const {
    // Walks back while y stays the same. Reaching the top of the list counts as the start of the
    // text, hence 0.
    std::size_t li = ListIndex(k);
    while (li > 1 && printed.positions[li].y == printed.positions[li - 1].y) --li;
    return li <= 1 ? 0 : printed.indices[li];
  }
};

// Measuring replaces the label's text, so the caller has to set the final text afterwards.
Positions Take(UILabel& label, const std::string& text) {
  label.SetText(text);
  return Positions{label.Print()};
}

}  // namespace

void UIEmotionLabel::ReSet() {
  lastScale = 1;
  lastIndex = 0;
  for (EmotionData& d : m_spriteList) {
    if (engine::SceneObject* o = d.go.Get()) {
      // Old pictures are hidden and detached before being destroyed, so they are no longer
      // children of the label when new ones are placed.
      o->SetActive(false);
      o->SetParent(nullptr, false);
      engine::SceneObject::Destroy(o);
    }
  }
  m_spriteList.clear();
  m_newEmotionText.clear();
}

std::string UIEmotionLabel::ShowEmotionLabel(bool show) {
  ReSet();
  UILabel* label = GetComponent<UILabel>();
  if (!label) {
    engine::Log::Error("UIEmotionLabel on \"{}\" has no label beside it", Object().Name());
    return {};
  }
  std::string text = label->Text();
  for (;;) {
    const std::size_t start = text.find(kMarkerStart);
    const std::size_t end = start == std::string::npos ? start : text.find(kMarkerEnd, start + kMarkerStart.size());
    if (end == std::string::npos) break;
    EmotionData data;
    // In "Hi %pstar$!" the marker starts at 3 and its "$" is at 9, giving the name "star" and
    // end_index 10. Offsets refer to the text as rewritten so far, with earlier markers already
    // replaced.
    data.start_index = static_cast<int>(start);
    data.sprite_name = text.substr(start + kMarkerStart.size(), end - start - kMarkerStart.size());
    data.end_index = static_cast<int>(end + 1);
    m_spriteList.push_back(std::move(data));
    std::string rest = text.substr(end + 1);
    PlacePicture(*label, text.substr(0, end + 1), static_cast<int>(start));
    // The finished head no longer holds this marker, so the next search finds the following one.
    text = m_newEmotionText + rest;
  }
  m_newEmotionText = text;
  label->SetText(m_newEmotionText);

  // Going backwards passes the last picture's y along the line: with three on one line, the second
  // takes it from the third, then the first from the second.
  for (std::size_t i = m_spriteList.size(); i-- > 1;) {
    EmotionData& d = m_spriteList[i - 1];
    const EmotionData& next = m_spriteList[i];
    if (d.line_index != next.line_index) continue;
    d.pos.y = next.pos.y;
    if (engine::SceneObject* o = d.go.Get()) o->GetTransform().SetLocalPosition(d.pos);
  }
  for (const EmotionData& d : m_spriteList) {
    if (engine::SceneObject* o = d.go.Get()) o->SetActive(show);
  }
  return m_newEmotionText;
}

void UIEmotionLabel::PlacePicture(UILabel& label, std::string head, int s) {
  EmotionData& data = m_spriteList.back();
  const float L = label.GetTransform().LocalScale().x;
  const float fontSize = static_cast<float>(label.FontSize());

  engine::SceneObject& go = engine::SceneObject::Create(kSpriteObjectName, &Object());
  auto* sprite = go.AddComponent<UISprite>();
  if (atlas) {
    atlas->Apply(*sprite, data.sprite_name);
  } else {
    engine::Log::Warning("UIEmotionLabel on \"{}\" has no atlas for \"{}\"", Object().Name(), data.sprite_name);
    sprite->spriteName = data.sprite_name;
  }
  sprite->SetPivot(Pivot::BottomLeft);
  sprite->SetDepth(label.Depth());
  // Cancels the label's scale so the sprite keeps its own size; a zero scale falls back to 1.
  const float inverse = L != 0.0f ? 1.0f / L : 1.0f;
  go.GetTransform().SetLocalScale({inverse, inverse, inverse});
  go.GetTransform().SetLocalPosition({5000, 5000, 0});
  const float W = static_cast<float>(sprite->Width());
  const float Ht = static_cast<float>(sprite->Height());

  // A picture 40 wide at font size 20 gets ceil(40 / 20 * 4) = 8 blanks.
  const int n = fontSize > 0 ? static_cast<int>(std::ceil(W / fontSize * 4.0f)) : 0;
  head.replace(static_cast<std::size_t>(s), std::string::npos, static_cast<std::size_t>(n), ' ');
  Positions p = Take(label, head);

  bool wrapped = false;
  int s1 = s;
  // Compares the first blank with the position just after the last one. If they differ, the gap
  // was split, and the inserted break moves its start to s + 1.
  if (!p.SameLine(s, s + n)) {
    head.insert(static_cast<std::size_t>(s), 1, '\n');
    p = Take(label, head);
    s1 = s + 1;
    wrapped = true;
  }

  int c = 0;
  // Lines needed beyond the picture's own: height 50 at font size 20 and scale 1 gives ceil(2.5) -
  // 1 = 2.
  const int k = fontSize > 0 && L != 0.0f ? static_cast<int>(std::ceil(Ht / (L * fontSize))) - 1 : 0;
  bool open = true;
  if (p.SameLine(s1, lastIndex)) {
    // The previous picture on this line has already opened lastScale lines, so only the difference
    // is added, or nothing when this one is no taller.
    const int e = k - lastScale;
    if (e <= 0) {
      lastIndex = s1;
      open = false;
    } else {
      c = e;
    }
  } else {
    c = k;
  }
  if (open) {
    lastScale = k;
    lastIndex = s1;
    if (c >= 1) {
      lastIndex += c;
      if (!wrapped) {
        ++c;
        ++lastIndex;
        ++lastScale;
      }
      head.insert(static_cast<std::size_t>(p.LineStart(s1)), static_cast<std::size_t>(c), '\n');
    } else {
      c = 0;
    }
  }

  m_newEmotionText = head;
  p = Take(label, head);
  data.line_index = p.LineNumber() - lastScale;
  // The c breaks went in ahead of the blanks, which pushes their first character to s1 + c.
  engine::Vector3 point = p.At(s1 + c);
  if (wrapped && !p.printed.positions.empty()) {
    // After a wrap the picture begins its line, so it takes x from the very first printed
    // position.
    const engine::Vector3 first = p.printed.positions.front();
    point = {first.x, point.y, first.z};
  }
  // For a nonzero scale, L and inverse cancel, leaving a shift down by half the font size.
  data.pos = {point.x, point.y - L * fontSize * inverse * 0.5f, point.z};
  go.GetTransform().SetLocalPosition(data.pos);
  data.go = engine::Handle<engine::SceneObject>(&go);
}

void UIEmotionLabel::ShowPictureAll() {
  for (const EmotionData& d : m_spriteList) {
    if (engine::SceneObject* o = d.go.Get()) o->SetActive(true);
  }
}

// The index is matched against start_index, a character offset, not a place in the list.
void UIEmotionLabel::ShowPictureAtIndex(int index) {
  for (const EmotionData& d : m_spriteList) {
    if (d.start_index != index) continue;
    if (engine::SceneObject* o = d.go.Get()) o->SetActive(true);
  }
}

}  // namespace zarn::ui
