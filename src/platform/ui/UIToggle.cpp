/*
 * Keeps an on/off value, its visible signs and its change handlers in step, and keeps grouped
 * toggles exclusive. Taps and code both end in SetValue, which switches off the rest of the group,
 * stores the value, updates the visuals through Show and then runs the handlers. Groups have no
 * list of their own: they are found by scanning the world's components.
 */
#include "platform/ui/UIToggle.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIWidget.h"

namespace zarn::ui {

using engine::SceneObject;

ZARN_COMPONENT(UIToggle);

namespace {
UIToggle* currentToggle = nullptr;

// The active toggles of a group, in creation order.
std::vector<engine::Handle<UIToggle>> GroupOf(int group) {
  // Handles rather than pointers, as SetValue runs handlers while it walks this list and one of
  // them may destroy a later toggle.
  std::vector<engine::Handle<UIToggle>> out;
  if (group == 0) return out;
  for (engine::Component* c : engine::detail::World::Get().Components()) {
    auto* t = dynamic_cast<UIToggle*>(c);
    if (t && t->group == group && t->IsActiveAndEnabled()) out.emplace_back(t);
  }
  return out;
}

}  // namespace

UIToggle* UIToggle::Current() noexcept { return currentToggle; }

UIToggle* UIToggle::GetActiveToggle(int group) {
  for (const auto& h : GroupOf(group)) {
    if (h->Value()) return h.Get();
  }
  return nullptr;
}

void UIToggle::SetValue(bool value) {
  if (value == value_) return;
  if (value) {
    // value_ is still false here, so the handlers of the others see this toggle off. The nested
    // calls pass false and so never walk the group themselves.
    for (const auto& other : GroupOf(group)) {
      if (UIToggle* t = other.Get(); t && t != this) t->SetValue(false);
    }
  }
  value_ = value;
  Show();
  // Saved and put back because a handler may set another toggle, which nests this code.
  UIToggle* previous = currentToggle;
  currentToggle = this;
  ExecuteAll(onChange, Object());
  currentToggle = previous;
}

void UIToggle::SetActiveSprite(UIWidget* sprite) {
  // A path still waiting would make Show replace the sprite given here.
  activeSpritePath_.clear();
  activeSprite_ = sprite;
  Show();
}

void UIToggle::Show() {
  // The path is looked up once, on the first Show, and then dropped.
  if (!activeSpritePath_.empty()) {
    if (auto* o = ResolvePath(Object(), activeSpritePath_)) activeSprite_ = o->GetComponent<UIWidget>();
    activeSpritePath_.clear();
  }
  if (UIWidget* w = activeSprite_.Get()) w->SetAlpha(value_ ? 1.0f : 0.0f);
  for (const auto& path : toggledPaths_) {
    if (SceneObject* o = ResolvePath(Object(), path)) o->SetActive(value_);
  }
}

void UIToggle::OnCreated() { Show(); }

void UIToggle::OnClick() {
  if (value_ && group != 0 && !optionCanBeNone) return;  // a group keeps one toggle on
  SetValue(!value_);
}

void UIToggle::DumpDetails(std::string& out) const { out += value_ ? " value=on" : " value=off"; }

void UIToggle::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIToggle");
  // Written straight to value_, so loading runs no handlers and switches off no other toggle.
  f.Read("startsActive", value_);
  f.Read("value", value_);
  f.Read("group", group);
  f.Read("optionCanBeNone", optionCanBeNone);
  f.Read("activeSprite", activeSpritePath_);
  f.Read("toggledObjects", toggledPaths_);
  ReadDelegates(f, "onChange", onChange);
}

}  // namespace zarn::ui
