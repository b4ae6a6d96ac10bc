#pragma once
// Contact volumes: spheres, capsules and boxes that the physics world tests
// against one another after every fixed step (PhysicsWorld.h has the order),
// and that ray queries hit. A volume takes part while it is active and
// enabled; disabling it (or its object) drops its contacts, so enabling it
// again inside another volume starts a new contact.
//
// Contacts go to ContactReceiver components: those on the volume's own object
// and then those on its parent's object (a projectile's volume may sit on a
// child of the projectile). Only active and enabled receivers are called.
//
// Each volume is on one contact layer (0-31) and wants contacts with the
// volumes of a set of layers (its contact mask, bit n for layer n). A pair is
// tested only when at least one of the two wants the other's layer; its
// contacts then go to both sides' receivers as usual. By default every volume
// is on layer 0 and wants all layers, so every pair is tested. A change takes
// effect at the next fixed step: a pair no longer wanted ends its contact
// (silently), and one wanted again starts a new one.
//
// Sizes are local: the object's world scale scales them (a sphere by its
// largest axis, a capsule's radius by the larger of its two cross axes).
//
// Scene fields: "center" [x, y, z]; SphereVolume "radius"; CapsuleVolume
// "radius", "height", "direction" (0 X, 1 Y, 2 Z); BoxVolume "size" [x, y, z].
#include "platform/engine/ChainStamp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/detail/ReceiverCache.h"
#include "platform/io/JsonFwd.h"

#include <array>
#include <cstdint>

namespace zarn::engine {

namespace detail {
struct WorldShape;
}
class PhysicsWorld;

class ContactVolume;

// Mixed into a component that wants to hear of its volumes' contacts.
class ContactReceiver {
public:
  virtual ~ContactReceiver() = default;
  // The volume `other` started touching one of this object's volumes.
  virtual void OnContactEntered(ContactVolume& other) {}
  // `other` still touches it at this fixed step (every step after the first).
  virtual void OnContactStaying(ContactVolume& other) {}
  // `other` stopped touching it at this fixed step (both still taking part; a
  // volume disabled or destroyed ends its contacts without this call).
  virtual void OnContactExited(ContactVolume& other) {}
};

class ContactVolume : public Component {
public:
  enum class Shape { Sphere, Capsule, Box };

  [[nodiscard]] virtual Shape GetShape() const noexcept = 0;
  [[nodiscard]] const Vector3& Center() const noexcept { return center_; }
  void SetCenter(const Vector3& center) noexcept { center_ = center; }
  static constexpr int kContactLayerCount = 32;
  static constexpr std::uint32_t kAllContactLayers = ~std::uint32_t{0};
  [[nodiscard]] int ContactLayer() const noexcept { return contactLayer_; }
  // A layer outside 0-31 is refused with an error in the log.
  void SetContactLayer(int layer);
  [[nodiscard]] std::uint32_t ContactMask() const noexcept { return contactMask_; }
  void SetContactMask(std::uint32_t layers) noexcept { contactMask_ = layers; }
  // The centre in world space, from the object's pose now.
  [[nodiscard]] Vector3 WorldCenter() const noexcept;
  // The shape in world space, from the object's pose now.
  void ComputeWorldShape(detail::WorldShape& out) const noexcept;

  // What a world shape was worked out from: the transforms up the chain with
  // their change counts (deeper chains are always worked out again), the
  // centre and the sizes. Empty, it matches nothing.
  struct ShapeSource {
    ChainStamp chain;
    Vector3 center;
    std::array<std::uint32_t, 3> sizes{};
  };
  // Works `out` out again (and takes `source` anew) unless nothing it comes
  // from changed since `source` was taken.
  void UpdateWorldShape(detail::WorldShape& out, ShapeSource& source) const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnDeactivated() override;
  virtual void FillShape(detail::WorldShape& out, const Vector3& lossyScale) const noexcept = 0;
  // The sizes FillShape reads, as bits.
  [[nodiscard]] virtual std::array<std::uint32_t, 3> Sizes() const noexcept = 0;
  virtual void ReadFields(const zarn::io::Json& fields) = 0;

private:
  friend class PhysicsWorld;
  Vector3 center_;
  int contactLayer_ = 0;
  std::uint32_t contactMask_ = kAllContactLayers;
  detail::ReceiverCache<ContactReceiver> ownReceivers_, parentReceivers_;
  std::uint64_t serial_ = 0;  // order of first registration: ties and pair keys
  std::size_t entry_ = 0;     // its place among the world's entries while registered
  bool registered_ = false;
};

class SphereVolume final : public ContactVolume {
public:
  float radius = 0.5f;
  [[nodiscard]] Shape GetShape() const noexcept override { return Shape::Sphere; }

protected:
  void FillShape(detail::WorldShape& out, const Vector3& lossyScale) const noexcept override;
  [[nodiscard]] std::array<std::uint32_t, 3> Sizes() const noexcept override;
  void ReadFields(const zarn::io::Json& fields) override;
};

class CapsuleVolume final : public ContactVolume {
public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, at least 2 x radius
  int direction = 1;    // the axis it stands along: 0 X, 1 Y, 2 Z
  [[nodiscard]] Shape GetShape() const noexcept override { return Shape::Capsule; }

protected:
  void FillShape(detail::WorldShape& out, const Vector3& lossyScale) const noexcept override;
  [[nodiscard]] std::array<std::uint32_t, 3> Sizes() const noexcept override;
  void ReadFields(const zarn::io::Json& fields) override;
};

class BoxVolume final : public ContactVolume {
public:
  Vector3 size = Vector3::One();
  [[nodiscard]] Shape GetShape() const noexcept override { return Shape::Box; }

protected:
  void FillShape(detail::WorldShape& out, const Vector3& lossyScale) const noexcept override;
  [[nodiscard]] std::array<std::uint32_t, 3> Sizes() const noexcept override;
  void ReadFields(const zarn::io::Json& fields) override;
};

}  // namespace zarn::engine
