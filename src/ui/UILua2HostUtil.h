#pragma once
// The widget registry of a Lua panel: a component on the panel's root object
// with which the panel's script registers the widgets it works on and then
// addresses each by a small integer id.
//
// Two pools. The static pool holds widgets of the panel's template: an id is
// a position in the list, and Clear(Static) empties it, so that ids start at
// 0 again. The dynamic pool holds objects the script makes at run time: ids
// come from a counter that only grows (0, 1, 2 ... while nothing is removed,
// as the scripts expect), so an id still in use is never handed out again,
// even after another was removed; Clear(Dynamic) and ClearDynamicPool empty
// the pool and start the counter at 0. Removing a dynamic id destroys its
// object; nothing else here destroys what it registered.
//
// The widget operations take a static id and, where a component is meant,
// its index among the object's components as they were at registration.
// A missing path, an id not in its pool, or a component index out of range or
// of another kind is an error raised to the calling script (a std::exception
// here), and nothing is changed.
//
// Two operations keep what the panel scripts were written against:
// SetWidgetHeight sets the widget's width, and PlayTweenPosition always
// takes 0.4 s whatever duration it is given. SetWidgetActualHeight and
// PlayTweenPositionOver do what their names say.
//
// Main thread; one registry per panel object.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace UILuaToHostUtility {

enum class ControlState : int { Dynamic = 0, Static = 1 };

// What a registration keeps of an object.
struct UILua2HostUtilItem {
  zarn::engine::Handle<zarn::engine::SceneObject> sceneObject;
  // Every component of the object at registration, in the engine's order.
  std::vector<zarn::engine::Handle<zarn::engine::Component>> components;

  [[nodiscard]] zarn::engine::SceneObject* Object() const noexcept { return sceneObject.Get(); }
};

// Puts an item into a pool and gives its id.
using PushItemOperationEventHandle = std::function<int(const UILua2HostUtilItem&)>;

class UILua2HostUtil : public zarn::engine::Component {
public:
  static constexpr float kTweenPositionSeconds = 0.4f;

  // Registration; ids in the order of the paths.
  int FindControl(std::string_view path, ControlState state);
  int FindControl(zarn::engine::SceneObject& root, std::string_view path, ControlState state);
  std::vector<int> FindControls(const std::vector<std::string>& paths);
  std::vector<int> FindControls(zarn::engine::SceneObject& root, const std::vector<std::string>& paths);
  std::vector<int> FindControlsByControlState(const std::vector<std::string>& paths, ControlState state);
  std::vector<int> FindControlsByControlState(zarn::engine::SceneObject& root, const std::vector<std::string>& paths,
                                              ControlState state);
  int PushControl(zarn::engine::SceneObject& go);
  int PushControl(zarn::engine::SceneObject& go, const PushItemOperationEventHandle& handle);
  int PushControlByControlState(zarn::engine::SceneObject& go, ControlState state);
  void Clear(ControlState state);
  void ClearDynamicPool();
  void RemoveDynamicControl(int id);

  // The pools' own handles, and look-ups.
  int OnStaticPoolPush(const UILua2HostUtilItem& item);
  int OnDynamicPoolPush(const UILua2HostUtilItem& item);
  [[nodiscard]] bool IsContainStaticControl(int id) const noexcept;
  [[nodiscard]] bool IsContainDynamicControl(int id) const noexcept;
  [[nodiscard]] const UILua2HostUtilItem& GetItem(int id, ControlState state) const;
  [[nodiscard]] int StaticCount() const noexcept { return static_cast<int>(staticPool_.size()); }
  [[nodiscard]] int DynamicCount() const noexcept { return static_cast<int>(dynamicPool_.size()); }

  // On the registered object itself.
  void SetName(int id, std::string name);
  void SetActive(int id, bool isActive);
  // parentId -1: the registry's own object.
  void SetParent(int id, int parentId);
  void SetLocalPosition(int id, float x, float y, float z);
  void SetScale(int id, float x, float y, float z);
  // The object's single click handler, replacing any earlier one.
  void SetOnClickEvent(int id, std::function<void()> handler);
  // A position tween from where the object is to (x, y, z), over 0.4 s: the
  // duration has no effect.
  void PlayTweenPosition(int id, float duration, float x, float y, float z);
  // The same over the given duration.
  void PlayTweenPositionOver(int id, float duration, float x, float y, float z);

  // Labels.
  void SetLabelText(int id, int comId, std::string_view text);
  [[nodiscard]] int GetLabelFontSize(int id, int comId) const;
  [[nodiscard]] int GetLabelSpacingY(int id, int comId) const;
  void SetLabelWidth(int id, int comId, int width);
  [[nodiscard]] int GetLabelWidth(int id, int comId) const;
  [[nodiscard]] int GetLabelHeidth(int id, int comId) const;
  void SetLabelOverflow(int id, int comId, int overflow);
  // Sprites.
  void SetSpriteName(int id, int comId, std::string spriteName);
  [[nodiscard]] int GetSpriteHeight(int id, int comId) const;
  [[nodiscard]] int GetSpriteWidth(int id, int comId) const;
  void SetSpriteHeight(int id, int comId, int height);
  void SetSpriteWidth(int id, int comId, int width);
  // Text inputs.
  [[nodiscard]] bool GetTextInputSelectState(int id, int comId) const;
  void SetTextInputValue(int id, int comId, std::string text);
  [[nodiscard]] std::string GetTextInputValue(int id, int comId) const;
  // Toggles.
  void SetToggleState(int id, int comId, bool state);
  // Widgets: the height; SetWidgetHeight sets the width (see above).
  [[nodiscard]] float GetWidgetHeight(int id, int comId) const;
  void SetWidgetHeight(int id, int comId, int width);
  void SetWidgetActualHeight(int id, int comId, int height);
  // The height of a panel's view (its clip region).
  [[nodiscard]] float GetPanelHeight(int id, int comId) const;
  // Scroll views back to their start.
  void SetScrollViewResetPosition(int id, int comId);

  // Whether the JSON object has the key.
  [[nodiscard]] static bool JsonContainsKey(const zarn::io::Json& data, std::string_view key);

private:
  [[nodiscard]] UILua2HostUtilItem MakeItem(zarn::engine::SceneObject& go) const;
  [[nodiscard]] zarn::engine::SceneObject& ObjectOf(int id) const;
  // The component comId of static id `id`, which must be a T.
  template <class T> [[nodiscard]] T& ComponentOf(int id, int comId, const char* kind) const;
  [[nodiscard]] PushItemOperationEventHandle PoolHandle(ControlState state);

  std::vector<UILua2HostUtilItem> staticPool_;
  std::map<int, UILua2HostUtilItem> dynamicPool_;
  int nextDynamicId_ = 0;
};

}  // namespace UILuaToHostUtility
