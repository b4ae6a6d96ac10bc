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

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace zarn::engine {

ZARN_COMPONENT(Camera);

namespace {

// The screen in pixels, never empty.
float ScreenWidth() noexcept { return static_cast<float>(std::max(Application::ScreenWidth(), 1)); }
float ScreenHeight() noexcept { return static_cast<float>(std::max(Application::ScreenHeight(), 1)); }

// Both at one look-up of the application's facts (the HUD converts many points a frame).
struct ScreenSize {
  float width, height;
};
ScreenSize Screen() noexcept {
  const ApplicationFacts& facts = Application::Facts();
  return {static_cast<float>(std::max(facts.screenWidth, 1)), static_cast<float>(std::max(facts.screenHeight, 1))};
}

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
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

float Camera::HalfHeight() const noexcept {
  if (orthographic) return orthographicSize;
  if (!tanKept_ || tanOf_ != fieldOfView) {
    tanFieldOfView_ = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    tanOf_ = fieldOfView;
    tanKept_ = true;
  }
  return tanFieldOfView_;
}

const Camera::View& Camera::WorldView() const noexcept {
  const Transform& t = GetTransform();
  if (!view_.stamp.Refresh(t)) {
    view_.position = t.Position();
    view_.rotation = t.Rotation();
    view_.inverse = Quaternion::Inverse(view_.rotation);
  }
  return view_;
}

Vector3 Camera::ViewPoint(const Vector3& screen, float z) const noexcept {
  // The screen's size is read once (the projections of the HUD run many times a frame).
  const auto [width, height] = Screen();
  const float ndcX = screen.x / width * 2.0f - 1.0f;
  const float ndcY = screen.y / height * 2.0f - 1.0f;
  const float halfHeight = HalfHeight();
  const float scale = orthographic ? 1.0f : z;
  return {ndcX * halfHeight * (width / height) * scale, ndcY * halfHeight * scale, z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const noexcept {
  const View& pose = WorldView();
  return pose.position + pose.rotation * ViewPoint(screen, screen.z);
}

Vector3 Camera::ViewportOf(const Vector3& world, float& width, float& height) const noexcept {
  const View& pose = WorldView();
  const Vector3 view = pose.inverse * (world - pose.position);
  const float halfHeight = HalfHeight();
  // In perspective the view shrinks with distance; a point in the camera's
  // plane has no projection and lands on the centre.
  const float extent = orthographic ? 1.0f : (view.z == 0.0f ? 0.0f : 1.0f / view.z);
  const ScreenSize screen = Screen();
  width = screen.width;
  height = screen.height;
  const float ndcX = view.x * extent / (halfHeight * (width / height));
  const float ndcY = view.y * extent / halfHeight;
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const noexcept {
  float width = 0, height = 0;
  const Vector3 viewport = ViewportOf(world, width, height);
  return {viewport.x * width, viewport.y * height, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const noexcept {
  const auto [width, height] = Screen();
  return ScreenToWorldPoint({viewport.x * width, viewport.y * height, viewport.z});
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const noexcept {
  float width = 0, height = 0;
  return ViewportOf(world, width, height);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const noexcept {
  const Transform& t = GetTransform();
  const Quaternion rotation = t.Rotation();
  const Vector3 onNearPlane = ViewPoint(screen, nearClipPlane);
  const Vector3 direction = orthographic ? Vector3::Forward() : onNearPlane.Normalized();
  return {t.Position() + rotation * onNearPlane, (rotation * direction).Normalized()};
}

Matrix4x4 Camera::WorldToCameraMatrix() const noexcept {
  if (worldToCamera_) return *worldToCamera_;
  const Transform& t = GetTransform();
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const noexcept {
  if (projection_) return *projection_;
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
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
  if (dot == 0.0f) return projection;
  const Vector4 c = clipPlane * (2.0f / dot);
  projection.SetRow(2, c - projection.Row(3));
  return projection;
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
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
    if (slot.component != c || slot.type != &type) slot = {c, &type, dynamic_cast<CameraRenderHooks*>(c)};
    CameraRenderHooks* hooks = slot.hooks;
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
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{rendering_};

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
  if (const auto c = fields.find("backgroundColor"); c != fields.end() && c->is_array() && c->size() == 4) {
    backgroundColor = {c->at(0).get<float>(), c->at(1).get<float>(), c->at(2).get<float>(), c->at(3).get<float>()};
  }
}

}  // namespace zarn::engine
