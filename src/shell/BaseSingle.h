#pragma once
// Lazily created singletons. BaseSingle<T> makes one T on first use (under a
// lock of its own; a constructor that throws leaves none, and the next call
// tries again) and never releases it. SceneBehaviourBaseSingle<T> finds the
// first active component of type T in the loaded scenes and keeps a weak
// handle to it, searching again once the component has been destroyed.
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace ZarnDaemon {

template <class T>
class BaseSingle {
public:
  [[nodiscard]] static T& Instance() {
    static T instance;  // the language's thread-safe lazy initialisation is the lock
    return instance;
  }
};

template <class T>
class SceneBehaviourBaseSingle : public zarn::engine::Component {
public:
  // Throws "Can't find any gameobjects with <type>" when no active T is loaded.
  [[nodiscard]] static T& Instance() {
    if (T* found = instance_.Get()) return *found;
    std::lock_guard guard(locker_);
    if (T* found = instance_.Get()) return *found;
    T* found = zarn::engine::SceneObject::FindObjectOfType<T>();
    if (!found) {
      std::string name = zarn::engine::ComponentRegistry::Instance().NameOf(typeid(T));
      throw std::runtime_error("Can't find any gameobjects with " + (name.empty() ? std::string(typeid(T).name()) : name));
    }
    instance_ = zarn::engine::Handle<T>(found);
    return *found;
  }

private:
  static inline zarn::engine::Handle<T> instance_;
  static inline std::mutex locker_;
};

}  // namespace ZarnDaemon
