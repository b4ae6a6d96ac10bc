#pragma once
// The scene mirrored in a horizontal plane, rendered by a hidden copy of the
// main camera into a quarter-screen target (blurred into an eighth-screen one
// when asked) that the scene shaders read as `_GReflectionMap`. What the
// mirror shows: the reflection proxies always, the skybox, the static scene,
// the characters and the particle effects as switched. The plane's height is
// the locator's world height when one is set, else the stored height.
// Main thread only.
#include "render/RenderEnums.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/RenderTexture.h"

#include <functional>
#include <memory>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class PlanarReflection {
public:
  using TargetRef = std::shared_ptr<zarn::engine::RenderTexture>;
  // The pipeline's separable blur: source into destination, the channels
  // read and written, the intermediates' format, the taps and the size.
  using BlurPass = std::function<void(const TargetRef& source, const TargetRef& destination,
                                      ShaderProcessingChannel in, ShaderProcessingChannel out,
                                      zarn::engine::RenderTextureFormat intermediates, int taps, float blurSize)>;

  // Layers the mirror draws.
  static constexpr int kDefaultLayer = 0;
  static constexpr int kTransparentFXLayer = 1;
  static constexpr int kUnitsLayer = 12;
  static constexpr int kParticleFXLayer = 13;
  static constexpr int kReflectionProxyLayer = 24;

  // Makes the hidden, disabled reflection camera "reflectionCameraObject"
  // under the parent (a copy of the main camera drawing nothing until asked).
  void SetUp(zarn::engine::SceneObject& parent, const zarn::engine::Camera* mainCamera);
  void Release();

  // Stores the settings; true when the mirror shows anything at all.
  bool TogglePlanarReflection(bool skybox, bool dynamicObj, bool staticObj, bool particleFX, float blur,
                              float reflectionPlainHeight, float clipOffset);
  void SetReflectionPlainHeightLocator(zarn::engine::Transform* locator);

  // Renders the mirror of the main camera's view of a screen of that size and
  // sets `_GReflectionMap`.
  void Render(zarn::engine::Camera& mainCamera, int screenWidth, int screenHeight, const BlurPass& blur);

  // The reflection in the plane (a, b, c, d) (a unit normal and its offset).
  [[nodiscard]] static zarn::engine::Matrix4x4 CalculatePlanarReflectionMatrix(const zarn::engine::Vector4& plane);
  // The plane through pos + normal x offset with that normal, in the camera's
  // view space, its normal turned by sideSign: (n, -dot(point, n)).
  [[nodiscard]] static zarn::engine::Vector4 CameraSpacePlane(const zarn::engine::Camera& cam,
                                                              const zarn::engine::Vector3& pos,
                                                              const zarn::engine::Vector3& normal, float sideSign,
                                                              float clipPlaneOffset);

  [[nodiscard]] zarn::engine::Camera* ReflectionCamera() const noexcept { return planarReflectionCamera_.Get(); }
  [[nodiscard]] const TargetRef& ReflectionRT() const noexcept { return reflectionRT_; }
  [[nodiscard]] const TargetRef& BlurredReflectionRT() const noexcept { return reflectionRT1_; }

private:
  [[nodiscard]] float PlaneHeight() const noexcept;
  [[nodiscard]] int CullingMask() const noexcept;

  zarn::engine::Handle<zarn::engine::SceneObject> cameraObject_;
  zarn::engine::Handle<zarn::engine::Camera> planarReflectionCamera_;
  zarn::engine::Handle<zarn::engine::SceneObject> reflectionPlainHeightLocator_;
  float reflectionPlainHeight_ = 0;
  float reflectionPlainClipOffset_ = 0;
  bool reflectSkybox_ = false;
  bool reflectDynamic_ = false;
  bool reflectStatic_ = false;
  bool reflectParticleFX_ = false;
  float reflectionBlur_ = 4;
  TargetRef reflectionRT_;
  TargetRef reflectionRT1_;
};

}  // namespace ZarnRender
