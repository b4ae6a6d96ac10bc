/*
 * Finds scene objects by walking the object tree, and hands changes to that tree on to the
 * engine's World. The static lookups start from the world's root list and give null when there is
 * no world, while Create, Destroy and the calls that change parent, order, active state or
 * components go through World::Get. Layer and persistence are plain fields written here directly.
 * Name and tag searches share one templated depth-first search; path searches share Walk, which
 * also serves FindChild.
 */
#include "platform/engine/SceneObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/World.h"

#include <algorithm>

namespace zarn::engine {
namespace {

// Whether "a/b/c" has no empty part.
bool ValidPath(std::string_view path) {
  // The empty test comes first because front() and back() need at least one character. "a//b",
  // "/a" and "a/" are all refused, so the helpers below never meet an empty part in the middle of
  // a path.
  return !path.empty() && path.front() != '/' && path.back() != '/' && path.find("//") == std::string_view::npos;
}

// The first part of a valid path, and the parts after it ("" for none).
std::string_view FirstPart(std::string_view path) { return path.substr(0, path.find('/')); }
// For "a/b/c" this gives "b/c", and for "c" it gives an empty view, which is what ends the
// recursion in Walk.
std::string_view AfterFirstPart(std::string_view path) {
  const std::size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
}

// First descendant of `from` along the rest of a valid path (several children
// may share a name: every branch is tried, in order). Lookups run every
// frame, so the path is walked in place rather than split into a list.
const SceneObject* Walk(const SceneObject& from, std::string_view rest, bool activeOnly) {
  if (rest.empty()) return &from;
  const std::string_view part = FirstPart(rest);
  const std::string_view after = AfterFirstPart(rest);
  for (const SceneObject* child : from.Children()) {
    if (child->Name() != part) continue;
    // Skipping an inactive child also skips everything below it.
    if (activeOnly && !child->ActiveInHierarchy()) continue;
    // A null result only rules out this branch, so the loop goes on to the next sibling of the
    // same name. With two children "a" of which only the second holds "b", "a/b" is still found.
    if (const SceneObject* found = Walk(*child, after, activeOnly)) return found;
  }
  return nullptr;
}

// Tests an object before its children, so a parent wins over a descendant that also matches. An
// inactive object ends the search of its whole subtree.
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
  // The lambda keeps only a view of the name, which is enough because the search ends before Find
  // returns.
  return FindInWorld([name](const SceneObject& o) { return o.name_ == name; });
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  return FindInWorld([tag](const SceneObject& o) { return o.tag_ == tag; });
}

SceneObject* SceneObject::FindByPath(std::string_view path) {
  // Only one leading slash is dropped: "/a/b" becomes "a/b", while "//a" becomes "/a" and is then
  // refused by ValidPath, as is a lone "/".
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto* world = detail::World::TryGet();
  if (!world || !ValidPath(path)) return nullptr;
  for (SceneObject* root : world->Roots()) {
    // The root consumes the first part of the path and Walk gets the rest. A root whose subtree
    // lacks the rest does not end the search, since another root may have the same name.
    if (root->name_ != FirstPart(path) || !root->activeInHierarchy_) continue;
    if (const SceneObject* found = Walk(*root, AfterFirstPart(path), true)) return const_cast<SceneObject*>(found);
  }
  return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  if (!ValidPath(path)) return nullptr;
  // Walk is const so that both path lookups can use it; the cast restores the mutable pointer
  // callers expect. Unlike FindByPath, no leading slash is accepted here.
  return const_cast<SceneObject*>(Walk(*this, path, false));
}

const std::vector<Component*>& SceneObject::AllComponents() {
  // The result is returned by reference, so the empty list for the case without a world must
  // outlive the call.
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

// Climbs to the root because only the root's flag counts. A flag on an object that has a parent is
// not read.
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

// Counts within the parent's children, or within the world's roots for an object without a parent.
// The result is also 0 when there is no world or the object is not in the list, so 0 alone does
// not prove that it comes first.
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

// Both AddComponent forms end here, and ownership of the component passes to the world's Attach
// with the call.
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
