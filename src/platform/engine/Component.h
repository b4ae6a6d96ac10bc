#pragma once
// Base of every scene component. The engine calls one virtual for each moment
// of a component's life (all do nothing by default):
//
//   OnCreated      once, the first time its object is active in the hierarchy
//                  (a disabled component is created too, and then waits to be
//                  enabled); for a loaded scene or an instantiated template,
//                  every component of it is created before any is activated.
//                  Fields from the scene description are set before this.
//   OnActivated    each time it becomes active and enabled (after OnCreated).
//   OnFirstFrame   once, early in the next frame after it first became active
//                  and enabled, before its first OnPhysicsStep and OnFrame.
//   OnPhysicsStep  each fixed physics step (0.02 s of scaled time).
//   OnFrame        each frame, components in creation order.
//   OnLateFrame    each frame, after every OnFrame and the routines.
//   OnDeactivated  each time it stops being active and enabled (disabled, its
//                  object deactivated, or destroyed); its routines are dropped.
//   OnDestroyed    once, when it is destroyed (if it was ever created).
//   OnPause(bool)  when the application is paused or resumed.
//   OnQuit         when the application quits.
//
// Inactive objects and disabled components get no frame callbacks. A callback
// that throws is logged and the engine goes on with the next component. The
// engine walks, for OnPhysicsStep, OnFrame and OnLateFrame, only the components
// whose type overrides that callback (see Make).
//
// Register a component type for scene files with ZARN_COMPONENT(Type) in its
// .cpp (see ComponentRegistry.h) and override Deserialize to read its fields.
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace zarn::engine {

class SceneObject;
class Transform;
namespace detail {
class World;
}

class Component : public detail::Tracked {
public:
  Component() = default;
  virtual ~Component() = default;

  // The object the component sits on. Valid from OnCreated on (not in the
  // constructor).
  [[nodiscard]] SceneObject& Object() const noexcept { return *object_; }
  [[nodiscard]] Transform& GetTransform() const noexcept;

  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
  // Setting the state it already has changes nothing and costs nothing.
  void SetEnabled(bool enabled) {
    if (enabled != enabled_) ChangeEnabled(enabled);
  }
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  [[nodiscard]] bool IsActiveAndEnabled() const noexcept;

  template <class T>
  [[nodiscard]] T* GetComponent() const;

  // Runs the routine's first step now. Only an active and enabled component can
  // run routines; otherwise the routine is dropped with a warning.
  RoutineHandle StartRoutine(Routine routine);
  // Drops the routine's pending steps; nothing happens if it has ended.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // Makes room for `count` more routines, so that starting them later (in
  // the middle of a fight) takes nothing from the heap.
  static void ReserveRoutines(std::size_t count);

  // Fills the component's fields from its scene description ("fields"). Called
  // before OnCreated. A throw is logged and leaves the defaults in place.
  virtual void Deserialize(const zarn::io::Json& fields);

  // The registered name of the component's type (or its C++ name).
  [[nodiscard]] std::string TypeName() const;

  // Destroys the component at the end of the frame. Null is ignored.
  static void Destroy(Component* component);

  // The per-step and per-frame callbacks, as bits.
  enum FrameCallback : std::uint8_t {
    kPhysicsStepCallback = 1,
    kFrameCallback = 2,
    kLateFrameCallback = 4,
    kAllFrameCallbacks = 7,
  };
  // The frame callbacks T overrides (itself or through a base between it and
  // Component).
  template <class T>
  [[nodiscard]] static constexpr std::uint8_t FrameCallbacksOf();
  // A new T, marked with the frame callbacks it overrides so that the engine
  // skips the others. A component made any other way gets all of them.
  template <class T>
  [[nodiscard]] static std::unique_ptr<T> Make();

protected:
  virtual void OnCreated() {}
  virtual void OnActivated() {}
  virtual void OnFirstFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnDeactivated() {}
  virtual void OnDestroyed() {}
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}

private:
  void ChangeEnabled(bool enabled);

  friend class detail::World;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  std::uint64_t order_ = 0;  // creation order among all components
  std::uint8_t frameCallbacks_ = kAllFrameCallbacks;  // the ones its type overrides
  bool enabled_ = true;
  bool created_ = false;     // OnCreated delivered
  bool activated_ = false;   // OnActivated delivered and not yet OnDeactivated
  bool started_ = false;     // OnFirstFrame delivered
  bool destroyRequested_ = false;  // queued for the end of the frame
  bool dead_ = false;              // being destroyed: callbacks out, release next
};

template <class T>
constexpr std::uint8_t Component::FrameCallbacksOf() {
  static_assert(std::is_base_of_v<Component, T>, "FrameCallbacksOf needs a Component type");
  // A type that keeps the default names it as Component's own member. An
  // override is T's (or a base's) member, of another type, and when it is not
  // public it cannot even be named here: either way the test fails.
  std::uint8_t callbacks = 0;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>; }) {
    callbacks |= kPhysicsStepCallback;
  }
  if constexpr (!requires { requires std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>; }) {
    callbacks |= kFrameCallback;
  }
  if constexpr (!requires { requires std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>; }) {
    callbacks |= kLateFrameCallback;
  }
  return callbacks;
}

template <class T>
std::unique_ptr<T> Component::Make() {
  auto made = std::make_unique<T>();
  made->Component::frameCallbacks_ = FrameCallbacksOf<T>();
  return made;
}

}  // namespace zarn::engine

// SceneObject's templates need the complete Component and define
// Component::GetComponent; either header brings in both.
#include "platform/engine/SceneObject.h"
