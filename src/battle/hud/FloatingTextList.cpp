#include "battle/hud/FloatingTextList.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "shell/TimeManagerClock.h"

#include <algorithm>
#include <chrono>

namespace ZarnGameUI {

ZARN_COMPONENT(FloatingTextList);

using zarn::engine::Vector3;
using zarn::ui::UILabel;

namespace {
// The start scale of a new label: small enough to be invisible, not zero.
constexpr float kStartScale = 0.0001f;
constexpr float kMinScale = 0.001f;
// The text a label holds without growing: the longest number or word shown.
constexpr std::size_t kTextRoom = 32;

float LastKeyTime(const zarn::ui::AnimationCurve& curve) {
  return curve.Empty() ? 0.0f : curve.Keys().back().time;
}
}  // namespace

FloatingTextList::FloatingTextList() : originSeconds_(zarn::engine::Time::TimeSinceStartup()) {}
FloatingTextList::~FloatingTextList() = default;

void FloatingTextList::SetClock(Clock clock) {
  clock_ = std::move(clock);
  if (clock_) origin_ = clock_->Monotonic();
  originSeconds_ = zarn::engine::Time::TimeSinceStartup();
}

// Seconds since the list took its clock: small numbers keep their precision.
// Without a clock of its own the list runs on the engine's unscaled time, the
// sum of the frames' lengths: the texts keep moving while the game is paused or
// sped up, and live as many frames however fast the frames are worked out.
double FloatingTextList::Now() const {
  if (clock_) return std::chrono::duration<double>(clock_->Monotonic() - origin_).count();
  return zarn::engine::Time::TimeSinceStartup() - originSeconds_;
}

void FloatingTextList::OnCreated() {
  // The curves are authored before this; the lists they keep are never
  // reallocated afterwards, so reserve the entries' lists for the most
  // texts the list shows plus the one being added.
  mList.reserve(Room());
  mUnused.reserve(Room());
  owned_.reserve(Room());
}

void FloatingTextList::OnActivated() {
  if (!font.empty()) {
    if (fontIsDynamic) trueTypeFont = font;
    else if (bitmapFont.empty()) bitmapFont = font;
    font.clear();
  }
  // The labels of the most texts the list shows (plus the one being added)
  // are made now, hidden, so that showing texts later makes none.
  while (owned_.size() < Room()) {
    owned_.push_back(std::make_unique<Entry>());
    MakeLabel(*owned_.back());
    if (UILabel* label = owned_.back()->label.Get()) label->SetEnabled(false);
  }
  // A list without texts has nothing to do each frame: it leaves the frame
  // walk until a text is added (the floating numbers of every actor and
  // pooled copy hold several lists, most of them empty most of the time).
  if (mList.empty()) zarn::engine::SetOnFrameWanted(*this, false);
}

void FloatingTextList::OnDeactivated() {
  const auto gone = [](Entry* e) { return !e->label; };
  for (Entry* e : mList)
    if (UILabel* label = e->label.Get()) label->SetEnabled(false);
  for (Entry* e : mUnused)
    if (UILabel* label = e->label.Get()) label->SetEnabled(false);
  std::erase_if(mList, gone);
  std::erase_if(mUnused, gone);
}

void FloatingTextList::MakeLabel(Entry& entry) {
  auto& object = zarn::engine::SceneObject::Create(std::to_string(counter++), &Object());
  object.SetLayer(Object().Layer());
  UILabel* label = object.AddComponent<UILabel>();
  Style(*label);
  label->ReserveText(kTextRoom);
  object.GetTransform().SetLocalScale({kStartScale, kStartScale, kStartScale});
  entry.label = label;
}

void FloatingTextList::Style(UILabel& label) const {
  const bool dynamic = !trueTypeFont.empty();
  label.font = dynamic ? trueTypeFont : bitmapFont;
  label.fontKind = dynamic ? UILabel::FontKind::Dynamic : UILabel::FontKind::Bitmap;
  label.SetFontSize(fontSize);
  label.fontStyle = fontStyle;
  label.applyGradient = applyGradient;
  label.gradientTop = gradientTop;
  label.gradientBottom = gradienBottom;
  label.effect = effect;
  label.effectColor = effectColor;
  label.SetOverflow(UILabel::Overflow::ResizeFreely);
  label.SetPivot(pivot);
}

FloatingTextList::Entry& FloatingTextList::TakeEntry(double now) {
  Entry* entry = nullptr;
  if (!mUnused.empty()) {
    entry = mUnused.back();
    mUnused.pop_back();
    entry->offset = 0;
  } else if (fresh_ < owned_.size()) {
    // One of the labels made when the list was activated.
    entry = owned_[fresh_++].get();
    if (UILabel* label = entry->label.Get()) Style(*label);  // as the list is styled now
    else MakeLabel(*entry);
  } else {
    owned_.push_back(std::make_unique<Entry>());
    fresh_ = owned_.size();
    entry = owned_.back().get();
    MakeLabel(*entry);
  }
  entry->time = now;
  if (UILabel* label = entry->label.Get()) label->SetDepth(++topDepth_);
  mList.push_back(entry);
  zarn::engine::SetOnFrameWanted(*this, true);
  return *entry;
}

void FloatingTextList::Add(std::string_view text, const zarn::engine::Color& color, float stay,
                           ZarnGamePlay::DamageResultTypes type, int size) {
  if (!IsActiveAndEnabled()) return;
  const double now = Now();
  if (FilterSameTextTime > 0) {
    for (const Entry* e : mList) {
      const UILabel* label = e->label.Get();
      if (label && static_cast<float>(now - e->time) < FilterSameTextTime && label->Text() == text) return;
    }
  }
  _isNew = true;
  Entry& entry = TakeEntry(now);
  entry.stay = stay > 0.000001f ? stay : StayDuration;
  entry.type = type;
  auto& random = zarn::engine::Random::Cosmetic();
  entry.startPosition = {random.Range(RandomMinX, RandomMaxX), random.Range(RandomMinY, RandomMaxY), 0};
  if (UILabel* label = entry.label.Get()) {
    label->SetColor(color);
    label->SetFontSize(size != 0 ? size : fontSize);
    label->AssignText(text);
    label->SetEnabled(true);
  }
  SortByMovementStart();
  while (static_cast<int>(mList.size()) > MaxCount) Park(0);
}

void FloatingTextList::SortByMovementStart() {
  // An insertion sort: stable, in place, and the list is short and nearly sorted.
  for (std::size_t i = 1; i < mList.size(); ++i) {
    Entry* e = mList[i];
    std::size_t j = i;
    for (; j > 0 && mList[j - 1]->MovementStart() > e->MovementStart(); --j) mList[j] = mList[j - 1];
    mList[j] = e;
  }
}

void FloatingTextList::Delete(Entry& entry) {
  const auto it = std::find(mList.begin(), mList.end(), &entry);
  if (it != mList.end()) Park(static_cast<std::size_t>(it - mList.begin()));
}

void FloatingTextList::Park(std::size_t index) {
  Entry& entry = *mList[index];
  mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(index));
  mUnused.push_back(&entry);
  if (UILabel* label = entry.label.Get()) {
    auto& transform = label->GetTransform();
    transform.SetLocalPosition(Vector3::Zero());
    transform.SetLocalScale(Vector3::Zero());
    label->SetEnabled(false);
  }
}

void FloatingTextList::OnFrame() {
  if (mList.empty()) {
    zarn::engine::SetOnFrameWanted(*this, false);
    return;
  }
  const double now = Now();
  const float end = std::max({LastKeyTime(offsetCurve), LastKeyTime(alphaCurve), LastKeyTime(scaleCurve)});
  // One pass from the latest movement start down: each entry moves, then is
  // parked or stacked on the ones after it (parking never moves those).
  float height = 0;
  for (std::size_t i = mList.size(); i-- > 0;) {
    Entry& entry = *mList[i];
    UILabel* label = entry.label.Get();
    if (!label) continue;
    const auto moving = static_cast<float>(now - entry.MovementStart());
    entry.offset = offsetCurve.Evaluate(moving);
    label->SetAlpha(alphaCurve.Evaluate(moving));
    const float scale = std::max(scaleCurve.Evaluate(static_cast<float>(now - entry.time)), kMinScale);
    auto& transform = label->GetTransform();
    transform.SetLocalScale({scale, scale, scale});
    if (moving > end) {
      Park(i);
      continue;
    }
    if (!label->Enabled()) label->SetEnabled(true);
    height = std::max(height, entry.offset);
    transform.SetLocalPosition({height * RateX + entry.startPosition.x, height + OffsetY + entry.startPosition.y, 0});
    height += Space * scale * static_cast<float>(label->FontSize());
  }
  if (mList.empty()) zarn::engine::SetOnFrameWanted(*this, false);
}

void FloatingTextList::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "FloatingTextList");
  f.Read("font", font);
  f.Read("fontIsDynamic", fontIsDynamic);
  f.Read("bitmapFont", bitmapFont);
  f.Read("trueTypeFont", trueTypeFont);
  f.Read("fontSize", fontSize);
  f.ReadEnum("fontStyle", fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"});
  f.Read("applyGradient", applyGradient);
  f.Read("gradientTop", gradientTop);
  f.Read("gradienBottom", gradienBottom);
  f.ReadEnum("effect", effect, {"None", "Shadow", "Outline", "Outline8"});
  f.Read("effectColor", effectColor);
  f.Read("offsetCurve", offsetCurve);
  f.Read("alphaCurve", alphaCurve);
  f.Read("scaleCurve", scaleCurve);
  f.Read("FilterSameTextTime", FilterSameTextTime);
  f.ReadEnum("pivot", pivot, {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"});
  f.Read("OffsetY", OffsetY);
  f.Read("RateX", RateX);
  f.Read("Space", Space);
  f.Read("RandomMinX", RandomMinX);
  f.Read("RandomMaxX", RandomMaxX);
  f.Read("RandomMinY", RandomMinY);
  f.Read("RandomMaxY", RandomMaxY);
  f.Read("StayDuration", StayDuration);
  f.Read("MaxCount", MaxCount);
}

}  // namespace ZarnGameUI
