/*
 * Connects a component to the engine's shared World, which does the actual work of enabling,
 * running routines and destroying. Stopping routines goes through TryGet and does nothing when
 * there is no world; the other calls into it use Get.
 */
#include "platform/engine/Component.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace zarn::engine {

Transform& Component::GetTransform() const noexcept { return object_->GetTransform(); }

void Component::ChangeEnabled(bool enabled) { detail::World::Get().SetEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const noexcept {
  // The null test must come before the call through object_: a component not yet placed on an
  // object answers false.
  return enabled_ && !dead_ && object_ && object_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return detail::World::Get().routines.Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (auto* world = detail::World::TryGet()) world->routines.Stop(*this, handle);
}

void Component::StopAllRoutines() {
  if (auto* world = detail::World::TryGet()) world->routines.StopAll(*this);
}

void Component::ReserveRoutines(std::size_t count) { detail::World::Get().routines.Reserve(count); }

void Component::Deserialize(const zarn::io::Json&) {}

std::string Component::TypeName() const {
  // typeid on the dereferenced object gives the most derived type, so derived classes need no
  // override.
  std::string name = ComponentRegistry::Instance().NameOf(typeid(*this));
  if (!name.empty()) return name;
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
  // the raw type name is returned instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(*this).name());
}

void Component::Destroy(Component* component) {
  if (component) detail::World::Get().RequestDestroy(*component);
}

}  // namespace zarn::engine
