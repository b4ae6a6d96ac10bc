#pragma once
// The components of one object that implement a callback interface
// (contact or animation-event receivers), found once and kept until the
// object's component list changes, so that a callback sent every step does
// not search and cast every component again. The kept handles make the check
// sound: a destroyed component's handle never matches a new one.
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::engine::detail {

template <class Interface>
class ReceiverCache {
public:
  using Receivers = std::vector<std::pair<Component*, Interface*>>;

  // The room is made with the cache's owner (a pooled copy is made before the
  // fight), not at its first contact in it.
  ReceiverCache() {
    seen_.reserve(kMinRoom);
    receivers_.reserve(kMinRoom);
  }

  // The receivers among the object's components, in component order.
  const Receivers& Of(const SceneObject& object) {
    if (!Current(object)) Rebuild(object);
    return receivers_;
  }
  // The same, checked once per `pass`: a nonzero number that the caller
  // changes whenever an object or component may have been released or a
  // component added since the last check.
  const Receivers& Of(const SceneObject& object, std::uint64_t pass) {
    if (pass != 0 && pass == pass_ && checked_ == &object) return receivers_;
    if (!Current(object)) Rebuild(object);
    pass_ = pass;
    checked_ = &object;
    return receivers_;
  }

private:
  bool Current(const SceneObject& object) const noexcept {
    if (object_.Get() != &object) return false;
    const auto& components = object.Components();
    if (components.size() != seen_.size()) return false;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      if (seen_[i].Get() != components[i].get()) return false;
    }
    return true;
  }

  void Rebuild(const SceneObject& object) {
    object_ = Handle<SceneObject>(const_cast<SceneObject*>(&object));
    seen_.clear();
    receivers_.clear();
    // The lists grow only when the components do not fit the room they have
    // (at least room for an actor's components, made with the cache), so that
    // a pooled copy taken from the pool's object to an actor in the middle of
    // a fight does not grow them; then in one allocation each, with room for
    // components added later.
    const std::size_t count = object.Components().size();
    if (count > seen_.capacity()) seen_.reserve(count + kRoom);
    if (count > receivers_.capacity()) receivers_.reserve(count + kRoom);
    for (const auto& c : object.Components()) {
      seen_.emplace_back(c.get());
      if (auto* receiver = dynamic_cast<Interface*>(c.get())) receivers_.emplace_back(c.get(), receiver);
    }
  }

  static constexpr std::size_t kRoom = 8;
  static constexpr std::size_t kMinRoom = 32;

  Handle<SceneObject> object_;
  std::uint64_t pass_ = 0;
  const SceneObject* checked_ = nullptr;
  std::vector<Handle<Component>> seen_;
  Receivers receivers_;
};

}  // namespace zarn::engine::detail
