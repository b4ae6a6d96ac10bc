/*
 * Lets a script work on scene objects through integer ids. Registration turns an object into an
 * item of handles and pushes it into the static or the dynamic pool, which gives back the id. The
 * widget operations go the other way: ObjectOf or ComponentOf looks the id up in the static pool,
 * checks it and throws on failure, and only then is the widget touched. Dynamic ids are served by
 * GetItem, IsContainDynamicControl and RemoveDynamicControl, not by the widget operations.
 */
#include "ui/UILua2HostUtil.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Json.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UITweener.h"
#include "platform/ui/UIWidget.h"

#include <fmt/core.h>

#include <stdexcept>

namespace UILuaToHostUtility {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

ZARN_COMPONENT(UILua2HostUtil);

namespace {

// Both pools number from 0, so one number can be valid in either; the two messages ask whether the
// caller mixed the pools up.
[[noreturn]] void StaticMissing() { throw std::runtime_error("Static control : can not do this operation. (Is the control static?)"); }
[[noreturn]] void DynamicMissing() { throw std::runtime_error("Dynamic control : can not do this operation. (Is the control dynamic?)"); }

}  // namespace

// Takes a snapshot of the components in their present order. A component added later gets no
// index, and one destroyed later leaves an empty handle in its slot, so the other indexes do not
// shift.
UILua2HostUtilItem UILua2HostUtil::MakeItem(SceneObject& go) const {
  UILua2HostUtilItem item;
  item.sceneObject = &go;
  item.components.reserve(go.Components().size());
  for (const auto& component : go.Components()) item.components.emplace_back(component.get());
  return item;
}

// The returned function captures this, so it must not be kept longer than the registry lives.
PushItemOperationEventHandle UILua2HostUtil::PoolHandle(ControlState state) {
  if (state == ControlState::Static) return [this](const UILua2HostUtilItem& item) { return OnStaticPoolPush(item); };
  return [this](const UILua2HostUtilItem& item) { return OnDynamicPoolPush(item); };
}

// The id is the position just filled: the first push after a clear gives 0, the next 1. Entries
// are never removed singly, as that would shift the later ids.
int UILua2HostUtil::OnStaticPoolPush(const UILua2HostUtilItem& item) {
  staticPool_.push_back(item);
  return static_cast<int>(staticPool_.size()) - 1;
}

int UILua2HostUtil::OnDynamicPoolPush(const UILua2HostUtilItem& item) {
  // A counter is used because the pool's size could repeat an id: after pushing 0, 1 and 2 and
  // removing 1, the size is 2, which is still in use, while the counter gives 3.
  const int id = nextDynamicId_++;
  dynamicPool_.emplace(id, item);
  return id;
}

int UILua2HostUtil::FindControl(std::string_view path, ControlState state) { return FindControl(Object(), path, state); }

int UILua2HostUtil::FindControl(SceneObject& root, std::string_view path, ControlState state) {
  SceneObject* found = root.FindChild(path);
  if (!found) throw std::runtime_error(fmt::format("The object ({}) of this path does not exist.", Object().Name()));
  return PoolHandle(state)(MakeItem(*found));
}

std::vector<int> UILua2HostUtil::FindControls(const std::vector<std::string>& paths) {
  return FindControlsByControlState(Object(), paths, ControlState::Static);
}

std::vector<int> UILua2HostUtil::FindControls(SceneObject& root, const std::vector<std::string>& paths) {
  return FindControlsByControlState(root, paths, ControlState::Static);
}

std::vector<int> UILua2HostUtil::FindControlsByControlState(const std::vector<std::string>& paths, ControlState state) {
  return FindControlsByControlState(Object(), paths, state);
}

std::vector<int> UILua2HostUtil::FindControlsByControlState(SceneObject& root, const std::vector<std::string>& paths,
                                                            ControlState state) {
  // Every path is found before any is registered, so a missing one changes nothing.
  std::vector<SceneObject*> found;
  found.reserve(paths.size());
  for (const auto& path : paths) {
    SceneObject* object = root.FindChild(path);
    if (!object) throw std::runtime_error(fmt::format("The object ({}) of this path does not exist.", Object().Name()));
    found.push_back(object);
  }
  std::vector<int> ids;
  ids.reserve(found.size());
  const auto push = PoolHandle(state);
  // Ids come out in path order, and a path listed twice is registered twice, with two different
  // ids.
  for (SceneObject* object : found) ids.push_back(push(MakeItem(*object)));
  return ids;
}

int UILua2HostUtil::PushControl(SceneObject& go) { return OnStaticPoolPush(MakeItem(go)); }

int UILua2HostUtil::PushControl(SceneObject& go, const PushItemOperationEventHandle& handle) {
  // Calling an empty std::function would throw std::bad_function_call; this check gives the script
  // a message that names the operation.
  if (!handle) throw std::runtime_error("PushControl: no pool handle given");
  return handle(MakeItem(go));
}

int UILua2HostUtil::PushControlByControlState(SceneObject& go, ControlState state) { return PoolHandle(state)(MakeItem(go)); }

// Ids handed out before a clear must be dropped by the script: once new controls are pushed, an
// old number can name a different one.
void UILua2HostUtil::Clear(ControlState state) {
  if (state == ControlState::Static) {
    staticPool_.clear();
  } else {
    ClearDynamicPool();
  }
}

void UILua2HostUtil::ClearDynamicPool() {
  dynamicPool_.clear();
  // Restarting the counter is possible only because the pool has just been emptied; otherwise new
  // ids would collide with live entries, and emplace would keep the old item.
  nextDynamicId_ = 0;
}

void UILua2HostUtil::RemoveDynamicControl(int id) {
  const auto it = dynamicPool_.find(id);
  if (it == dynamicPool_.end()) DynamicMissing();
  // The entry holds the handle to the object, so the object is destroyed before the entry is
  // erased. The counter stays as it is, so the id is not given out again until the pool is
  // cleared.
  SceneObject::Destroy(it->second.Object());
  dynamicPool_.erase(it);
}

bool UILua2HostUtil::IsContainStaticControl(int id) const noexcept { return id >= 0 && id < StaticCount(); }

bool UILua2HostUtil::IsContainDynamicControl(int id) const noexcept { return dynamicPool_.contains(id); }

// The reference points into the pool. A later static push may reallocate the vector, and a clear
// or removal ends the item, so use the result before changing the pool.
const UILua2HostUtilItem& UILua2HostUtil::GetItem(int id, ControlState state) const {
  if (state == ControlState::Static) {
    if (!IsContainStaticControl(id)) StaticMissing();
    return staticPool_[static_cast<std::size_t>(id)];
  }
  const auto it = dynamicPool_.find(id);
  if (it == dynamicPool_.end()) DynamicMissing();
  return it->second;
}

// Two failures are told apart: an id that is not in the static pool, and a registered id whose
// object has since been destroyed.
SceneObject& UILua2HostUtil::ObjectOf(int id) const {
  SceneObject* object = GetItem(id, ControlState::Static).Object();
  if (!object) throw std::runtime_error(fmt::format("the object of control {} has been destroyed", id));
  return *object;
}

// An object registered with 3 components accepts comId 0 to 2. The cast also accepts types derived
// from T. A component destroyed since registration yields null from its handle, so it fails with
// the same message as one of the wrong kind.
template <class T> T& UILua2HostUtil::ComponentOf(int id, int comId, const char* kind) const {
  const UILua2HostUtilItem& item = GetItem(id, ControlState::Static);
  if (comId < 0 || comId >= static_cast<int>(item.components.size()))
    throw std::runtime_error(fmt::format("control {} has no component {} (it has {})", id, comId, item.components.size()));
  auto* component = dynamic_cast<T*>(item.components[static_cast<std::size_t>(comId)].Get());
  if (!component) throw std::runtime_error(fmt::format("component {} of control {} is not a {}", comId, id, kind));
  return *component;
}

void UILua2HostUtil::SetName(int id, std::string name) { ObjectOf(id).SetName(std::move(name)); }

void UILua2HostUtil::SetActive(int id, bool isActive) { ObjectOf(id).SetActive(isActive); }

void UILua2HostUtil::SetParent(int id, int parentId) {
  SceneObject& object = ObjectOf(id);
  // -1 can stand for the registry's object because static ids start at 0. Both ids are resolved
  // before the move, so a bad parentId leaves the object where it was.
  SceneObject& parent = parentId == -1 ? Object() : ObjectOf(parentId);
  object.SetParent(&parent);
}

void UILua2HostUtil::SetLocalPosition(int id, float x, float y, float z) {
  ObjectOf(id).GetTransform().SetLocalPosition(Vector3(x, y, z));
}

void UILua2HostUtil::SetScale(int id, float x, float y, float z) { ObjectOf(id).GetTransform().SetLocalScale(Vector3(x, y, z)); }

void UILua2HostUtil::SetOnClickEvent(int id, std::function<void()> handler) {
  auto& listener = zarn::ui::UIEventListener::Get(ObjectOf(id));
  // An empty handler removes the click action; wrapped in the lambda below, it would throw at the
  // next click instead.
  if (!handler) {
    listener.onClick = nullptr;
    return;
  }
  listener.onClick = [handler = std::move(handler)](SceneObject&) { handler(); };
}

void UILua2HostUtil::PlayTweenPosition(int id, float, float x, float y, float z) {
  PlayTweenPositionOver(id, kTweenPositionSeconds, x, y, z);
}

void UILua2HostUtil::PlayTweenPositionOver(int id, float duration, float x, float y, float z) {
  zarn::ui::TweenPosition::Begin(ObjectOf(id), duration, Vector3(x, y, z));
}

void UILua2HostUtil::SetLabelText(int id, int comId, std::string_view text) {
  ComponentOf<zarn::ui::UILabel>(id, comId, "label").AssignText(text);
}

// The handle is resolved anew on each call and no component pointer is kept between calls; the
// other getters and setters by comId do the same.
int UILua2HostUtil::GetLabelFontSize(int id, int comId) const { return ComponentOf<zarn::ui::UILabel>(id, comId, "label").FontSize(); }

int UILua2HostUtil::GetLabelSpacingY(int id, int comId) const { return ComponentOf<zarn::ui::UILabel>(id, comId, "label").SpacingY(); }

void UILua2HostUtil::SetLabelWidth(int id, int comId, int width) { ComponentOf<zarn::ui::UILabel>(id, comId, "label").SetWidth(width); }

int UILua2HostUtil::GetLabelWidth(int id, int comId) const { return ComponentOf<zarn::ui::UILabel>(id, comId, "label").Width(); }

int UILua2HostUtil::GetLabelHeidth(int id, int comId) const { return ComponentOf<zarn::ui::UILabel>(id, comId, "label").Height(); }

void UILua2HostUtil::SetLabelOverflow(int id, int comId, int overflow) {
  // The range is checked before the cast, so a number above ResizeHeight or below 0 never becomes
  // an enum value. It also comes before the look-up, so a bad mode is reported even when the id is
  // bad too.
  if (overflow < 0 || overflow > static_cast<int>(zarn::ui::UILabel::Overflow::ResizeHeight))
    throw std::runtime_error(fmt::format("{} is not a label overflow mode", overflow));
  ComponentOf<zarn::ui::UILabel>(id, comId, "label").SetOverflow(static_cast<zarn::ui::UILabel::Overflow>(overflow));
}

void UILua2HostUtil::SetSpriteName(int id, int comId, std::string spriteName) {
  ComponentOf<zarn::ui::UISprite>(id, comId, "sprite").spriteName = std::move(spriteName);
}

int UILua2HostUtil::GetSpriteHeight(int id, int comId) const { return ComponentOf<zarn::ui::UISprite>(id, comId, "sprite").Height(); }

int UILua2HostUtil::GetSpriteWidth(int id, int comId) const { return ComponentOf<zarn::ui::UISprite>(id, comId, "sprite").Width(); }

void UILua2HostUtil::SetSpriteHeight(int id, int comId, int height) {
  ComponentOf<zarn::ui::UISprite>(id, comId, "sprite").SetHeight(height);
}

void UILua2HostUtil::SetSpriteWidth(int id, int comId, int width) { ComponentOf<zarn::ui::UISprite>(id, comId, "sprite").SetWidth(width); }

bool UILua2HostUtil::GetTextInputSelectState(int id, int comId) const {
  return ComponentOf<zarn::ui::UIInput>(id, comId, "text input").IsSelected();
}

void UILua2HostUtil::SetTextInputValue(int id, int comId, std::string text) {
  ComponentOf<zarn::ui::UIInput>(id, comId, "text input").SetValue(std::move(text));
}

std::string UILua2HostUtil::GetTextInputValue(int id, int comId) const {
  return ComponentOf<zarn::ui::UIInput>(id, comId, "text input").Value();
}

void UILua2HostUtil::SetToggleState(int id, int comId, bool state) { ComponentOf<zarn::ui::UIToggle>(id, comId, "toggle").SetValue(state); }

float UILua2HostUtil::GetWidgetHeight(int id, int comId) const {
  return static_cast<float>(ComponentOf<zarn::ui::UIWidget>(id, comId, "widget").Height());
}

// GetWidgetHeight reads the height, so its counterpart is SetWidgetActualHeight, not this method.
void UILua2HostUtil::SetWidgetHeight(int id, int comId, int width) { ComponentOf<zarn::ui::UIWidget>(id, comId, "widget").SetWidth(width); }

void UILua2HostUtil::SetWidgetActualHeight(int id, int comId, int height) {
  ComponentOf<zarn::ui::UIWidget>(id, comId, "widget").SetHeight(height);
}

float UILua2HostUtil::GetPanelHeight(int id, int comId) const { return ComponentOf<zarn::ui::UIPanel>(id, comId, "panel").ViewSize().y; }

void UILua2HostUtil::SetScrollViewResetPosition(int id, int comId) {
  ComponentOf<zarn::ui::UIScrollView>(id, comId, "scroll view").ResetPosition();
}

// Data that is not an object, such as an array or null, gives false. A key whose value is null
// still counts as present.
bool UILua2HostUtil::JsonContainsKey(const zarn::io::Json& data, std::string_view key) {
  return data.is_object() && data.find(std::string(key)) != data.end();
}

}  // namespace UILuaToHostUtility
