#pragma once
// A camera component: what it sees and how screen points map into the world.
// The camera looks along its object's forward (+Z) with its up (+Y); screen
// points are in pixels of the whole screen (Application::ScreenWidth and
// ScreenHeight), origin at the bottom left, and their z is the distance in
// front of the camera along its forward axis, in world units. The object's
// scale plays no part.
//
// Scene fields: "fieldOfView" (vertical, degrees), "orthographic",
// "orthographicSize" (half the view's height, world units), "nearClipPlane",
// "farClipPlane", "depth" (drawing order: lower first), "cullingMask" (bit set
// of the layers it draws).
#include "platform/engine/Component.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

namespace zarn::engine {

class Camera : public Component {
public:
  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  int cullingMask = -1;  // every layer

  // Width over height of the screen.
  [[nodiscard]] float Aspect() const noexcept;
  // Whether the camera draws objects of that layer (0 to 31).
  [[nodiscard]] bool DrawsLayer(int layer) const noexcept;

  // The world point at the screen point's pixel position and distance z.
  [[nodiscard]] Vector3 ScreenToWorldPoint(const Vector3& screen) const noexcept;
  // The screen point of a world point: pixels, and z its distance in front of
  // the camera (negative behind it, where x and y are mirrored; a point in the
  // camera's own plane maps at z 0 to the screen's centre).
  [[nodiscard]] Vector3 WorldToScreenPoint(const Vector3& world) const noexcept;
  // The ray from the near plane through the screen point (its z is ignored):
  // from the camera's position outwards in perspective, along forward when
  // orthographic. Its direction has unit length.
  [[nodiscard]] Ray ScreenPointToRay(const Vector3& screen) const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

private:
  // Half the view's extent at distance 1 (perspective) or in world units
  // (orthographic).
  [[nodiscard]] float HalfHeight() const noexcept;
  // The camera-space offset of a screen point at distance z.
  [[nodiscard]] Vector3 ViewPoint(const Vector3& screen, float z) const noexcept;
};

}  // namespace zarn::engine
