#pragma once
// The pose of a scene object: local position, rotation and scale relative to
// its parent, and the world pose they add up to. World values are worked out
// from the parent chain on each call (no cache); the hierarchy itself lives on
// SceneObject, and the hierarchy calls here forward to it.
//
// Each transform counts the changes of its local pose and parent (a setter
// that writes the value already there changes nothing), so that what is
// worked out from a world pose can be kept until a count up its chain moves.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zarn::engine {

class SceneObject;
namespace detail {
class World;
}

class Transform {
public:
  explicit Transform(SceneObject& owner) noexcept : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& Object() const noexcept { return *owner_; }

  [[nodiscard]] const Vector3& LocalPosition() const noexcept { return localPosition_; }
  void SetLocalPosition(const Vector3& p) noexcept { Assign(localPosition_, p); }
  [[nodiscard]] const Quaternion& LocalRotation() const noexcept { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) noexcept { Assign(localRotation_, q.Normalized()); }
  [[nodiscard]] const Vector3& LocalScale() const noexcept { return localScale_; }
  void SetLocalScale(const Vector3& s) noexcept { Assign(localScale_, s); }
  [[nodiscard]] Vector3 LocalEulerAngles() const noexcept { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) noexcept { Assign(localRotation_, Quaternion::Euler(e)); }
  // How many times the local pose or the parent changed.
  [[nodiscard]] std::uint32_t Changes() const noexcept { return changes_; }

  [[nodiscard]] Vector3 Position() const noexcept;
  void SetPosition(const Vector3& p) noexcept;
  [[nodiscard]] Quaternion Rotation() const noexcept;
  void SetRotation(const Quaternion& q) noexcept;
  [[nodiscard]] Vector3 EulerAngles() const noexcept { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& e) noexcept { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q) noexcept {
    SetPosition(p);
    SetRotation(q);
  }
  // World scale as the product of the local scales up the chain (exact only
  // without rotated, non-uniformly scaled parents).
  [[nodiscard]] Vector3 LossyScale() const noexcept;
  // Position(), Rotation() and LossyScale() at once, from one walk up the
  // chain instead of three (the same values, to the bit).
  struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 lossyScale;
  };
  [[nodiscard]] Pose WorldPose() const noexcept;

  [[nodiscard]] Vector3 Forward() const noexcept { return Rotation() * Vector3::Forward(); }
  [[nodiscard]] Vector3 Right() const noexcept { return Rotation() * Vector3::Right(); }
  [[nodiscard]] Vector3 Up() const noexcept { return Rotation() * Vector3::Up(); }

  // Local point to world point, and back.
  [[nodiscard]] Vector3 TransformPoint(const Vector3& p) const noexcept;
  [[nodiscard]] Vector3 InverseTransformPoint(const Vector3& p) const noexcept;
  // Directions are only rotated.
  [[nodiscard]] Vector3 TransformDirection(const Vector3& d) const noexcept { return Rotation() * d; }
  [[nodiscard]] Vector3 InverseTransformDirection(const Vector3& d) const noexcept {
    return Quaternion::Inverse(Rotation()) * d;
  }
  // Turns the object so that its forward points at the world point.
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::Up()) noexcept;

  // Hierarchy, forwarded to the object.
  [[nodiscard]] Transform* Parent() const noexcept;
  void SetParent(Transform* parent, bool keepWorldPose = true);
  [[nodiscard]] int ChildCount() const noexcept;
  [[nodiscard]] Transform* GetChild(int index) const noexcept;
  // Descendant by slash path ("Panel/Button/Label"), inactive ones included.
  [[nodiscard]] Transform* Find(std::string_view path) const;

private:
  friend class detail::World;  // counts a change of parent
  // Compared bit for bit: -0 for 0 is a change, the same NaN is not.
  template <class T>
  void Assign(T& field, const T& value) noexcept {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    ++changes_;
  }

  SceneObject* owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  std::uint32_t changes_ = 0;
};

}  // namespace zarn::engine
