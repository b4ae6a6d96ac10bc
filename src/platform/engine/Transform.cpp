#include "platform/engine/Transform.h"

#include "platform/engine/ChainStamp.h"

#include "platform/engine/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <array>
#include <cmath>

namespace zarn::engine {
namespace {

glm::mat4 LocalMatrix(const Transform& t) {
  const Vector3& p = t.LocalPosition();
  const Quaternion& q = t.LocalRotation();
  const Vector3& s = t.LocalScale();
  glm::mat4 m = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
  return m;
}

glm::mat4 WorldMatrix(const Transform& t) {
  const Transform* parent = t.Parent();
  return parent ? WorldMatrix(*parent) * LocalMatrix(t) : LocalMatrix(t);
}

// Quaternion::Normalized's arithmetic, here where the inliner sees it: a world
// rotation normalises once per level of its chain.
Quaternion Normalize(const Quaternion& q) noexcept {
  const float m = std::sqrt(Quaternion::Dot(q, q));
  if (m < 1e-12f) return Quaternion::Identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Vector3 Apply(const glm::mat4& m, const Vector3& p) {
  glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
  return {r.x, r.y, r.z};
}

// The world pose of a chain whose local scales are all uniform: a local point
// maps to position + rotation * (scale * p), so neither a matrix product nor
// a general inverse is needed. Objects in the game are scaled uniformly
// nearly always; any chain with a non-uniform scale takes the matrix path.
struct UniformPose {
  Vector3 position;
  Quaternion rotation;
  float scale = 1;
};

bool Uniform(const Vector3& s) noexcept { return s.x == s.y && s.y == s.z; }

bool WorldUniformPose(const Transform& t, UniformPose& out) {
  const Vector3& s = t.LocalScale();
  if (!Uniform(s)) return false;
  const Transform* parent = t.Parent();
  if (!parent) {
    out = {t.LocalPosition(), t.LocalRotation(), s.x};
    return true;
  }
  UniformPose up;
  if (!WorldUniformPose(*parent, up)) return false;
  out.position = up.position + up.rotation * (t.LocalPosition() * up.scale);
  out.rotation = up.rotation * t.LocalRotation();
  out.scale = up.scale * s.x;
  return true;
}

}  // namespace

Transform::Pose Transform::WorldPose() const noexcept {
  constexpr int kMaxDepth = 16;
  std::array<const Transform*, kMaxDepth> chain;
  int depth = 0;
  for (const Transform* t = this; t; t = t->Parent()) {
    if (depth == kMaxDepth) return {Position(), Rotation(), LossyScale()};
    chain[depth++] = t;
  }
  // Down from the root, each level with the arithmetic of Position(),
  // Rotation() and LossyScale() for it, so the values come out the same;
  // `uniform` is the chain's pose while its scales are uniform, the path
  // TransformPoint takes.
  const Transform& root = *chain[depth - 1];
  Pose pose{root.localPosition_, root.localRotation_, root.localScale_};
  UniformPose uniform{root.localPosition_, root.localRotation_, root.localScale_.x};
  bool isUniform = Uniform(root.localScale_);
  for (int k = depth - 2; k >= 0; --k) {
    const Transform& t = *chain[k];
    pose.position = isUniform ? uniform.position + uniform.rotation * (t.localPosition_ * uniform.scale)
                              : Apply(WorldMatrix(*chain[k + 1]), t.localPosition_);
    pose.rotation = Normalize(pose.rotation * t.localRotation_);
    pose.lossyScale = Vector3::Scale(pose.lossyScale, t.localScale_);
    isUniform = isUniform && Uniform(t.localScale_);
    if (isUniform) uniform = {pose.position, uniform.rotation * t.localRotation_, uniform.scale * t.localScale_.x};
  }
  return pose;
}

Vector3 Transform::Position() const noexcept {
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) noexcept {
  const Transform* parent = Parent();
  Assign(localPosition_, parent ? parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const noexcept {
  const Transform* parent = Parent();
  return parent ? Normalize(parent->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) noexcept {
  const Transform* parent = Parent();
  Assign(localRotation_, Normalize(parent ? Quaternion::Inverse(parent->Rotation()) * q : q));
}

Vector3 Transform::LossyScale() const noexcept {
  const Transform* parent = Parent();
  return parent ? Vector3::Scale(parent->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const noexcept {
  if (UniformPose pose; WorldUniformPose(*this, pose)) return pose.position + pose.rotation * (p * pose.scale);
  return Apply(WorldMatrix(*this), p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const noexcept {
  if (UniformPose pose; WorldUniformPose(*this, pose)) {
    if (pose.scale == 0.0f) return Vector3::Zero();  // a zero scale maps everything to one point
    return Quaternion::Inverse(pose.rotation) * (p - pose.position) / pose.scale;
  }
  glm::mat4 m = WorldMatrix(*this);
  if (glm::determinant(m) == 0.0f) return Vector3::Zero();  // a zero scale maps everything to one point
  return Apply(glm::inverse(m), p);
}

Vector3 InverseTransformPoint(const Transform& t, const Vector3& p, KeptInverse& kept) noexcept {
  if (!kept.stamp.Refresh(t)) {
    UniformPose pose;
    kept.uniform = WorldUniformPose(t, pose);
    if (kept.uniform) {
      kept.position = pose.position;
      kept.inverse = Quaternion::Inverse(pose.rotation);
      kept.scale = pose.scale;
    }
  }
  if (!kept.uniform) return t.InverseTransformPoint(p);
  if (kept.scale == 0.0f) return Vector3::Zero();
  return kept.inverse * (p - kept.position) / kept.scale;
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) noexcept {
  Vector3 direction = target - Position();
  if (direction.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform* Transform::Parent() const noexcept {
  SceneObject* parent = owner_->Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  owner_->SetParent(parent ? &parent->Object() : nullptr, keepWorldPose);
}

int Transform::ChildCount() const noexcept { return static_cast<int>(owner_->Children().size()); }

Transform* Transform::GetChild(int index) const noexcept {
  const auto& children = owner_->Children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[static_cast<std::size_t>(index)]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
  SceneObject* found = owner_->FindChild(path);
  return found ? &found->GetTransform() : nullptr;
}

}  // namespace zarn::engine
