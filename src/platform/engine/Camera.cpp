/*
 * Converts points between screen, viewport and world, builds the view and projection matrices, and
 * runs the camera's renders. The point conversions go through CurrentView, which reworks the
 * cached view only when the pose, a projection field or the screen size changed, so the public
 * fields may be edited without telling the camera. The matrices don't use that cache, and a matrix
 * that was set replaces them without affecting the conversions. A render calls the opening hooks,
 * records one log entry, executes the attached buffers, then calls the closing hooks.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

namespace zarn::engine {

ZARN_COMPONENT(Camera);

namespace {

// The screen in pixels, never empty.
float ScreenWidth() noexcept { return static_cast<float>(std::max(Application::ScreenWidth(), 1)); }
float ScreenHeight() noexcept { return static_cast<float>(std::max(Application::ScreenHeight(), 1)); }

// Recurses to the root first, so names come out from the top down, as in "Root/Rig/Eye". It
// appends to out, so the caller must clear the string beforehand.
void PathOf(const SceneObject& object, std::string& out) {
  if (const SceneObject* parent = object.Parent()) {
    PathOf(*parent, out);
    out += '/';
  }
  out += object.Name();
}

}  // namespace

float Camera::Aspect() const noexcept { return ScreenWidth() / ScreenHeight(); }

bool Camera::DrawsLayer(int layer) const noexcept {
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined. A mask of 5 (binary 101) draws layers 0 and 2.
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

// Each camera's keys start apart by the number of components attached before
// it, so no two cameras of one engine count through the same numbers.
Camera::Camera() noexcept {
  // The shift leaves the low 32 bits for counting reworks, so a camera would need 2^32 of them to
  // run into the next one's range. With no world the key starts at 0.
  if (const detail::World* world = detail::World::TryGet()) view_.key = world->ComponentsAttached() << 32;
}

// Inline in the conversions below: it runs for every point they convert.
inline const Camera::View& Camera::CurrentView() const noexcept {
  // Refresh takes a new stamp when the old one fails, so a change of pose is reported just once.
  // The result has to reach ReworkView in this same call, or the view would keep the old pose.
  const bool poseKept = view_.stamp.Refresh(Object().GetTransform());
  // Application::Facts() without its call.
  const detail::World* world = detail::World::TryGet();
  const ApplicationFacts& facts = world ? world->app.facts : Application::Facts();
  // Comparing the bits keeps the test in integers, and a NaN field equals itself instead of
  // forcing a rework at each call. The price is a harmless rework when a field goes from 0 to -0.
  const View::Inputs now{facts.screenWidth, facts.screenHeight, std::bit_cast<std::uint32_t>(fieldOfView),
                         std::bit_cast<std::uint32_t>(orthographicSize), orthographic};
  const View::Inputs& was = view_.inputs;
  // One test for all of them: this runs for every converted point.
  const bool same = ((now.screenWidth ^ was.screenWidth) | (now.screenHeight ^ was.screenHeight) |
                     static_cast<int>((now.fieldOfView ^ was.fieldOfView) | (now.orthographicSize ^ was.orthographicSize) |
                                      (now.orthographic ^ was.orthographic))) == 0;
  // Before the first conversion the stamp holds no chain, so the view is
  // worked out then.
  if (!(poseKept && same)) ReworkView(poseKept, now);
  return view_;
}

// Apart from the per-point test above, so that test stays small.
[[gnu::noinline]] void Camera::ReworkView(bool poseKept, const View::Inputs& inputs) const noexcept {
  View& v = view_;
  // A change of field of view or screen size alone keeps the stored pose and skips the quaternion
  // inverse.
  if (!poseKept) {
    const Transform& t = Object().GetTransform();
    v.position = t.Position();
    v.rotation = t.Rotation();
    v.inverse = Quaternion::Inverse(v.rotation);
  }
  v.inputs = inputs;
  v.width = static_cast<float>(std::max(inputs.screenWidth, 1));
  v.height = static_cast<float>(std::max(inputs.screenHeight, 1));
  v.aspect = v.width / v.height;
  // In perspective this is the half height at distance 1: 60 degrees gives tan 30, about 0.577,
  // and on a 1920 by 1080 screen the half width is then about 1.026.
  v.halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  v.halfWidth = v.halfHeight * v.aspect;
  v.orthographic = orthographic;
  // Raised at each rework, even if the results come out equal, so an unchanged key proves an
  // unchanged view but a new key does not prove a different one.
  ++v.key;
}

Vector3 Camera::ViewPoint(const View& view, const Vector3& screen, float z) noexcept {
  // Maps pixels to -1 to 1 across the screen: at width 1920, x 1440 gives 0.5, halfway from the
  // centre to the right edge. The offset then grows with z in perspective and stays the same at
  // any distance when orthographic.
  const float ndcX = screen.x / view.width * 2.0f - 1.0f;
  const float ndcY = screen.y / view.height * 2.0f - 1.0f;
  const float scale = view.orthographic ? 1.0f : z;
  return {ndcX * view.halfHeight * view.aspect * scale, ndcY * view.halfHeight * scale, z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const noexcept {
  const View& view = CurrentView();
  return view.position + view.rotation * ViewPoint(view, screen, screen.z);
}

Vector3 Camera::ViewportOf(const View& view, const Vector3& world) noexcept {
  // Undoes the pose in reverse order: the position is taken off first, then the rotation.
  // ViewPoint's callers rotate first and add the position last.
  const Vector3 p = view.inverse * (world - view.position);
  // In perspective the view shrinks with distance; a point in the camera's
  // plane has no projection and lands on the centre.
  const float extent = view.orthographic ? 1.0f : (p.z == 0.0f ? 0.0f : 1.0f / p.z);
  const float ndcX = p.x * extent / view.halfWidth;
  const float ndcY = p.y * extent / view.halfHeight;
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const noexcept {
  const View& view = CurrentView();
  const Vector3 viewport = ViewportOf(view, world);
  return {viewport.x * view.width, viewport.y * view.height, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const noexcept {
  const View& view = CurrentView();
  // Goes through pixels only to share ViewPoint, which divides by the same width and height again.
  const Vector3 screen{viewport.x * view.width, viewport.y * view.height, viewport.z};
  return view.position + view.rotation * ViewPoint(view, screen, screen.z);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const noexcept { return ViewportOf(CurrentView(), world); }

std::uint64_t Camera::ViewKey() const noexcept { return CurrentView().key; }

Ray Camera::ScreenPointToRay(const Vector3& screen) const noexcept {
  const View& view = CurrentView();
  const Vector3 onNearPlane = ViewPoint(view, screen, nearClipPlane);
  // In perspective the camera sits at the view-space origin, so the point on the near plane is
  // itself the direction. Orthographic rays are parallel and differ only in their origin.
  const Vector3 direction = orthographic ? Vector3::Forward() : onNearPlane.Normalized();
  return {view.position + view.rotation * onNearPlane, (view.rotation * direction).Normalized()};
}

Matrix4x4 Camera::WorldToCameraMatrix() const noexcept {
  if (worldToCamera_) return *worldToCamera_;
  const Transform& t = GetTransform();
  // The pose is inverted with a scale of one, which keeps the object's own scale out. The flip of
  // z comes after it, so a point 5 units ahead ends at z -5.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const noexcept {
  if (projection_) return *projection_;
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
  // This local hides the drawing-order field of the same name. The third row takes view z of
  // -nearClipPlane to -1 and -farClipPlane to 1.
  const float depth = farClipPlane - nearClipPlane;
  return {{1.0f / (orthographicSize * Aspect()), 0, 0, 0},
          {0, 1.0f / orthographicSize, 0, 0},
          {0, 0, -2.0f / depth, -(farClipPlane + nearClipPlane) / depth},
          {0, 0, 0, 1}};
}

Matrix4x4 Camera::CalculateObliqueMatrix(const Vector4& clipPlane) const noexcept {
  // The far corner of the view volume on the plane's side sets the scale; the
  // plane becomes the new near plane (row 2 of the projection).
  Matrix4x4 projection = ProjectionMatrix();
  const Vector4 corner = projection.Inverse() * Vector4{Mathf::Sign(clipPlane.x), Mathf::Sign(clipPlane.y), 1, 1};
  const float dot = Vector4::Dot(clipPlane, corner);
  // The plane passes through the corner, so no scale can be found and the projection is returned
  // unchanged.
  if (dot == 0.0f) return projection;
  const Vector4 c = clipPlane * (2.0f / dot);
  // A point is inside the near plane while z + w >= 0 in clip space. With row 3 subtracted here,
  // that sum becomes c dotted with the point, so the boundary is the given plane. The factor 2 /
  // dot makes the sum 2 at the corner, where w is 1, so z is 1 and the corner stays on the far
  // plane.
  projection.SetRow(2, c - projection.Row(3));
  return projection;
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
  // A null buffer is dropped here, because RenderNow calls Execute on each entry without a check.
  if (buffer) buffers_[static_cast<std::size_t>(event)].push_back(std::move(buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
  std::erase(buffers_[static_cast<std::size_t>(event)], buffer);
}

const std::vector<std::shared_ptr<CommandBuffer>>& Camera::CommandBuffers(CameraEvent event) const noexcept {
  return buffers_[static_cast<std::size_t>(event)];
}

// Calls one hook on the object's active and enabled components that take part
// in its renders; a hook that throws is logged and the others still run.
void Camera::CallHooks(void (CameraRenderHooks::*hook)(Camera&), const char* what) {
  const auto& components = Object().Components();
  // By index: a hook may add components.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (i >= hookSlots_.size()) hookSlots_.resize(i + 1);
    HookSlot& slot = hookSlots_[i];
    const std::type_info& type = typeid(*c);
    // Remembers the dynamic_cast, including a null result, so it isn't repeated at each render.
    // The type is compared as well as the address, since a new component may be allocated where a
    // removed one was.
    if (slot.component != c || slot.type != &type) slot = {c, &type, dynamic_cast<CameraRenderHooks*>(c)};
    CameraRenderHooks* hooks = slot.hooks;
    // Tested at each call rather than kept in the slot, so a hook that disables a later component
    // keeps that one from being called.
    if (!hooks || !c->IsActiveAndEnabled()) continue;
    try {
      (hooks->*hook)(*this);
    } catch (const std::exception& e) {
      Log::Error("{}.{} on '{}' threw: {}", c->TypeName(), what, Object().Name(), e.what());
    }
  }
}

void Camera::Render() { RenderNow(nullptr, {}); }

void Camera::RenderWithShader(const std::shared_ptr<Shader>& shader, std::string_view replacementTag) {
  if (!shader) {
    Log::Error("camera '{}': render with no replacement shader refused", Object().Name());
    return;
  }
  RenderNow(shader.get(), replacementTag);
}

void Camera::RenderNow(const Shader* replacement, std::string_view replacementTag) {
  if (rendering_) {
    Log::Error("camera '{}' asked to render while it renders; refused", Object().Name());
    return;
  }
  rendering_ = true;
  // Clears the flag on every way out, exceptions included; left set, it would make the camera
  // refuse all later renders.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{rendering_};

  // These run even without a graphics device, and before the entry is filled, so changes they make
  // to the mask, colours or target show up in the record.
  CallHooks(&CameraRenderHooks::OnBeforeCull, "OnBeforeCull");
  CallHooks(&CameraRenderHooks::OnBeforeRender, "OnBeforeRender");
  if (GraphicsDevice* device = GraphicsDevice::TryCurrent()) {
    device->MutableCounters().cameraRenders += 1;
    path_.clear();
    PathOf(Object(), path_);
    GraphicsLogEntry entry{GraphicsCall::RenderCamera};
    entry.names[0] = device->Name(path_);
    entry.names[1] = device->TextureName(targetTexture.get());
    if (replacement) {
      entry.names[2] = device->Name(replacement->Name());
      entry.names[3] = device->Name(replacementTag);
      // Tells a replacement with a tag from one whose tag is empty.
      entry.ints[3] = !replacementTag.empty();
    }
    entry.ints[0] = static_cast<int>(clearFlags);
    entry.ints[1] = cullingMask;
    entry.ints[2] = depthTextureMode != DepthTextureMode::None;
    const float values[8] = {rect.x, rect.y, rect.width, rect.height,
                             backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a};
    std::copy(std::begin(values), std::end(values), entry.floats);
    device->Record(entry);
    for (int event = 0; event < kCameraEventCount; ++event) {
      // Running a buffer only records; nothing changes the list meanwhile.
      const auto& buffers = buffers_[static_cast<std::size_t>(event)];
      for (std::size_t i = 0; i < buffers.size(); ++i) buffers[i]->Execute(static_cast<CameraEvent>(event));
    }
  }
  CallHooks(&CameraRenderHooks::OnAfterRender, "OnAfterRender");
}

void Camera::CopyFrom(const Camera& other) {
  fieldOfView = other.fieldOfView;
  orthographic = other.orthographic;
  orthographicSize = other.orthographicSize;
  nearClipPlane = other.nearClipPlane;
  farClipPlane = other.farClipPlane;
  depth = other.depth;
  cullingMask = other.cullingMask;
  rect = other.rect;
  clearFlags = other.clearFlags;
  backgroundColor = other.backgroundColor;
  targetTexture = other.targetTexture;
  depthTextureMode = other.depthTextureMode;
  allowMSAA = other.allowMSAA;
  allowHDR = other.allowHDR;
  useOcclusionCulling = other.useOcclusionCulling;
  worldToCamera_ = other.worldToCamera_;
  projection_ = other.projection_;
  // The world pose is written to this camera's own transform. The cached view and its key are not
  // copied, so the next conversion notices the changes by itself and keys stay distinct between
  // cameras.
  GetTransform().SetPositionAndRotation(other.GetTransform().Position(), other.GetTransform().Rotation());
}

void Camera::OnActivated() {
  if (GraphicsDevice* device = GraphicsDevice::TryCurrent()) device->AddCamera(*this);
}

void Camera::OnDeactivated() {
  if (GraphicsDevice* device = GraphicsDevice::TryCurrent()) device->RemoveCamera(*this);
}

void Camera::Deserialize(const zarn::io::Json& fields) {
  fieldOfView = fields.value("fieldOfView", fieldOfView);
  orthographic = fields.value("orthographic", orthographic);
  orthographicSize = fields.value("orthographicSize", orthographicSize);
  nearClipPlane = fields.value("nearClipPlane", nearClipPlane);
  farClipPlane = fields.value("farClipPlane", farClipPlane);
  depth = fields.value("depth", depth);
  cullingMask = fields.value("cullingMask", cullingMask);
  clearFlags = static_cast<CameraClearFlags>(fields.value("clearFlags", static_cast<int>(clearFlags)));
  // Other fields keep their current value when absent; the colour also keeps it when the entry is
  // not an array of exactly four.
  if (const auto c = fields.find("backgroundColor"); c != fields.end() && c->is_array() && c->size() == 4) {
    backgroundColor = {c->at(0).get<float>(), c->at(1).get<float>(), c->at(2).get<float>(), c->at(3).get<float>()};
  }
}

}  // namespace zarn::engine
