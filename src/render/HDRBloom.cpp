/*
 * Runs the bloom as a series of full-screen draws, each reading what an earlier one wrote:
 * downSample1, the current history buffer, chain 1 downward, chain 2 upward, then a bloom buffer
 * published as a global texture. The history and bloom buffers are pairs whose roles swap through
 * historyBufferPointer on every bloomed frame. SetUp has to supply both materials before
 * DoHDRBloom draws anything. Release drops the targets but keeps the materials, so blooming can
 * resume without another SetUp.
 */
#include "render/HDRBloom.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PostEffectPasses.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Material.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Shader.h"

#include <algorithm>
#include <cmath>

namespace ZarnRender {

using zarn::engine::Color;
using zarn::engine::Graphics;
using zarn::engine::RenderTextureMemoryless;

namespace {

constexpr int kUnitsLayerMask = 1 << 12;
constexpr const char* kApplyLensDirtKeyword = "_ApplyLensDirt";
constexpr const char* kReplacementTag = "RenderEffect";

void DrawQuad(const std::shared_ptr<zarn::engine::Mesh>& quad, const std::shared_ptr<zarn::engine::Material>& material,
              BloomShaderPass pass) {
  Graphics::DrawMeshNow(quad, material, static_cast<int>(pass));
}

}  // namespace

int HDRBloom::StepCount(int th, int blurIterationCount) noexcept {
  // Keeps the limit within the chain arrays, which DoHDRBloom indexes by step.
  const int most = std::clamp(blurIterationCount, 1, maxBlurIterationCount);
  // The logarithm of zero or less gives no value that could be cast to int.
  if (th < 1) return 1;
  // Works out as log2(th) - 1, truncated: 270 gives 7.08, so 7 steps; 100 gives 5.64, so 5.
  const int steps = static_cast<int>(std::trunc(std::log2(static_cast<double>(th)) + 7 - 8));
  return std::clamp(steps, 1, most);
}

void HDRBloom::SetUp(const std::shared_ptr<zarn::engine::Shader>& bloomShader,
                     const std::shared_ptr<zarn::engine::Shader>& temporalShader,
                     std::shared_ptr<zarn::engine::Shader> extraShader) {
  bloomMaterial_ = bloomShader ? std::make_shared<zarn::engine::Material>(bloomShader) : nullptr;
  TAAMaterial_ = temporalShader ? std::make_shared<zarn::engine::Material>(temporalShader) : nullptr;
  extraShader_ = std::move(extraShader);
}

void HDRBloom::Release() {
  const auto release = [](TargetRef& rt) {
    if (rt) rt->Release();
    rt = nullptr;
  };
  for (auto* chain : {&blurBufferChain1, &blurBufferChain2}) {
    for (TargetRef& rt : *chain) release(rt);
  }
  for (auto* pair : {&TAAHistoryBuffers, &bloomBuffers}) {
    for (TargetRef& rt : *pair) release(rt);
  }
  release(downSample1);
  // Shares one of the bloom buffers released above, so only the reference is dropped.
  bloomRT = nullptr;
  historyBufferPointer = 0;
  // Without this the next bloom would use null buffers, since the size check in DoHDRBloom skips a
  // null history buffer.
  bloomResourceBePrepared = false;
}

void HDRBloom::DoPrepareBloomResources(int tw, int th) {
  bloomResourceBePrepared = true;
  const zarn::engine::RenderTextureDescriptor d{tw, th, hdrBloomPipelineRTFormat, 0, RenderTextureMemoryless::None,
                                                false};
  const char* names[2][2] = {{"TAAHistoryBuffer0", "TAAHistoryBuffer1"}, {"bloomBuffer0", "bloomBuffer1"}};
  for (int pair = 0; pair < 2; ++pair) {
    auto& targets = pair == 0 ? TAAHistoryBuffers : bloomBuffers;
    for (int i = 0; i < 2; ++i) {
      auto& rt = targets[static_cast<std::size_t>(i)];
      // Dropping the pointer alone might not end the old target, because bloomRT can still share
      // it.
      if (rt) rt->Release();
      rt = std::make_shared<zarn::engine::RenderTexture>(d, names[pair][i]);
      rt->SetFilterMode(zarn::engine::FilterMode::Bilinear);
      rt->Create();
      rt->hideFlags = zarn::engine::HideFlags::HideAndDontSave | zarn::engine::HideFlags::DontUnloadUnusedAsset;
    }
  }
  // Only buffer 0 is cleared: with the pointer at 0 it is the next frame's previous result, while
  // buffer 1 is drawn before it is read.
  Graphics::SetRenderTarget(TAAHistoryBuffers[0]);
  Graphics::Clear(false, true, Color::Black());
  historyBufferPointer = 0;
}

bool HDRBloom::DoHDRBloom(const TargetRef& bloomSrc, const Frame& frame) {
  if (!bloomMaterial_ || !TAAMaterial_ || !bloomSrc || !frame.fullScreenQuad) return false;
  // A 1920 x 1080 source gives 480 x 270; a side under 4 pixels gives 0 and is refused below.
  const int tw = bloomSrc->Width() >> 2;
  const int th = bloomSrc->Height() >> 2;
  if (tw < 1 || th < 1) return false;
  const auto& history0 = TAAHistoryBuffers[0];
  // Checking one history buffer is enough, as all four targets are made together at one size.
  if (!bloomResourceBePrepared || (history0 && (history0->Width() != tw || history0->Height() != th))) {
    DoPrepareBloomResources(tw, th);
  }
  auto& bloom = *bloomMaterial_;
  bloom.SetVector(OvixPropertyHashID::BloomControl,
                  {postEffectHDRBloomThreshold, bloomIntensity, lensDirtIntensity, 0});

  // The bright parts.
  PellumarL6RenderMasterControl::PrepareRenderTexture(downSample1, tw, th, 16, hdrBloomPipelineRTFormat,
                                                      RenderTextureMemoryless::None, false, "downSample1");
  Graphics::SetRenderTarget(downSample1);
  downSample1->DiscardContents();
  if (frame.renderExtraPass) Graphics::Clear(true, true, Color::Black());
  bloom.SetTexture(OvixPropertyHashID::MainTex, bloomSrc);
  DrawQuad(frame.fullScreenQuad, bloomMaterial_, BloomShaderPass::ExtractTypeACut);
  // Comes after the extraction, so the units are drawn onto the bright parts, and before the
  // temporal filter, so they are filtered too.
  if (frame.renderExtraPass) RenderExtraPass(frame);

  // Against last frame's result.
  const std::size_t pointer = historyBufferPointer == 0 ? 0 : 1;
  const auto& previous = TAAHistoryBuffers[pointer];
  const auto& current = TAAHistoryBuffers[1 - pointer];
  bloomRT = bloomBuffers[1 - pointer];
  historyBufferPointer = static_cast<int>(1 - pointer);
  current->DiscardContents();
  Graphics::SetRenderTarget(current);
  auto& taa = *TAAMaterial_;
  taa.SetTexture(OvixPropertyHashID::MainTex, downSample1);
  taa.SetTexture(OvixPropertyHashID::PrevTex, previous);
  taa.SetFloat(OvixPropertyHashID::FeedbackMin, TAAFeedbackMin);
  taa.SetFloat(OvixPropertyHashID::FeedbackMax, TAAFeedbackMax);
  Graphics::DrawMeshNow(frame.fullScreenQuad, TAAMaterial_, 0);

  bloom.DisableKeyword(kApplyLensDirtKeyword);

  // Halved step by step, then added back up.
  const int count = StepCount(th, frame.blurIterationCount);
  lastStepCount_ = count;
  TargetRef previousStep = current;
  for (int i = 0; i < count; ++i) {
    auto& rt = blurBufferChain1[static_cast<std::size_t>(i)];
    // A 480 x 270 start gives 240 x 135 first and 3 x 2 at the seventh step. The lower bound of 1
    // keeps a very narrow source from reaching a size of 0.
    PellumarL6RenderMasterControl::PrepareRenderTexture(rt, std::max(1, previousStep->Width() >> 1),
                                                        std::max(1, previousStep->Height() >> 1), 0,
                                                        hdrBloomPipelineRTFormat, RenderTextureMemoryless::None,
                                                        false, "blurBufferChain1");
    rt->DiscardContents();
    Graphics::SetRenderTarget(rt);
    bloom.SetTexture(OvixPropertyHashID::MainTex, previousStep);
    DrawQuad(frame.fullScreenQuad, bloomMaterial_, BloomShaderPass::DownSample);
    previousStep = rt;
  }
  // The first pass joins the smallest level with the next larger one, so chain 2 has one level
  // fewer than chain 1. With a single step the loop is skipped and the final pass reads chain 1
  // directly.
  for (int i = count - 2; i >= 0; --i) {
    const auto& down = blurBufferChain1[static_cast<std::size_t>(i)];
    auto& rt = blurBufferChain2[static_cast<std::size_t>(i)];
    PellumarL6RenderMasterControl::PrepareRenderTexture(rt, down->Width(), down->Height(), 0,
                                                        hdrBloomPipelineRTFormat, RenderTextureMemoryless::None,
                                                        false, "blurBufferChain2");
    rt->DiscardContents();
    Graphics::SetRenderTarget(rt);
    bloom.SetTexture(OvixPropertyHashID::MainTex, previousStep);
    bloom.SetTexture(OvixPropertyHashID::BaseTex, down);
    DrawQuad(frame.fullScreenQuad, bloomMaterial_, BloomShaderPass::UpSample);
    previousStep = rt;
  }

  bloomRT->DiscardContents();
  Graphics::SetRenderTarget(bloomRT);
  bloom.SetTexture(OvixPropertyHashID::MainTex, previousStep);
  if (lensDirtTexture) {
    bloom.SetTexture(OvixPropertyHashID::LensDirtTex, lensDirtTexture);
    DrawQuad(frame.fullScreenQuad, bloomMaterial_, BloomShaderPass::FinalWithLensDirt);
  } else {
    DrawQuad(frame.fullScreenQuad, bloomMaterial_, BloomShaderPass::Final);
  }
  zarn::engine::Shader::SetGlobalTexture(OvixPropertyHashID::GBloomRT, bloomRT);
  return true;
}

void HDRBloom::RenderExtraPass(const Frame& frame) {
  zarn::engine::Camera* aux = frame.auxCamera;
  // Returning here leaves downSample1 with just the extracted bright parts, and the bloom goes on.
  if (!aux || !frame.mainCamera || !extraShader_) return;
  // The copy comes first so that the settings below replace the main camera's.
  aux->CopyFrom(*frame.mainCamera);
  // Clearing would wipe the bright parts already in the target.
  aux->clearFlags = zarn::engine::CameraClearFlags::Nothing;
  aux->targetTexture = downSample1;
  aux->cullingMask = kUnitsLayerMask;
  aux->rect = {0, 0, 1, 1};
  aux->depthTextureMode = zarn::engine::DepthTextureMode::None;
  using zarn::engine::QualitySettings;
  // The shadow setting is global, so it is saved and put back; otherwise later renders would lose
  // their shadows.
  const zarn::engine::ShadowQuality shadows = QualitySettings::Shadows();
  QualitySettings::SetShadows(zarn::engine::ShadowQuality::Disable);
  aux->RenderWithShader(extraShader_, kReplacementTag);
  QualitySettings::SetShadows(shadows);
}

}  // namespace ZarnRender
