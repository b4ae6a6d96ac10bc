#pragma once
// The HDR bloom: at a quarter of the scene target's size, the bright parts
// are extracted (with units added by an optional extra render), filtered
// against the last frame's result, halved step by step, added back up again
// and finished, with lens dirt when a texture is given, into one of two
// result targets that the shaders read as "_GBloomRT". Its targets are made on
// the first bloom frame and made again, with the temporal filter restarting
// from black, whenever that quarter size changes.
#include "platform/engine/RenderTextureFormat.h"

#include <array>
#include <memory>

namespace zarn::engine {
class Camera;
class Material;
class Mesh;
class RenderTexture;
class Shader;
class Texture;
}  // namespace zarn::engine

namespace ZarnRender {

class HDRBloom {
public:
  using TargetRef = std::shared_ptr<zarn::engine::RenderTexture>;
  static constexpr int maxBlurIterationCount = 7;

  // What one bloom needs of the pipeline.
  struct Frame {
    std::shared_ptr<zarn::engine::Mesh> fullScreenQuad;
    int blurIterationCount = maxBlurIterationCount;  // the applied tier's most steps
    bool renderExtraPass = false;
    zarn::engine::Camera* auxCamera = nullptr;   // for the extra pass
    const zarn::engine::Camera* mainCamera = nullptr;
  };

  // Down-sampling steps for a quarter-size source th pixels high: one step
  // per halving down to 4 pixels, at least 1, at most the tier's steps (and
  // never more than the chains hold).
  [[nodiscard]] static int StepCount(int th, int blurIterationCount) noexcept;

  // The bloom and temporal materials (none when a shader is missing: bloom
  // then never runs) and the extra pass's replacement shader.
  void SetUp(const std::shared_ptr<zarn::engine::Shader>& bloomShader,
             const std::shared_ptr<zarn::engine::Shader>& temporalShader,
             std::shared_ptr<zarn::engine::Shader> extraShader);
  // Blooms the scene target; false (nothing drawn) without the materials or
  // for a source too small to have a quarter size.
  bool DoHDRBloom(const TargetRef& bloomSrc, const Frame& frame);
  // Gives every target back; the next bloom prepares them again.
  void Release();

  [[nodiscard]] const TargetRef& BloomRT() const noexcept { return bloomRT; }
  [[nodiscard]] int LastStepCount() const noexcept { return lastStepCount_; }

  float postEffectHDRBloomThreshold = 4;
  float bloomIntensity = 0.5f;
  std::shared_ptr<zarn::engine::Texture> lensDirtTexture;
  float lensDirtIntensity = 0;
  float TAAFeedbackMin = 0.99f;
  float TAAFeedbackMax = 1;
  zarn::engine::RenderTextureFormat hdrBloomPipelineRTFormat = zarn::engine::RenderTextureFormat::RGB111110Float;

  std::array<TargetRef, maxBlurIterationCount> blurBufferChain1;
  std::array<TargetRef, maxBlurIterationCount> blurBufferChain2;
  TargetRef downSample1;
  std::array<TargetRef, 2> TAAHistoryBuffers;
  std::array<TargetRef, 2> bloomBuffers;
  TargetRef bloomRT;
  int historyBufferPointer = 0;
  bool bloomResourceBePrepared = false;

  [[nodiscard]] const std::shared_ptr<zarn::engine::Material>& BloomMaterial() const noexcept { return bloomMaterial_; }
  [[nodiscard]] const std::shared_ptr<zarn::engine::Material>& TAAMaterial() const noexcept { return TAAMaterial_; }

private:
  void DoPrepareBloomResources(int tw, int th);
  void RenderExtraPass(const Frame& frame);

  std::shared_ptr<zarn::engine::Material> bloomMaterial_;
  std::shared_ptr<zarn::engine::Material> TAAMaterial_;
  std::shared_ptr<zarn::engine::Shader> extraShader_;
  int lastStepCount_ = 0;
};

}  // namespace ZarnRender
