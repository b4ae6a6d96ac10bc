#pragma once
// A scene object: name, tag, layer (0-31), active flag, parent and children,
// a Transform and its components. Objects belong to the current engine, which
// owns them; hold a Handle<SceneObject> to keep a reference across frames.
//
// Lookups by name, path, tag or type search the loaded objects (roots in
// creation order, each depth first) and see active objects only. An object
// given to Destroy is still there, and still found, until the end of the frame.
// Loading a scene destroys every object whose root is not persistent.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace zarn::engine {

namespace detail {
class World;
}

class SceneObject : public detail::Tracked {
public:
  static constexpr int kLayerCount = 32;
  static constexpr std::string_view kUntagged = "Untagged";

  // A new active root object, or an active child of `parent` with an identity
  // local pose.
  static SceneObject& Create(std::string name, SceneObject* parent = nullptr);

  // First active object of that name.
  [[nodiscard]] static SceneObject* Find(std::string_view name);
  // Active object by slash path from a root ("camera_ui/FixClientPanel/FixLabel");
  // a leading slash is allowed.
  [[nodiscard]] static SceneObject* FindByPath(std::string_view path);
  [[nodiscard]] static SceneObject* FindWithTag(std::string_view tag);
  // First active and enabled component of type T, in creation order.
  template <class T>
  [[nodiscard]] static T* FindObjectOfType();

  // Destroys the object and its descendants at the end of the frame. Null is ignored.
  static void Destroy(SceneObject* object);
  // Keeps a root object (and its descendants) through scene loads; a warning
  // and nothing else for an object that has a parent.
  static void DontDestroyOnLoad(SceneObject& object);

  ~SceneObject();

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The same, written into the storage the name already has: nothing is
  // allocated when the new name fits it.
  void AssignName(std::string_view name) { name_.assign(name); }
  [[nodiscard]] const std::string& Tag() const noexcept { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }
  [[nodiscard]] int Layer() const noexcept { return layer_; }
  // A layer outside 0-31 is refused with an error in the log.
  void SetLayer(int layer);

  void SetActive(bool active);
  [[nodiscard]] bool ActiveSelf() const noexcept { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const noexcept { return activeInHierarchy_; }
  [[nodiscard]] bool IsPersistent() const noexcept;

  [[nodiscard]] SceneObject* Parent() const noexcept { return parent_; }
  // Moves the object under `parent` (null: to the roots), keeping its world
  // pose unless told otherwise. Refused (error logged) when it would make a
  // cycle or when either object is being destroyed.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  [[nodiscard]] const std::vector<SceneObject*>& Children() const noexcept { return children_; }
  // Room for `count` children, made now: objects attached later (up to that
  // many) join the list without allocating.
  void ReserveChildren(std::size_t count) { children_.reserve(count); }
  // Position among the parent's children (or among the roots).
  [[nodiscard]] int SiblingIndex() const noexcept;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  // Descendant by slash path relative to this object, inactive ones included.
  [[nodiscard]] SceneObject* FindChild(std::string_view path) const;

  [[nodiscard]] Transform& GetTransform() noexcept { return transform_; }
  [[nodiscard]] const Transform& GetTransform() const noexcept { return transform_; }

  // Adds a new T. On an active object it gets OnCreated (and OnActivated)
  // before this returns. Null (error logged) on an object being destroyed.
  template <class T>
  T* AddComponent();
  // Adds a registered component type by name; null when the name is unknown.
  Component* AddComponent(std::string_view typeName);
  // First component that is a T (a subclass counts), or null.
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  // Components that are a T on this object and its descendants, depth first in
  // hierarchy order; objects inactive in the hierarchy are left out unless
  // includeInactive. Disabled components are included.
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const noexcept { return components_; }

private:
  friend class detail::World;
  explicit SceneObject(std::string name);
  Component* Attach(std::unique_ptr<Component> component);
  [[nodiscard]] static const std::vector<Component*>& AllComponents();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;  // meaningful on roots
  bool destroyRequested_ = false;  // queued for the end of the frame
  bool dead_ = false;              // being destroyed: callbacks out, release next
  SceneObject* parent_ = nullptr;
  std::size_t worldIndex_ = 0;  // its place in the world's list of objects
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
};

template <class T>
T* SceneObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  return static_cast<T*>(Attach(Component::Make<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  // The first component that is a T. A component of exactly that type is
  // recognised by its type id, which costs far less than a cast; only other
  // types are cast, and none when T is final.
  for (const auto& c : components_) {
    if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
    if constexpr (!std::is_final_v<T>) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (const SceneObject* child : children_) child->CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive);
  return out;
}

template <class T>
T* SceneObject::FindObjectOfType() {
  for (Component* c : AllComponents()) {
    if (c && c->IsActiveAndEnabled()) {
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace zarn::engine
