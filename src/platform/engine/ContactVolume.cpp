#include "platform/engine/ContactVolume.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/Geometry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace zarn::engine {

ZARN_COMPONENT(SphereVolume);
ZARN_COMPONENT(CapsuleVolume);
ZARN_COMPONENT(BoxVolume);

namespace {

Vector3 ReadVector(const zarn::io::Json& fields, const char* key, Vector3 fallback) {
  if (!fields.contains(key)) return fallback;
  auto v = fields.at(key).get<std::array<float, 3>>();
  return {v[0], v[1], v[2]};
}

std::uint32_t Bits(float v) noexcept { return std::bit_cast<std::uint32_t>(v); }

Vector3 Abs(const Vector3& v) noexcept { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

Vector3 ContactVolume::WorldCenter() const noexcept { return GetTransform().TransformPoint(center_); }

void ContactVolume::ComputeWorldShape(detail::WorldShape& out) const noexcept {
  // One walk up the hierarchy for position, rotation and scale; the centre
  // then goes through them (exact unless a rotated parent is scaled unevenly,
  // as for Transform::LossyScale).
  const Transform::Pose pose = GetTransform().WorldPose();
  Vector3 scale = Abs(pose.lossyScale);
  Vector3 c = Vector3::Scale(center_, scale);
  // A sphere has no axes of its own; round its object's origin (the common
  // case: projectiles) its turn does not matter at all.
  if (GetShape() == Shape::Sphere && c == Vector3::Zero()) {
    out.center = pose.position;
  } else {
    const Quaternion& q = pose.rotation;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out.axes[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    out.axes[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    out.axes[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    out.center = pose.position + out.axes[0] * c.x + out.axes[1] * c.y + out.axes[2] * c.z;
  }
  FillShape(out, scale);
  detail::ComputeBounds(out);
}

void ContactVolume::UpdateWorldShape(detail::WorldShape& out, ShapeSource& source) const noexcept {
  // This runs for every volume at every step and nearly always finds nothing
  // changed. The volume's own transform heads the chain, and a change of
  // parent counts as a change of the moved object.
  const bool chainHolds = source.chain.Refresh(Object().GetTransform());
  const std::array<std::uint32_t, 3> sizes = Sizes();
  if (chainHolds && Bits(source.center.x) == Bits(center_.x) && Bits(source.center.y) == Bits(center_.y) &&
      Bits(source.center.z) == Bits(center_.z) && source.sizes == sizes)
    return;
  source.center = center_;
  source.sizes = sizes;
  ComputeWorldShape(out);
}

void ContactVolume::SetContactLayer(int layer) {
  if (layer < 0 || layer >= kContactLayerCount) {
    Log::Error("contact layer {} for '{}' is outside 0-{}; kept {}", layer, Object().Name(), kContactLayerCount - 1, contactLayer_);
    return;
  }
  contactLayer_ = layer;
}

void ContactVolume::Deserialize(const zarn::io::Json& fields) {
  center_ = ReadVector(fields, "center", center_);
  ReadFields(fields);
}

void ContactVolume::OnActivated() {
  PhysicsWorld::Current().Register(*this);
  // The receivers are found now rather than at the first contact, in the
  // middle of a fight.
  ownReceivers_.Of(Object());
  if (SceneObject* parent = Object().Parent()) parentReceivers_.Of(*parent);
}
void ContactVolume::OnDeactivated() {
  if (auto* world = PhysicsWorld::TryCurrent()) world->Unregister(*this);
}

void SphereVolume::FillShape(detail::WorldShape& out, const Vector3& scale) const noexcept {
  out.kind = detail::WorldShape::Kind::Sphere;
  out.radius = radius * std::max({scale.x, scale.y, scale.z});
  out.a = out.b = out.center;
}

std::array<std::uint32_t, 3> SphereVolume::Sizes() const noexcept { return {Bits(radius), 0, 0}; }

void SphereVolume::ReadFields(const zarn::io::Json& fields) { radius = fields.value("radius", radius); }

void CapsuleVolume::FillShape(detail::WorldShape& out, const Vector3& scale) const noexcept {
  int axis = direction < 0 || direction > 2 ? 1 : direction;
  float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
  float across = axis == 0 ? std::max(scale.y, scale.z) : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
  out.kind = detail::WorldShape::Kind::Capsule;
  out.radius = radius * across;
  float half = std::max(0.0f, height * along * 0.5f - out.radius);
  out.a = out.center - out.axes[axis] * half;
  out.b = out.center + out.axes[axis] * half;
}

std::array<std::uint32_t, 3> CapsuleVolume::Sizes() const noexcept {
  return {Bits(radius), Bits(height), static_cast<std::uint32_t>(direction)};
}

void CapsuleVolume::ReadFields(const zarn::io::Json& fields) {
  radius = fields.value("radius", radius);
  height = fields.value("height", height);
  direction = fields.value("direction", direction);
}

void BoxVolume::FillShape(detail::WorldShape& out, const Vector3& scale) const noexcept {
  out.kind = detail::WorldShape::Kind::Box;
  out.halfExtents = Vector3::Scale(Abs(size), scale) * 0.5f;
}

std::array<std::uint32_t, 3> BoxVolume::Sizes() const noexcept { return {Bits(size.x), Bits(size.y), Bits(size.z)}; }

void BoxVolume::ReadFields(const zarn::io::Json& fields) { size = ReadVector(fields, "size", size); }

}  // namespace zarn::engine
