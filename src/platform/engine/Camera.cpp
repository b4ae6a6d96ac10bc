#include "platform/engine/Camera.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zarn::engine {

ZARN_COMPONENT(Camera);

namespace {

// The screen in pixels, never empty.
float ScreenWidth() noexcept { return static_cast<float>(std::max(Application::ScreenWidth(), 1)); }
float ScreenHeight() noexcept { return static_cast<float>(std::max(Application::ScreenHeight(), 1)); }

}  // namespace

float Camera::Aspect() const noexcept { return ScreenWidth() / ScreenHeight(); }

bool Camera::DrawsLayer(int layer) const noexcept {
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

float Camera::HalfHeight() const noexcept {
  return orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
}

Vector3 Camera::ViewPoint(const Vector3& screen, float z) const noexcept {
  const float ndcX = screen.x / ScreenWidth() * 2.0f - 1.0f;
  const float ndcY = screen.y / ScreenHeight() * 2.0f - 1.0f;
  const float halfHeight = HalfHeight();
  const float scale = orthographic ? 1.0f : z;
  return {ndcX * halfHeight * Aspect() * scale, ndcY * halfHeight * scale, z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const noexcept {
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * ViewPoint(screen, screen.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const noexcept {
  const Transform& t = GetTransform();
  const Vector3 view = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
  const float halfHeight = HalfHeight();
  // In perspective the view shrinks with distance; a point in the camera's
  // plane has no projection and lands on the centre.
  const float extent = orthographic ? 1.0f : (view.z == 0.0f ? 0.0f : 1.0f / view.z);
  const float ndcX = view.x * extent / (halfHeight * Aspect());
  const float ndcY = view.y * extent / halfHeight;
  return {(ndcX + 1.0f) * 0.5f * ScreenWidth(), (ndcY + 1.0f) * 0.5f * ScreenHeight(), view.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const noexcept {
  const Transform& t = GetTransform();
  const Quaternion rotation = t.Rotation();
  const Vector3 onNearPlane = ViewPoint(screen, nearClipPlane);
  const Vector3 direction = orthographic ? Vector3::Forward() : onNearPlane.Normalized();
  return {t.Position() + rotation * onNearPlane, (rotation * direction).Normalized()};
}

void Camera::Deserialize(const zarn::io::Json& fields) {
  fieldOfView = fields.value("fieldOfView", fieldOfView);
  orthographic = fields.value("orthographic", orthographic);
  orthographicSize = fields.value("orthographicSize", orthographicSize);
  nearClipPlane = fields.value("nearClipPlane", nearClipPlane);
  farClipPlane = fields.value("farClipPlane", farClipPlane);
  depth = fields.value("depth", depth);
  cullingMask = fields.value("cullingMask", cullingMask);
}

}  // namespace zarn::engine
