#pragma once
// Pointer events of the widget toolkit and the components that receive them.
//
// The UI camera (UICamera.h) sends each event to one object, the one its hit
// test found, and there to every enabled component of that object that is a
// UIEventHandler, in component order. Nothing bubbles to parents: a component
// that wants its parent to see a drag (a scroll view's item) forwards it.
//
// A UIEventDelegate is a callback set in code, or named in a description as
// {"target": "<path>", "method": "<name>"}: calling it then sends the message
// `method` to the UIEventHandler components of the target object (OnMessage).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {

class Fields;

class UIEventHandler {
public:
  virtual ~UIEventHandler() = default;
  // A finger went down on the object (true) or lifted after going down on it (false).
  virtual void OnPress(bool pressed) {}
  // A tap: press and release on the same object without a drag.
  virtual void OnClick() {}
  // The pointer moved past the drag threshold while pressed on the object.
  virtual void OnDragStart() {}
  // Each move of a drag, with its screen delta in pixels.
  virtual void OnDrag(engine::Vector2 delta) {}
  virtual void OnDragEnd() {}
  // The press was held, without a drag, for the camera's long-press time.
  virtual void OnLongPress() {}
  // The object gained (true) or lost (false) the selection (a press selects).
  virtual void OnSelect(bool selected) {}
  // A named message from a description-bound delegate.
  virtual void OnMessage(std::string_view message) {}
};

struct UIEventDelegate {
  UIEventDelegate() = default;
  UIEventDelegate(std::function<void()> f) : callback(std::move(f)) {}  // NOLINT: a callback is a delegate

  std::function<void()> callback;
  engine::Handle<engine::SceneObject> target;  // for a message
  std::string targetPath;                      // resolved when first called
  std::string method;

  void Execute(engine::SceneObject& owner);
};

// Calls every delegate of the list in order; a delegate that throws is logged
// and the rest still run. Safe against the list changing during the call.
void ExecuteAll(const std::vector<UIEventDelegate>& list, engine::SceneObject& owner);
// Reads a list of delegates named in a description field.
void ReadDelegates(const Fields& fields, const char* key, std::vector<UIEventDelegate>& out);
// Calls `event` on every active and enabled UIEventHandler component of the
// object, in component order, on a snapshot (a handler may add or remove
// components); a handler that throws is logged and the others still run.
void SendToHandlers(engine::SceneObject& object, const std::function<void(UIEventHandler&)>& event);
// Sends a message to the UIEventHandler components of an object.
void SendUIMessage(engine::SceneObject& object, std::string_view message);

// A component that turns the events of its object into single callbacks, each
// of which replaces the one before when set.
class UIEventListener : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  std::function<void(engine::SceneObject&)> onClick;
  std::function<void(engine::SceneObject&, bool)> onPress;
  std::function<void(engine::SceneObject&, engine::Vector2)> onDrag;
  std::function<void(engine::SceneObject&)> onDragStart;
  std::function<void(engine::SceneObject&)> onDragEnd;
  std::function<void(engine::SceneObject&)> onLongPress;
  std::function<void(engine::SceneObject&, bool)> onSelect;

  // The listener of the object, added when it has none.
  static UIEventListener& Get(engine::SceneObject& object);

  void OnPress(bool pressed) override;
  void OnClick() override;
  void OnDragStart() override;
  void OnDrag(engine::Vector2 delta) override;
  void OnDragEnd() override;
  void OnLongPress() override;
  void OnSelect(bool selected) override;
  [[nodiscard]] const char* Kind() const noexcept override { return "listener"; }
};

// A clickable button: its click list runs on every tap while it is enabled.
// Field: "isEnabled" (default true), "onClick" (delegates).
class UIButton : public engine::Component, public UIEventHandler, public UIDumpable {
public:
  std::vector<UIEventDelegate> onClick;
  bool isEnabled = true;

  // The button whose click list is running, or null.
  [[nodiscard]] static UIButton* Current() noexcept;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnClick() override;
  [[nodiscard]] const char* Kind() const noexcept override { return "button"; }
  void DumpDetails(std::string& out) const override {
    if (!isEnabled) out += " disabled";
  }
};

}  // namespace zarn::ui
