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
// of the layers it draws), "clearFlags" (the CameraClearFlags number),
// "backgroundColor" ([r, g, b, a]).
//
// Rendering: an enabled camera on an active object renders once a frame, after
// the late-frame callbacks, cameras in depth order (GraphicsDevice.h); a
// disabled one renders only when asked (Render). The device draws nothing: a
// render records what the camera would draw in the frame log.
#include "platform/engine/ChainStamp.h"
#include "platform/engine/Color.h"
#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace zarn::engine {

class Camera;
class RenderTexture;
class Shader;

// The engine's clear codes.
enum class CameraClearFlags : std::uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class DepthTextureMode : std::uint8_t { None = 0, Depth = 1 };

// A component on a camera's object that takes part in the camera's renders
// implements these; each render calls them on the object's active and enabled
// components in creation order.
class CameraRenderHooks {
public:
  virtual ~CameraRenderHooks() = default;
  virtual void OnBeforeCull(Camera& camera) {}
  virtual void OnBeforeRender(Camera& camera) {}
  virtual void OnAfterRender(Camera& camera) {}
};

class Camera : public Component {
public:
  Camera() noexcept;

  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  int cullingMask = -1;  // every layer

  // What a render draws into and how.
  Rect rect{0, 0, 1, 1};  // the viewport, in fractions of the target
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor = Color::Black();
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
  DepthTextureMode depthTextureMode = DepthTextureMode::None;
  bool allowMSAA = true;
  bool allowHDR = true;
  bool useOcclusionCulling = true;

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
  // The same in viewport fractions (0 to 1 across the screen) instead of
  // pixels; z stays the distance.
  [[nodiscard]] Vector3 ViewportToWorldPoint(const Vector3& viewport) const noexcept;
  [[nodiscard]] Vector3 WorldToViewportPoint(const Vector3& world) const noexcept;
  // The ray from the near plane through the screen point (its z is ignored):
  // from the camera's position outwards in perspective, along forward when
  // orthographic. Its direction has unit length.
  [[nodiscard]] Ray ScreenPointToRay(const Vector3& screen) const noexcept;
  // A number that changes whenever the conversions above may give other
  // values (the camera's world pose, its projection's fields or the screen's
  // size changed): while it stays, what was worked out from them may be kept.
  // No two cameras of one engine hand out the same number.
  [[nodiscard]] std::uint64_t ViewKey() const noexcept;

  // World to view space (looking down -Z) from the object's pose, unless a
  // matrix was set (mirrored views); resetting goes back to the pose.
  [[nodiscard]] Matrix4x4 WorldToCameraMatrix() const noexcept;
  void SetWorldToCameraMatrix(const Matrix4x4& m) noexcept { worldToCamera_ = m; }
  void ResetWorldToCameraMatrix() noexcept { worldToCamera_.reset(); }
  // The perspective of the field of view (or the orthographic box), the
  // screen's aspect and the clip planes, unless a matrix was set.
  [[nodiscard]] Matrix4x4 ProjectionMatrix() const noexcept;
  void SetProjectionMatrix(const Matrix4x4& m) noexcept { projection_ = m; }
  void ResetProjectionMatrix() noexcept { projection_.reset(); }
  // The projection with its near plane replaced by the view-space plane
  // (a, b, c, d): what lies on the plane's negative side is clipped.
  [[nodiscard]] Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlane) const noexcept;

  // Buffers run at their point of every render, in the order attached; a
  // buffer attached twice at one point runs twice.
  void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
  // Detaches every attachment of the buffer at that point.
  void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer);
  [[nodiscard]] const std::vector<std::shared_ptr<CommandBuffer>>& CommandBuffers(CameraEvent event) const noexcept;

  // Renders now, enabled or not: the hooks before culling and before
  // rendering, the render with the attached buffers at their points, then the
  // hooks after rendering. A camera asked to render while it renders refuses
  // (an error in the log).
  void Render();
  // The same, every object drawn with the replacement shader (its sub-shader
  // of the tag's value, or the shader itself for an empty tag).
  void RenderWithShader(const std::shared_ptr<Shader>& shader, std::string_view replacementTag);
  // Takes over the other camera's settings (not its command buffers) and the
  // world pose of its object.
  void CopyFrom(const Camera& other);
  [[nodiscard]] bool IsRendering() const noexcept { return rendering_; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  void RenderNow(const Shader* replacement, std::string_view replacementTag);
  void CallHooks(void (CameraRenderHooks::*hook)(Camera&), const char* what);

  // The world pose and the projection the screen conversions work from, kept
  // while nothing up the object's chain, the projection's fields and the
  // screen's size change (the HUD converts many points a frame).
  struct View {
    ChainStamp stamp;
    Vector3 position;
    Quaternion rotation;
    Quaternion inverse;
    // What the projection was worked out from (the floats bit for bit).
    struct Inputs {
      int screenWidth = 0, screenHeight = 0;
      std::uint32_t fieldOfView = 0, orthographicSize = 0;
      std::uint32_t orthographic = 0;
    } inputs;
    // The screen in pixels (never empty) and width over height; half the
    // view's extent up and across, at distance 1 in perspective, in world
    // units when orthographic.
    float width = 1, height = 1, aspect = 1;
    float halfHeight = 0, halfWidth = 0;
    bool orthographic = false;
    std::uint64_t key = 0;  // ViewKey()
  };
  [[nodiscard]] const View& CurrentView() const noexcept;
  void ReworkView(bool poseKept, const View::Inputs& inputs) const noexcept;
  // The camera-space offset of a screen point at distance z.
  [[nodiscard]] static Vector3 ViewPoint(const View& view, const Vector3& screen, float z) noexcept;
  // A world point's viewport point.
  [[nodiscard]] static Vector3 ViewportOf(const View& view, const Vector3& world) noexcept;
  mutable View view_;

  std::array<std::vector<std::shared_ptr<CommandBuffer>>, kCameraEventCount> buffers_;
  std::optional<Matrix4x4> worldToCamera_;
  std::optional<Matrix4x4> projection_;
  bool rendering_ = false;
  std::string path_;  // the object's path, as the frame log names the camera
  // What each of the object's components is to the render hooks, by index; an
  // entry counts only while the same object of the same type sits there.
  struct HookSlot {
    const Component* component = nullptr;
    const std::type_info* type = nullptr;
    CameraRenderHooks* hooks = nullptr;
  };
  std::vector<HookSlot> hookSlots_;
};

}  // namespace zarn::engine
