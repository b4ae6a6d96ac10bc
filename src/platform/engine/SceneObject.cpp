#include "platform/engine/SceneObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/World.h"

#include <algorithm>

namespace zarn::engine {
namespace {

// Splits "a/b/c" into its parts; false for an empty part.
bool SplitPath(std::string_view path, std::vector<std::string_view>& parts) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return false;
    parts.push_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// First descendant of `from` along the path parts (several children may share
// a name: every branch is tried, in order).
const SceneObject* Walk(const SceneObject& from, const std::vector<std::string_view>& parts, std::size_t index,
                        bool activeOnly) {
  if (index == parts.size()) return &from;
  for (const SceneObject* child : from.Children()) {
    if (child->Name() != parts[index]) continue;
    if (activeOnly && !child->ActiveInHierarchy()) continue;
    if (const SceneObject* found = Walk(*child, parts, index + 1, activeOnly)) return found;
  }
  return nullptr;
}

template <class Match>
SceneObject* FindFirst(SceneObject& object, Match& match) {
  if (!object.ActiveInHierarchy()) return nullptr;
  if (match(object)) return &object;
  for (SceneObject* child : object.Children()) {
    if (SceneObject* found = FindFirst(*child, match)) return found;
  }
  return nullptr;
}

template <class Match>
SceneObject* FindInWorld(Match match) {
  auto* world = detail::World::TryGet();
  if (!world) return nullptr;
  for (SceneObject* root : world->Roots()) {
    if (SceneObject* found = FindFirst(*root, match)) return found;
  }
  return nullptr;
}

}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
  return detail::World::Get().CreateObject(std::move(name), parent);
}

SceneObject* SceneObject::Find(std::string_view name) {
  return FindInWorld([name](const SceneObject& o) { return o.name_ == name; });
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  return FindInWorld([tag](const SceneObject& o) { return o.tag_ == tag; });
}

SceneObject* SceneObject::FindByPath(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::vector<std::string_view> parts;
  auto* world = detail::World::TryGet();
  if (!world || !SplitPath(path, parts)) return nullptr;
  for (SceneObject* root : world->Roots()) {
    if (root->name_ != parts[0] || !root->activeInHierarchy_) continue;
    if (const SceneObject* found = Walk(*root, parts, 1, true)) return const_cast<SceneObject*>(found);
  }
  return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  std::vector<std::string_view> parts;
  if (!SplitPath(path, parts)) return nullptr;
  return const_cast<SceneObject*>(Walk(*this, parts, 0, false));
}

const std::vector<Component*>& SceneObject::AllComponents() {
  static const std::vector<Component*> none;
  auto* world = detail::World::TryGet();
  return world ? world->Components() : none;
}

void SceneObject::Destroy(SceneObject* object) {
  if (object) detail::World::Get().RequestDestroy(*object);
}

void SceneObject::DontDestroyOnLoad(SceneObject& object) {
  if (object.parent_) {
    Log::Warning("'{}' is not kept through scene loads: only root objects can be", object.name_);
    return;
  }
  object.persistent_ = true;
}

bool SceneObject::IsPersistent() const noexcept {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_;
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("layer {} for '{}' is outside 0-{}; kept {}", layer, name_, kLayerCount - 1, layer_);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) { detail::World::Get().SetActive(*this, active); }

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  detail::World::Get().SetParent(*this, parent, keepWorldPose);
}

int SceneObject::SiblingIndex() const noexcept {
  const std::vector<SceneObject*>* siblings = nullptr;
  if (parent_) {
    siblings = &parent_->children_;
  } else if (auto* world = detail::World::TryGet()) {
    siblings = &world->Roots();
  }
  if (!siblings) return 0;
  auto it = std::find(siblings->begin(), siblings->end(), this);
  return it == siblings->end() ? 0 : static_cast<int>(it - siblings->begin());
}

void SceneObject::SetSiblingIndex(int index) { detail::World::Get().SetSiblingIndex(*this, index); }

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  return detail::World::Get().Attach(*this, std::move(component), true);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  auto made = ComponentRegistry::Instance().Create(typeName);
  if (!made) {
    Log::Error("cannot add component '{}' to '{}': no such component type", typeName, name_);
    return nullptr;
  }
  return Attach(std::move(made));
}

}  // namespace zarn::engine
