#pragma once
// A capsule that a unit moves by displacements: it slides over the ground of
// the physics world (a plane or a height function), climbs steps up to its
// step offset, and stands on the ground when a move ends on it. Units pass
// through one another unless the world's controller blocking is switched on
// (PhysicsWorld::SetControllersBlockEachOther); contact volumes never stop it.
//
// The capsule's sizes are as set, in world units: the object's scale does not
// change them (callers set scaled sizes). Its bottom is the object's position
// + centre.y - height / 2.
//
// Scene fields: "height", "radius", "center" [x, y, z], "stepOffset".
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

namespace zarn::engine {

class PhysicsWorld;

enum CollisionFlags : int {
  kCollidedNone = 0,
  kCollidedSides = 1,  // stopped by another controller or by a step too high
  kCollidedAbove = 2,
  kCollidedBelow = 4,  // ended on the ground
};

class CharacterController final : public Component {
public:
  [[nodiscard]] float Height() const noexcept { return height_; }
  void SetHeight(float height) noexcept;
  [[nodiscard]] float Radius() const noexcept { return radius_; }
  void SetRadius(float radius) noexcept;
  [[nodiscard]] const Vector3& Center() const noexcept { return center_; }
  void SetCenter(const Vector3& center) noexcept { center_ = center; }
  [[nodiscard]] float StepOffset() const noexcept { return stepOffset_; }
  void SetStepOffset(float stepOffset) noexcept { stepOffset_ = stepOffset < 0.0f ? 0.0f : stepOffset; }

  // Moves the object by `displacement` at once; returns what it ran into
  // (CollisionFlags bits). An inactive controller does not move (error logged).
  int Move(const Vector3& displacement);
  // Whether the last Move ended on the ground.
  [[nodiscard]] bool IsGrounded() const noexcept { return grounded_; }
  // World height of the capsule's lowest point now.
  [[nodiscard]] float BottomY() const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  friend class PhysicsWorld;
  float height_ = 2.0f;
  float radius_ = 0.5f;
  Vector3 center_;
  float stepOffset_ = 0.3f;
  bool grounded_ = false;
};

}  // namespace zarn::engine
