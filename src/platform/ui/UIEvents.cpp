/*
 * Delivers pointer events and named messages to the handler components on an object, and runs the
 * delegate lists that buttons hold. A click reaches UIButton through SendToHandlers, which runs
 * its delegates through ExecuteAll; those call a function or send a message back through
 * SendToHandlers. Standard exceptions are logged for each receiver, so one failure does not stop
 * the others.
 */
#include "platform/ui/UIEvents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

namespace zarn::ui {

using engine::Log;
using engine::SceneObject;

ZARN_COMPONENT(UIEventListener);
ZARN_COMPONENT(UIButton);

void UIEventDelegate::Execute(SceneObject& owner) {
  // A callback takes precedence, and the method and target are then ignored.
  if (callback) {
    callback();
    return;
  }
  if (method.empty()) return;
  if (!target && !targetPath.empty()) target = ResolvePath(owner, targetPath);
  if (SceneObject* t = target.Get()) SendUIMessage(*t, method);
  else Log::Warning("event delegate '{}' on '{}': target '{}' is missing", method, owner.Name(), targetPath);
}

void ExecuteAll(const std::vector<UIEventDelegate>& list, SceneObject& owner) {
  const auto copy = list;  // a callback may change the list it is in
  // Each delegate runs as a copy, so a target resolved from its path is not kept in the owner's
  // list and is looked up again next time.
  for (auto d : copy) {
    try {
      d.Execute(owner);
    } catch (const std::exception& e) {
      Log::Error("event callback on '{}' failed: {}", owner.Name(), e.what());
    }
  }
}

void ReadDelegates(const Fields& fields, const char* key, std::vector<UIEventDelegate>& out) {
  const auto* v = fields.Find(key);
  if (!v) return;
  if (!v->is_array()) return fields.Bad(key, "is not an array of delegates");
  for (const auto& e : *v) {
    // The null default makes a missing method fail the string test just like one of the wrong
    // type.
    if (!e.is_object() || !e.value("method", zarn::io::Json()).is_string()) {
      fields.Bad(key, "holds an entry without a method");
      continue;
    }
    UIEventDelegate d;
    d.targetPath = e.value("target", std::string("."));
    d.method = e["method"].get<std::string>();
    // Entries are appended; what the list held before stays.
    out.push_back(std::move(d));
  }
}

void SendToHandlers(SceneObject& object, const std::function<void(UIEventHandler&)>& event) {
  // Handles are collected before any call because a handler may add or remove components while the
  // list is being walked. Each one is checked again just before its turn.
  std::vector<engine::Handle<engine::Component>> receivers;
  for (const auto& c : object.Components()) {
    if (dynamic_cast<UIEventHandler*>(c.get())) receivers.emplace_back(c.get());
  }
  for (const auto& h : receivers) {
    engine::Component* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    try {
      event(*dynamic_cast<UIEventHandler*>(c));
    } catch (const std::exception& e) {
      Log::Error("pointer event handler {} on '{}' failed: {}", c->TypeName(), object.Name(), e.what());
    }
  }
}

void SendUIMessage(SceneObject& object, std::string_view message) {
  SendToHandlers(object, [&](UIEventHandler& h) { h.OnMessage(message); });
}

UIEventListener& UIEventListener::Get(SceneObject& object) {
  // Reuses an existing listener, so repeated calls share one set of callbacks.
  if (auto* l = object.GetComponent<UIEventListener>()) return *l;
  return *object.AddComponent<UIEventListener>();
}

void UIEventListener::OnPress(bool pressed) {
  if (onPress) onPress(Object(), pressed);
}
void UIEventListener::OnClick() {
  if (onClick) onClick(Object());
}
void UIEventListener::OnDragStart() {
  if (onDragStart) onDragStart(Object());
}
void UIEventListener::OnDrag(engine::Vector2 delta) {
  if (onDrag) onDrag(Object(), delta);
}
void UIEventListener::OnDragEnd() {
  if (onDragEnd) onDragEnd(Object());
}
void UIEventListener::OnLongPress() {
  if (onLongPress) onLongPress(Object());
}
void UIEventListener::OnSelect(bool selected) {
  if (onSelect) onSelect(Object(), selected);
}

namespace {
UIButton* currentButton = nullptr;
}

UIButton* UIButton::Current() noexcept { return currentButton; }

void UIButton::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIButton");
  f.Read("isEnabled", isEnabled);
  ReadDelegates(f, "onClick", onClick);
}

void UIButton::OnClick() {
  if (!isEnabled) return;
  // Saving the outer button lets a click raised inside another button's callback restore Current()
  // when it ends.
  UIButton* previous = currentButton;
  currentButton = this;
  ExecuteAll(onClick, Object());
  currentButton = previous;
}

}  // namespace zarn::ui
