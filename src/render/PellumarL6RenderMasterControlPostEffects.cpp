// The pipeline's post effects: the tone curve's preparation, the blurred
// scene behind full-screen panels, the HDR bloom and the final composition's
// material, with the operations that steer them.
#include "render/PellumarL6RenderMasterControl.h"

#include "render/OvixPropertyHashID.h"

#include "platform/engine/Material.h"

namespace ZarnRender {

using zarn::engine::RenderTextureFormat;
using zarn::engine::RenderTextureMemoryless;

namespace {

// These four strings have to match the keywords the composition shader declares;
// SetUpFinalComposition switches each of them on or off every time it runs.
constexpr const char* kLinearHDRPostProcessKeyword = "_GLinearHDRPostProcess";
constexpr const char* kApplyBloomKeyword = "_GApplyBloom";
constexpr const char* kExposureAdjustmentKeyword = "_GExposureAdjustment";
constexpr const char* kFinalLerpColorKeyword = "_GFinalLerpColor";

}  // namespace

// The old stages are released before their objects are overwritten, so a repeated set-up starts
// from default objects with the current shaders. Whatever was last requested of the tone curve is
// forgotten as well.
void PellumarL6RenderMasterControl::SetUpPostEffects() {
  ReleaseStageResources();
  blur_ = SeparableBlur{};
  blur_.SetUp(shaders_.blur);
  bloom_ = HDRBloom{};
  bloom_.SetUp(shaders_.postEffectHDRBloom, shaders_.TAA, shaders_.postEffectHDRBloomExtra);
  toneCurve_ = ToneCurve{};
}

// The stencil areas are detached here although SetUpScreenStages sets them up. SetUpStages runs
// the post effects first, so the areas are off the camera before they are built again.
void PellumarL6RenderMasterControl::ReleaseStageResources() {
  blur_.Release();
  bloom_.Release();
  if (frameBlurRT_) frameBlurRT_->Release();
  frameBlurRT_ = nullptr;
  stencilAreas_.Detach();
}

void PellumarL6RenderMasterControl::SetExposure(float lighting, float final) {
  state_.lightingExposureToBeApplied = lighting;
  state_.finalExposureToBeApplied = final;
}

// The last two arguments are accepted but unused. The curve is not computed here:
// PrepareToneMappingParameters takes up the request later.
void PellumarL6RenderMasterControl::SetupToneMappingParameters(float white, float midIn, float midOut, float, float) {
  toneCurve_.Request(white, midIn, midOut);
}

void PellumarL6RenderMasterControl::PrepareToneMappingParameters() {
  // When the curve reports nothing to take over, the three values in the state stay as they were.
  if (!toneCurve_.Prepare()) return;
  state_.tmHDRMax = toneCurve_.tmHDRMax;
  state_.tmParameterB = toneCurve_.tmParameterB;
  state_.tmParameterC = toneCurve_.tmParameterC;
}

void PellumarL6RenderMasterControl::BlurSceneTarget() {
  const PipelineState& s = state_;
  // Without a scene target this frame, frameBlurRT_ keeps whatever it held before.
  if (!s.currentActiveCustomMainRT) return;
  PrepareRenderTexture(frameBlurRT_, s.quarterScreenWidth, s.quarterScreenHeight, 0, RenderTextureFormat::ARGB32,
                       RenderTextureMemoryless::None, false, "frameBlurRT");
  blur_.DoBlur(s.currentActiveCustomMainRT, frameBlurRT_, ShaderProcessingChannel::RGB, ShaderProcessingChannel::RGB,
               RenderTextureFormat::ARGB32, 9, 4);
}

bool PellumarL6RenderMasterControl::DoHDRBloom(const std::shared_ptr<zarn::engine::RenderTexture>& bloomSource) {
  const PipelineState& s = state_;
  const HDRBloom::Frame frame{s.fullScreenQuad, s.blurIterationCount, s.shouldRenderBloomExtraPass, s.auxCamera.Get(),
                              s.mainCamera.Get()};
  return bloom_.DoHDRBloom(bloomSource, frame);
}

void PellumarL6RenderMasterControl::SetUpFinalComposition(bool bloomRan) {
  if (!finalComposeMaterial_) return;
  PipelineState& s = state_;
  Material& m = *finalComposeMaterial_;
  // The blurred copy is read as BlurSceneTarget left it, so that step has to run earlier in the
  // frame whenever the blur flag is set.
  m.SetTexture(OvixPropertyHashID::MainTex, s.shouldBlurSceneRenderContent ? frameBlurRT_ : s.currentActiveCustomMainRT);
  m.SetTexture(OvixPropertyHashID::AuxTex, bloom_.BloomRT());
  // At exactly 1 the material keeps its previous exposure value, and the exposure keyword below is
  // switched off to match.
  if (s.finalExposureToBeApplied != 1) m.SetFloat(OvixPropertyHashID::GFinalExposure, s.finalExposureToBeApplied);
  s.currentFinalLerpColor = s.finalLerpColorToBeApplied;
  m.SetColor(OvixPropertyHashID::FinalLerpColor, s.currentFinalLerpColor);
  const bool linear = s.shouldRenderInLinearColorSpace;
  KeywordSwitch(m, kLinearHDRPostProcessKeyword, linear);
  // Bloom needs both conditions: a bloom pass that ran while the pipeline is not in linear space
  // still leaves the keyword off.
  KeywordSwitch(m, kApplyBloomKeyword, bloomRan && linear);
  KeywordSwitch(m, kExposureAdjustmentKeyword, s.finalExposureToBeApplied != 1 && linear);
  // Alpha acts as the switch: a colour with alpha 0 turns the lerp off, one with alpha 0.3 turns
  // it on.
  KeywordSwitch(m, kFinalLerpColorKeyword, s.currentFinalLerpColor.a > 0);
}

}  // namespace ZarnRender
