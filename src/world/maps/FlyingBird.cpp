/*
 * Turns the engine's contact callbacks into calls of the actions set on each component. Every
 * handler first passes its action through Ready, so an empty std::function is logged instead of
 * being called, which would throw. Floor and PipeTopAndBottom also hand over a contact point,
 * while MoveTrigger and Pipe hand over objects only.
 */
#include "world/maps/FlyingBird.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace Wingdash {

using zarn::engine::ContactVolume;
using zarn::engine::Log;

namespace {

template <class F>
bool Ready(const F& action, const zarn::engine::Component& self, const char* name) {
  if (action) return true;
  Log::Error("{} {}: {} is not set", self.TypeName(), self.Object().Name(), name);
  return false;
}

// A component without a volume of its own reports the other volume's centre. Otherwise centres at
// (0, 0, 0) and (2, 4, 0) give (1, 2, 0).
zarn::engine::Vector3 ContactPoint(const zarn::engine::Component& self, const ContactVolume& other) {
  const auto* own = self.GetComponent<ContactVolume>();
  const zarn::engine::Vector3 theirs = other.WorldCenter();
  return own ? (own->WorldCenter() + theirs) * 0.5f : theirs;
}

}  // namespace

void Floor::OnContactEntered(ContactVolume& other) {
  if (Ready(onCollisionEntered, *this, "onCollisionEntered")) onCollisionEntered(&other.Object(), ContactPoint(*this, other));
}

void PipeTopAndBottom::OnContactEntered(ContactVolume& other) {
  if (Ready(onCollisionEntered, *this, "onCollisionEntered")) onCollisionEntered(&other.Object(), ContactPoint(*this, other));
}

void MoveTrigger::OnContactEntered(ContactVolume& other) {
  if (Ready(onTriggerEntered, *this, "onTriggerEntered")) onTriggerEntered(&Object(), &other.Object());
}

void Pipe::OnContactExited(ContactVolume& other) {
  if (Ready(onTriggerExited, *this, "onTriggerExited")) onTriggerExited(&other.Object());
}

ZARN_COMPONENT(Floor);
ZARN_COMPONENT(PipeTopAndBottom);
ZARN_COMPONENT(MoveTrigger);
ZARN_COMPONENT(Pipe);

}  // namespace Wingdash

// Registered outside Wingdash because Bird is declared at global scope.
ZARN_COMPONENT(Bird);
