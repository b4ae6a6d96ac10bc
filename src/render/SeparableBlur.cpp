/*
 * Blurs a texture in four blits that share one material: source to blurRT01, to blurRT02, to the
 * smaller blurRT03, to the destination. PassesFor chooses the shader passes from the channels and
 * the tap count, and DoBlur sets the blur size once for each pair of blits. SetUp has to supply a
 * shader first; the intermediate targets then live until Release.
 */
#include "render/SeparableBlur.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarL6RenderMasterControl.h"

#include "platform/engine/Graphics.h"
#include "platform/engine/Material.h"
#include "platform/engine/RenderTexture.h"

namespace ZarnRender {

using zarn::engine::Graphics;
using zarn::engine::RenderTextureMemoryless;
using Channel = ShaderProcessingChannel;
using Pass = BlurShaderPass;

SeparableBlur::Passes SeparableBlur::PassesFor(Channel input, Channel output, int taps) noexcept {
  const bool nine = taps == 9;
  Passes p{};
  switch (input) {
    case Channel::RGBA: p.first = nine ? Pass::RGBA_V_9Tap : Pass::RGBA_V_3Tap; break;
    case Channel::RGB: p.first = nine ? Pass::RGB_V_9Tap : Pass::RGB_V_3Tap; break;
    // R and A inputs use 3-tap passes whatever the tap count: R with 9 taps still gives R_V_3Tap.
    case Channel::R: p.first = Pass::R_V_3Tap; break;
    case Channel::A: p.first = Pass::A_V_3Tap; break;
    default: p.first = Pass::RGBA_V_9Tap; break;
  }
  switch (output) {
    case Channel::RGBA:
      p.vertical = nine ? Pass::RGBA_V_9Tap : Pass::RGBA_V_3Tap;
      p.horizontal = nine ? Pass::RGBA_H_9Tap : Pass::RGBA_H_3Tap;
      break;
    case Channel::RGB:
      p.vertical = nine ? Pass::RGB_V_9Tap : Pass::RGB_V_3Tap;
      p.horizontal = nine ? Pass::RGB_H_9Tap : Pass::RGB_H_3Tap;
      break;
    // An RGBA input with an R output and 9 taps thus reads through RGBA_V_9Tap, then writes
    // through the two 3-tap R passes.
    default:
      p.vertical = Pass::R_V_3Tap;
      p.horizontal = Pass::R_H_3Tap;
      break;
  }
  return p;
}

void SeparableBlur::SetUp(const std::shared_ptr<zarn::engine::Shader>& shader) {
  blurMaterial = shader ? std::make_shared<zarn::engine::Material>(shader) : nullptr;
}

void SeparableBlur::Release() {
  for (TargetRef* rt : {&blurRT01, &blurRT02, &blurRT03}) {
    // A target is null until the first blur prepares it; dropping the reference as well makes the
    // next blur prepare it from null.
    if (*rt) (*rt)->Release();
    *rt = nullptr;
  }
}

void SeparableBlur::DoBlur(const std::shared_ptr<zarn::engine::Texture>& src, const TargetRef& dest, Channel ic,
                           Channel oc, zarn::engine::RenderTextureFormat drtf, int taps, float blurSize) {
  if (!blurMaterial || !src) return;
  const Passes passes = PassesFor(ic, oc, taps);
  // With blurSize 2.5, s is 1.25, so the default spreads give 0.75 for the first two blits and
  // 0.7375 for the last two.
  const float s = blurSize * 0.5f;
  auto& material = *blurMaterial;
  // The shift rounds down: a 1920x1080 source gives 960x540 here and 480x270 for blurRT03.
  const int halfWidth = src->Width() >> 1;
  const int halfHeight = src->Height() >> 1;
  const auto prepare = [drtf](TargetRef& rt, int w, int h, const char* name) {
    PellumarL6RenderMasterControl::PrepareRenderTexture(rt, w, h, 0, drtf, RenderTextureMemoryless::None, false, name);
  };

  material.SetFloat(OvixPropertyHashID::BlurSize, s * blurSpreadLayer0);
  prepare(blurRT01, halfWidth, halfHeight, "blurRT01");
  Graphics::Blit(src, blurRT01, blurMaterial, static_cast<int>(passes.first));
  prepare(blurRT02, halfWidth, halfHeight, "blurRT02");
  Graphics::Blit(blurRT01, blurRT02, blurMaterial, static_cast<int>(passes.horizontal));

  material.SetFloat(OvixPropertyHashID::BlurSize, s * blurSpreadLayer1);
  prepare(blurRT03, src->Width() >> 2, src->Height() >> 2, "blurRT03");
  Graphics::Blit(blurRT02, blurRT03, blurMaterial, static_cast<int>(passes.vertical));

  Graphics::SetRenderTarget(dest);
  // The old contents can go because the next blit redraws the target. A null destination means the
  // screen, which has no object to discard.
  if (dest) dest->DiscardContents();
  Graphics::Blit(blurRT03, dest, blurMaterial, static_cast<int>(passes.horizontal));
}

}  // namespace ZarnRender
