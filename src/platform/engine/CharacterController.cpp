/*
 * Moves an upright capsule over the ground heights given by the physics world, with which it is
 * registered while active. Move settles the horizontal part first, then puts the foot on the
 * ground at the resulting spot, writes the position once and returns what was touched.
 */
#include "platform/engine/CharacterController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zarn::engine {

ZARN_COMPONENT(CharacterController);

namespace {

// A foot this close above the ground still stands on it.
constexpr float kGroundSkin = 1e-3f;

}  // namespace

void CharacterController::SetHeight(float height) noexcept { height_ = height < 0.0f ? 0.0f : height; }
void CharacterController::SetRadius(float radius) noexcept { radius_ = radius < 0.0f ? 0.0f : radius; }

float CharacterController::BottomY() const noexcept {
  return GetTransform().Position().y + center_.y - height_ * 0.5f;
}

int CharacterController::Move(const Vector3& displacement) {
  if (!IsActiveAndEnabled()) {
    Log::Error("CharacterController.Move on '{}', which is not active; it stays where it is", Object().Name());
    return kCollidedNone;
  }
  PhysicsWorld& world = PhysicsWorld::Current();
  Transform& transform = GetTransform();
  const Vector3 from = transform.Position();
  const float bottom = center_.y - height_ * 0.5f;  // of the capsule, from the object's position
  Vector3 to = from + displacement;
  int flags = kCollidedNone;

  if (displacement.x != 0.0f || displacement.z != 0.0f) {
    // With the foot at 1.0 and a step offset of 0.3, ground at 1.25 is a rise of 0.25 and passes,
    // and the foot is lifted onto it below. Ground at 1.5 is refused.
    float rise = world.GroundHeight(to.x, to.z) - (from.y + bottom);
    if (rise > stepOffset_ + kGroundSkin) {
      to.x = from.x;  // a step too high: the horizontal part is refused
      to.z = from.z;
      flags |= kCollidedSides;
    } else if (world.ControllersBlockEachOther() && world.PushOutOfControllers(*this, from, to)) {
      flags |= kCollidedSides;
    }
  }

  // Sampled again because a refused step has put x and z back.
  float ground = world.GroundHeight(to.x, to.z);
  float foot = to.y + bottom;
  // Within the skin, a move upwards does not count as grounded, so a jump leaves the ground on its
  // first step, however small.
  grounded_ = foot < ground || (foot <= ground + kGroundSkin && displacement.y <= 0.0f);
  if (foot < ground) to.y = ground - bottom;
  if (grounded_) flags |= kCollidedBelow;
  transform.SetPosition(to);
  return flags;
}

void CharacterController::Deserialize(const zarn::io::Json& fields) {
  // Goes through the setters so that negative sizes from a scene become 0.
  SetHeight(fields.value("height", height_));
  SetRadius(fields.value("radius", radius_));
  SetStepOffset(fields.value("stepOffset", stepOffset_));
  if (fields.contains("center")) {
    auto c = fields.at("center").get<std::array<float, 3>>();
    center_ = {c[0], c[1], c[2]};
  }
}

void CharacterController::OnActivated() { PhysicsWorld::Current().Register(*this); }
void CharacterController::OnDeactivated() {
  // Does nothing when no physics world exists any more.
  if (auto* world = PhysicsWorld::TryCurrent()) world->Unregister(*this);
}

}  // namespace zarn::engine
