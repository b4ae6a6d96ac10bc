/*
 * Renders the scene mirrored in a horizontal plane and hands the result to the scene shaders as a
 * global texture. SetUp makes the hidden camera, the toggle and the locator store what to show and
 * where the plane lies, and Render reads those settings each time it runs. Render copies the main
 * camera afresh, so changes made to the hidden camera between frames do not last. Without SetUp,
 * or after Release, Render returns at once.
 */
#include "render/PlanarReflection.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarL6RenderMasterControl.h"

#include "platform/engine/Graphics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"

namespace ZarnRender {

using zarn::engine::Camera;
using zarn::engine::Matrix4x4;
using zarn::engine::RenderTextureFormat;
using zarn::engine::Vector3;
using zarn::engine::Vector4;

namespace {

constexpr RenderTextureFormat kReflectionFormat = RenderTextureFormat::RGB111110Float;
constexpr int kReflectionBlurTaps = 3;

}  // namespace

void PlanarReflection::SetUp(zarn::engine::SceneObject& parent, const Camera* mainCamera) {
  // A repeated set-up reuses the object and its camera, but the settings below go back to their
  // defaults.
  if (!cameraObject_) cameraObject_ = &zarn::engine::SceneObject::Create("reflectionCameraObject", &parent);
  Camera* camera = cameraObject_->GetComponent<Camera>();
  if (!camera) camera = cameraObject_->AddComponent<Camera>();
  if (mainCamera) camera->CopyFrom(*mainCamera);
  // These overrides have to follow the copy, which would otherwise bring the main camera's own
  // values back. Disabled, the camera draws only when Render calls it.
  camera->SetEnabled(false);
  camera->cullingMask = 0;
  camera->clearFlags = zarn::engine::CameraClearFlags::SolidColor;
  camera->depthTextureMode = zarn::engine::DepthTextureMode::None;
  camera->useOcclusionCulling = false;
  camera->targetTexture = nullptr;
  planarReflectionCamera_ = camera;
  reflectionPlainHeightLocator_.Reset();
  reflectionPlainHeight_ = reflectionPlainClipOffset_ = 0;
  reflectSkybox_ = reflectDynamic_ = reflectStatic_ = reflectParticleFX_ = false;
  reflectionBlur_ = 4;
}

void PlanarReflection::Release() {
  for (TargetRef* target : {&reflectionRT_, &reflectionRT1_}) {
    if (*target) (*target)->Release();
    target->reset();
  }
  zarn::engine::SceneObject::Destroy(cameraObject_.Get());
  cameraObject_.Reset();
  planarReflectionCamera_.Reset();
}

bool PlanarReflection::TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj, bool particleFX,
                                              float blur, float reflectionPlainHeight, float clipOffset) {
  reflectSkybox_ = skybox;
  reflectDynamic_ = dynamicObj;
  reflectStatic_ = staticObj;
  reflectParticleFX_ = particleFX;
  reflectionBlur_ = blur;
  reflectionPlainHeight_ = reflectionPlainHeight;
  reflectionPlainClipOffset_ = clipOffset;
  return skybox || dynamicObj || staticObj || particleFX;
}

void PlanarReflection::SetReflectionPlainHeightLocator(zarn::engine::Transform* locator) {
  // The handle holds the locator's object, so once that is destroyed PlaneHeight falls back to the
  // stored height.
  reflectionPlainHeightLocator_ = locator ? &locator->Object() : nullptr;
}

float PlanarReflection::PlaneHeight() const noexcept {
  const zarn::engine::SceneObject* locator = reflectionPlainHeightLocator_.Get();
  return locator ? locator->GetTransform().Position().y : reflectionPlainHeight_;
}

int PlanarReflection::CullingMask() const noexcept {
  // With only the static scene switched on, bits 24, 0 and 1 are set: 0x1000003.
  int mask = 1 << kReflectionProxyLayer;
  if (reflectStatic_) mask |= 1 << kDefaultLayer | 1 << kTransparentFXLayer;
  if (reflectDynamic_) mask |= 1 << kUnitsLayer;
  if (reflectParticleFX_) mask |= 1 << kParticleFXLayer;
  return mask;
}

void PlanarReflection::Render(Camera& mainCamera, int screenWidth, int screenHeight, const BlurPass& blur) {
  Camera* camera = planarReflectionCamera_.Get();
  if (!camera) return;
  // A quarter of each side: 1920 x 1080 gives 480 x 270, and the blurred target below gets 240 x
  // 135.
  const int width = screenWidth >> 2;
  const int height = screenHeight >> 2;
  PellumarL6RenderMasterControl::PrepareRenderTexture(reflectionRT_, width, height, 16, kReflectionFormat,
                                                      zarn::engine::RenderTextureMemoryless::None, false,
                                                      "reflectionRT");
  zarn::engine::Graphics::SetRenderTarget(reflectionRT_);
  reflectionRT_->DiscardContents();

  const float h = PlaneHeight();
  // The plane lies at y = h + offset, hence the negated sum as its d. With h = 1 and offset 0.5 a
  // point at y = 2 lands at 2 * 1.5 - 2 = 1.
  const Matrix4x4 reflection = CalculatePlanarReflectionMatrix({0, 1, 0, -h - reflectionPlainClipOffset_});
  // With the view the reflection camera had so far (the last frame's mirror).
  const Vector4 clipPlane = CameraSpacePlane(*camera, {0, h, 0}, {0, 1, 0}, 1.0f, reflectionPlainClipOffset_);

  // The copy overwrites the camera's settings, so everything particular to the mirror is set again
  // after it.
  camera->CopyFrom(mainCamera);
  camera->SetEnabled(false);
  camera->depthTextureMode = zarn::engine::DepthTextureMode::None;
  camera->useOcclusionCulling = false;
  camera->targetTexture = reflectionRT_;
  // The reflection stands on the right and so acts first: world points are mirrored, then seen
  // through the main camera's unchanged view.
  camera->SetWorldToCameraMatrix(mainCamera.WorldToCameraMatrix() * reflection);
  camera->GetTransform().SetPosition(reflection.MultiplyPoint(mainCamera.GetTransform().Position()));
  camera->SetProjectionMatrix(mainCamera.CalculateObliqueMatrix(clipPlane));

  const bool invertedBefore = zarn::engine::Graphics::InvertCulling();
  // Mirroring reverses the winding of triangles, so without this the front faces would be culled.
  // The switch is global; the earlier value is put back right after the render so that later draws
  // keep theirs.
  zarn::engine::Graphics::SetInvertCulling(true);
  camera->backgroundColor = zarn::engine::Color::Black();
  camera->clearFlags =
      reflectSkybox_ ? zarn::engine::CameraClearFlags::Skybox : zarn::engine::CameraClearFlags::SolidColor;
  camera->cullingMask = CullingMask();
  camera->rect = {0, 0, 1, 1};
  camera->Render();
  zarn::engine::Graphics::SetInvertCulling(invertedBefore);

  // A blur size of zero or less makes no second target, and the shaders get the sharp image.
  const bool blurred = reflectionBlur_ > 0;
  if (blurred) {
    PellumarL6RenderMasterControl::PrepareRenderTexture(reflectionRT1_, width >> 1, height >> 1, 0, kReflectionFormat,
                                                        zarn::engine::RenderTextureMemoryless::None, false,
                                                        "reflectionRT1");
    if (blur) {
      blur(reflectionRT_, reflectionRT1_, ShaderProcessingChannel::RGB, ShaderProcessingChannel::RGB,
           kReflectionFormat, kReflectionBlurTaps, reflectionBlur_);
    }
  }
  zarn::engine::Shader::SetGlobalTexture(OvixPropertyHashID::GReflectionMap, blurred ? reflectionRT1_ : reflectionRT_);
}

Matrix4x4 PlanarReflection::CalculatePlanarReflectionMatrix(const Vector4& plane) {
  // This is I - 2nn^T with the offset in the last column, a reflection only while (a, b, c) has
  // unit length. For (0, 1, 0, d) it leaves x and z alone and turns y into -y - 2d.
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  return {{1 - 2 * a * a, -2 * a * b, -2 * a * c, -2 * a * d},
          {-2 * a * b, 1 - 2 * b * b, -2 * b * c, -2 * b * d},
          {-2 * a * c, -2 * b * c, 1 - 2 * c * c, -2 * c * d},
          {0, 0, 0, 1}};
}

Vector4 PlanarReflection::CameraSpacePlane(const Camera& cam, const Vector3& pos, const Vector3& normal, float sideSign,
                                           float clipPlaneOffset) {
  const Matrix4x4 view = cam.WorldToCameraMatrix();
  // The point takes the view's translation, the normal only its rotation. With an identity view,
  // pos (0, 2, 0), normal up, offset 0.5 and sideSign 1 the result is (0, 1, 0, -2.5).
  const Vector3 point = view.MultiplyPoint(pos + normal * clipPlaneOffset);
  const Vector3 n = view.MultiplyVector(normal).Normalized() * sideSign;
  return {n.x, n.y, n.z, -Vector3::Dot(point, n)};
}

}  // namespace ZarnRender
