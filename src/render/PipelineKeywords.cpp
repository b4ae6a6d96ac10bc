/*
 * Gives the pipeline's global shader keywords their names and passes each switch on to the current
 * graphics device. The order in Create matters: SwitchOneHot takes an enum value as the index, so
 * an array and its enum have to be reordered together.
 */
#include "render/PipelineKeywords.h"

#include "platform/engine/GraphicsDevice.h"

namespace ZarnRender {

void GlobalShaderKeyword::SwitchBy(bool on) const {
  // Without a current device the switch is dropped, not queued, so it has to be made again once
  // there is one.
  zarn::engine::GraphicsDevice* device = zarn::engine::GraphicsDevice::TryCurrent();
  if (device) device->SetKeyword(keyword_, number_, on);
}

void PipelineKeywords::Create() {
  lightsConfigKeywords[0].Set("_GPrimaryDirSpec");
  lightsConfigKeywords[1].Set("_GPrimaryDirSpecSecondaryPointSpec");
  lightsConfigKeywords[2].Set("_GPrimaryDirSpecSecondaryDirSpec");
  shadingTiersKeywords[0].Set("_GShadingTierBest");
  shadingTiersKeywords[1].Set("_GShadingTier0");
  shadingTiersKeywords[2].Set("_GShadingTier1");
  shadingTiersKeywords[3].Set("_GShadingTier2");
  shaderIOModeKeywords[0].Set("_GLinearInputLinearOutput");
  shaderIOModeKeywords[1].Set("_GLinearInputLinearOutputWithDepth");
  shaderIOModeKeywords[2].Set("_GLinearInputGammaOutput");
  shaderIOModeKeywords[3].Set("_GGammaInputGammaOutput");
  shaderIOModeKeywords[4].Set("_GShadingDebug");
  forcePlanarReflectionOff.Set("_GForcePlanarReflectionOff");
  forceHDRBloomOutputOff.Set("_GForceHDRBloomOutputOFF");
  forceSoftParticlesOff.Set("_GForceSoftParticlesOFF");
  applyOSDUIAmbientColor.Set("_GApplyOSDUIAmbientColor");
}

}  // namespace ZarnRender
