/*
 * Looks up each shader property id one time and keeps it in a named static, so that setters can
 * pass an int in place of a string. The fields are static inline, so the program holds one copy of
 * each, however many files include the header. Their values come from calls made during static
 * initialisation, which means PropertyToID has to work that early. A static object defined in a
 * file that includes this header is initialised after them and may read them; one defined
 * elsewhere has no such guarantee.
 */
#pragma once
// The ids of the shader properties the pipeline and the material presets set:
// each field holds the engine's id of the property it is named after (the
// property names begin with one or four underscores, which C++ names may not,
// so the fields leave them out: TintColor is "_TintColor", SrcBlendRGB is
// "____SrcBlendRGB"). Computed once, before first use; properties are never
// set by name in a frame.
#include "platform/engine/Shader.h"

namespace ZarnRender {

struct OvixPropertyHashID {
  // The first 22 fields, down to GlossAdjust, stand in the order of kOvixProperties, so a field's
  // place matches its bit index there. UVScale is the twentieth: index 19, bit 1 << 19 = 524288,
  // the value of OvixPropertyBitMask::_UVScale.
  static inline const int TintColor = zarn::engine::Shader::PropertyToID("_TintColor");
  static inline const int RimColor = zarn::engine::Shader::PropertyToID("_RimColor");
  static inline const int RimRange = zarn::engine::Shader::PropertyToID("_RimRange");
  static inline const int EmissionColor = zarn::engine::Shader::PropertyToID("_EmissionColor");
  static inline const int EmissionGain = zarn::engine::Shader::PropertyToID("_EmissionGain");
  static inline const int Amount = zarn::engine::Shader::PropertyToID("_Amount");
  static inline const int StartAmount = zarn::engine::Shader::PropertyToID("_StartAmount");
  // Bit indices 7 to 10. kOvixAnimatedProperties leaves these four out, which keeps a preset from
  // putting the template's maps over the model's own.
  static inline const int DiffuseColorMap = zarn::engine::Shader::PropertyToID("_DiffuseColorMap");
  static inline const int SpecularColorMap = zarn::engine::Shader::PropertyToID("_SpecularColorMap");
  static inline const int NGMixMap = zarn::engine::Shader::PropertyToID("_NGMixMap");
  static inline const int EmissionMap = zarn::engine::Shader::PropertyToID("_EmissionMap");
  // Indices 11 to 13, separate properties from the three without SE above. These are on the
  // animated list, so a template can supply them while the model's plain maps stay.
  static inline const int DiffuseColorMapSE = zarn::engine::Shader::PropertyToID("_DiffuseColorMapSE");
  static inline const int SpecularColorMapSE = zarn::engine::Shader::PropertyToID("_SpecularColorMapSE");
  static inline const int NGMixMapSE = zarn::engine::Shader::PropertyToID("_NGMixMapSE");
  static inline const int SpecialEffect = zarn::engine::Shader::PropertyToID("_SpecialEffect");
  // Indices 15 to 17, absent from the animated list for the same reason as DiffuseColorMap;
  // EffectMap after them, index 18, is on it.
  static inline const int MainTex = zarn::engine::Shader::PropertyToID("_MainTex");
  static inline const int BumpMap = zarn::engine::Shader::PropertyToID("_BumpMap");
  static inline const int GlossMap = zarn::engine::Shader::PropertyToID("_GlossMap");
  static inline const int EffectMap = zarn::engine::Shader::PropertyToID("_EffectMap");
  static inline const int UVScale = zarn::engine::Shader::PropertyToID("_UVScale");
  static inline const int TimeSpeed = zarn::engine::Shader::PropertyToID("_TimeSpeed");
  static inline const int GlossAdjust = zarn::engine::Shader::PropertyToID("_GlossAdjust");
  // From here on no field has a bit in OvixPropertyBitMask, so the preset tables cannot select
  // these properties. The four literals here start with four underscores, not one.
  static inline const int SrcBlendRGB = zarn::engine::Shader::PropertyToID("____SrcBlendRGB");
  static inline const int DstBlendRGB = zarn::engine::Shader::PropertyToID("____DstBlendRGB");
  static inline const int SrcBlendAlpha = zarn::engine::Shader::PropertyToID("____SrcBlendAlpha");
  static inline const int DstBlendAlpha = zarn::engine::Shader::PropertyToID("____DstBlendAlpha");
  static inline const int BlurSize = zarn::engine::Shader::PropertyToID("_BlurSize");
  static inline const int FeedbackMin = zarn::engine::Shader::PropertyToID("_FeedbackMin");
  static inline const int FeedbackMax = zarn::engine::Shader::PropertyToID("_FeedbackMax");
  static inline const int PlanarShadowIntensity = zarn::engine::Shader::PropertyToID("_PlanarShadowIntensity");
  static inline const int GFinalExposure = zarn::engine::Shader::PropertyToID("_GFinalExposure");
  static inline const int ClearColor = zarn::engine::Shader::PropertyToID("_ClearColor");
  static inline const int FinalLerpColor = zarn::engine::Shader::PropertyToID("_FinalLerpColor");
  // SetupSceneGeneralParameters writes this with the fog colour squared channel by channel, so a
  // shader reads that form and not the colour held in RenderSettings.
  static inline const int GFogColor = zarn::engine::Shader::PropertyToID("_GFogColor");
  static inline const int GOSDUIAmbientColor = zarn::engine::Shader::PropertyToID("_GOSDUIAmbientColor");
  static inline const int World2Receiver = zarn::engine::Shader::PropertyToID("_World2Receiver");
  static inline const int StandPos = zarn::engine::Shader::PropertyToID("_StandPos");
  static inline const int BloomControl = zarn::engine::Shader::PropertyToID("_BloomControl");
  static inline const int GToneMappingParams = zarn::engine::Shader::PropertyToID("_GToneMappingParams");
  static inline const int GRenderTargetParams = zarn::engine::Shader::PropertyToID("_GRenderTargetParams");
  // Written by SetLights as x, y, z with 0 in the fourth component, the usual form of a direction,
  // which a translation does not move.
  static inline const int GPrimaryLightDirection = zarn::engine::Shader::PropertyToID("_GPrimaryLightDirection");
  static inline const int GPrimaryLightColorForDynamicObj = zarn::engine::Shader::PropertyToID("_GPrimaryLightColorForDynamicObj");
  static inline const int GSecondaryLightPos = zarn::engine::Shader::PropertyToID("_GSecondaryLightPos");
  static inline const int GSecondaryLightColorForDynamicObj = zarn::engine::Shader::PropertyToID("_GSecondaryLightColorForDynamicObj");
  static inline const int GMainGIParams = zarn::engine::Shader::PropertyToID("_GMainGIParams");
  static inline const int PrevTex = zarn::engine::Shader::PropertyToID("_PrevTex");
  static inline const int BaseTex = zarn::engine::Shader::PropertyToID("_BaseTex");
  static inline const int AuxTex = zarn::engine::Shader::PropertyToID("_AuxTex");
  static inline const int LensDirtTex = zarn::engine::Shader::PropertyToID("_LensDirtTex");
  static inline const int GBloomRT = zarn::engine::Shader::PropertyToID("_GBloomRT");
  static inline const int GReflectionMap = zarn::engine::Shader::PropertyToID("_GReflectionMap");
  static inline const int GDynamicShadowMark = zarn::engine::Shader::PropertyToID("_GDynamicShadowMark");
  static inline const int GDepthMap = zarn::engine::Shader::PropertyToID("_GDepthMap");
};

}  // namespace ZarnRender
