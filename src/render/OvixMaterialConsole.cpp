/*
 * Switches a model's renderers between their own materials and preset looks, with monochrome,
 * silhouette and occludee effects on top. A preset table shared by the consoles is filled with
 * template paths, and the templates arrive through callbacks. On creation a console records the
 * original materials and makes private copies; applying a preset rebuilds those copies from the
 * original plus chosen template properties and puts them on the renderers. The late frame compares
 * the wanted state with the applied state and makes the changes, so setting a public field is
 * enough to request a preset or monochrome. The silhouette and occludee ids are held from
 * activation to deactivation.
 */
#include "render/OvixMaterialConsole.h"

#include "render/OvixPropertyHashID.h"
#include "render/PellumarRenderMasterControlAgent.h"

#include "shell/AssetLoader.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Texture.h"
#include "platform/ui/UIFields.h"

#include <exception>

namespace ZarnRender {

ZARN_COMPONENT(OvixMaterialConsole);

namespace {

using zarn::engine::Material;
using zarn::engine::Texture;
using Bits = OvixPropertyBitMask;

// The engine's ids of the 22 properties, by bit index.
const std::array<int, kOvixPropertyCount>& PropertyIds() {
  using H = OvixPropertyHashID;
  // The position in this list is the bit number in the preset masks and the index into
  // kOvixProperties, reflectedIds_ and the field lookups, so the order must change in all of them
  // together.
  static const std::array<int, kOvixPropertyCount> ids = {
      H::TintColor,         H::RimColor,    H::RimRange,        H::EmissionColor,      H::EmissionGain, H::Amount,
      H::StartAmount,       H::DiffuseColorMap, H::SpecularColorMap, H::NGMixMap,      H::EmissionMap,  H::DiffuseColorMapSE,
      H::SpecularColorMapSE, H::NGMixMapSE, H::SpecialEffect,   H::MainTex,            H::BumpMap,      H::GlossMap,
      H::EffectMap,         H::UVScale,     H::TimeSpeed,       H::GlossAdjust};
  return ids;
}

// Keywords that tell a legacy model's preset shader which of the two lower lighting levels to use;
// at most one is on, and for Lv3 both are off.
constexpr std::string_view kEmuLv1 = "_GEmuLv1";
constexpr std::string_view kEmuLv2 = "_GEmuLv2";

// One preset's templates, plus the mask of properties that come from the template instead of from
// the model. Row 0 belongs to preset 1, because the original look needs no template.
struct PresetRow {
  int mask;
  const char* pbr;
  const char* legacy;  // null: none
};
// Presets 1 to 14.
constexpr PresetRow kPresetRows[kOvixMaterialPresetCount - 1] = {
    {Bits::_RimColor | Bits::_RimRange, "rimcolor_red_pbr.mat", "rimcolor_red_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange, "rimcolor_green_pbr.mat", "rimcolor_green_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange, "rimcolor_blue_pbr.mat", "rimcolor_blue_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange, "rimcolor_purple_pbr.mat", "rimcolor_purple_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange, "rimcolor_orange_pbr.mat", "rimcolor_orange_legacy.mat"},
    {Bits::_SpecialEffect | Bits::_RimColor | Bits::_RimRange | Bits::_TimeSpeed, "rimcolor_redflash_pbr.mat",
     "rimcolor_redflash_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange | Bits::_TimeSpeed, "rimcolor_greenflash_pbr.mat", "rimcolor_greenflash_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange | Bits::_TimeSpeed, "rimcolor_blueflash_pbr.mat", "rimcolor_blueflash_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange | Bits::_TimeSpeed, "rimcolor_purpleflash_pbr.mat", "rimcolor_purpleflash_legacy.mat"},
    {Bits::_RimColor | Bits::_RimRange | Bits::_TimeSpeed, "rimcolor_orangeflash_pbr.mat", "rimcolor_orangeflash_legacy.mat"},
    {Bits::_TintColor, "invisible_unlit.mat", nullptr},
    {Bits::_DiffuseColorMapSE | Bits::_NGMixMapSE | Bits::_SpecialEffect | Bits::_GlossAdjust, "petrified_pbr.mat", nullptr},
    {Bits::_TintColor | Bits::_EffectMap | Bits::_UVScale | Bits::_TimeSpeed, "villain_unlit.mat", nullptr},
    {Bits::_DiffuseColorMapSE | Bits::_SpecularColorMapSE | Bits::_NGMixMapSE | Bits::_SpecialEffect | Bits::_GlossAdjust |
         Bits::_EmissionColor | Bits::_EmissionGain,
     "frozen_pbr.mat", nullptr},
};

// Index 2 tests the value 4, so a mask of 6 holds indices 1 and 2 but not 0.
bool HasBit(int mask, int index) noexcept { return (mask & (1 << index)) != 0; }

// A property the source lacks is left alone in the destination, so a value copied there earlier
// from the original material survives. The property's kind selects the matching getter and setter.
void CopyProperty(const Material& src, Material& dest, int index) {
  const int id = PropertyIds()[static_cast<std::size_t>(index)];
  if (!src.HasProperty(id)) return;
  switch (kOvixProperties[index].kind) {
    case OvixPropertyKind::Colour: dest.SetVector(id, src.GetVector(id)); break;
    case OvixPropertyKind::Float: dest.SetFloat(id, src.GetFloat(id)); break;
    case OvixPropertyKind::Texture: dest.SetTexture(id, src.GetTexture(id)); break;
  }
}

// A material's keywords, shader and properties made the same as the source's.
void ResetTo(Material& material, const Material& source) {
  material.SetShaderOf(source);
  material.CopyPropertiesFromMaterial(source);
  material.SetShaderKeywords(source.ShaderKeywords());
}

// A request that throws still answers, with null. Without that answer the template would stay
// pending and ChangeMaterial would keep postponing the preset.
void DefaultLoader(const std::string& path, const OvixMaterialConsole::AssetCallback& callback) {
  try {
    AssetBundleManagement::AssetLoader::Instance().LoadAssetAsync(path, callback,
                                                                  AssetBundleManagement::AssetUnloadMode::Resident);
  } catch (const std::exception& e) {
    zarn::engine::Log::Error("the material preset template {} cannot be requested: {}", path, e.what());
    callback(nullptr);
  }
}

}  // namespace

// ---- The preset table

void OvixMaterialConsole::LoadAssets() {
  // The flag means that the requests have been issued, not that the templates have arrived; the
  // pending flags in each table entry track the arrival. Later calls do not request anything
  // again.
  if (assetsIsLoaded) return;
  LoadPresetsData();
  assetsIsLoaded = true;
}

void OvixMaterialConsole::LoadPresetsData() {
  materialPresetsCount = kOvixMaterialPresetCount;
  // Entry 0, the original look, keeps its default values. The pending flags are set before
  // anything is requested, since a loader may call back at once, as DefaultLoader does on failure,
  // and a flag set after that would never be cleared.
  materialPresetInfo.assign(kOvixMaterialPresetCount, OvixMaterialPresetInfo{});
  for (int preset = 1; preset < kOvixMaterialPresetCount; ++preset) {
    const PresetRow& row = kPresetRows[preset - 1];
    OvixMaterialPresetInfo& info = materialPresetInfo[static_cast<std::size_t>(preset)];
    info.copyPropertyFromOriginalMaterial = true;
    info.copyPropertyFromPresetMaterialBitMask = row.mask;
    info.templatePath = std::string(kTemplateFolder) + row.pbr;
    info.templatePending = true;
    if (row.legacy) {
      info.templatePathLegacy = std::string(kTemplateFolder) + row.legacy;
      info.templateLegacyPending = true;
    }
  }
  // A loader set from outside takes the place of the asset loader for the whole table.
  const TemplateLoader& load = templateLoader ? templateLoader : TemplateLoader(&DefaultLoader);
  // Each callback fills its slot of the table in force when it arrives.
  for (int preset = 1; preset < kOvixMaterialPresetCount; ++preset) {
    for (const bool legacy : {false, true}) {
      const OvixMaterialPresetInfo& info = materialPresetInfo[static_cast<std::size_t>(preset)];
      const std::string& path = legacy ? info.templatePathLegacy : info.templatePath;
      if (path.empty()) continue;
      // The callback captures the preset number and a copy of the path, not a reference to the
      // entry, because the table can be reassigned before the answer comes. The size check covers
      // a table that has become shorter.
      load(path, [preset, legacy, path](const std::shared_ptr<zarn::engine::Asset>& asset) {
        if (static_cast<std::size_t>(preset) >= materialPresetInfo.size()) return;
        OvixMaterialPresetInfo& slot = materialPresetInfo[static_cast<std::size_t>(preset)];
        // A null asset and an asset of another type both end as null here. The slot is still
        // marked as no longer pending, so ChangeMaterial can go on to its fallback or its warning.
        auto material = std::dynamic_pointer_cast<Material>(asset);
        if (!material) zarn::engine::Log::Warning("the material preset template {} is not a material; the preset is left out", path);
        (legacy ? slot.templateMaterialLegacy : slot.templateMaterial) = std::move(material);
        (legacy ? slot.templateLegacyPending : slot.templatePending) = false;
      });
    }
  }
}

// ---- Creation

void OvixMaterialConsole::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "OvixMaterialConsole");
  f.Read("renderers", rendererPaths_);
  int preset = static_cast<int>(materialPreset);
  f.Read("materialPreset", preset);
  // The number is converted only if it names a known preset; otherwise the problem is reported and
  // the preset held before stays. Nothing is applied here: the late frame notices the difference
  // and does the switch.
  if (const auto known = OvixMaterialPresetFromInt(preset)) materialPreset = *known;
  else f.Bad("materialPreset", "is no material preset");
  f.Read("monochrome", monochrome);
  f.Read("tintColor", tintColor);
  f.Read("rimColor", rimColor);
  f.Read("emissionColor", emissionColor);
  f.Read("rimRange", rimRange);
  f.Read("emissionGain", emissionGain);
  f.Read("se_softSilhouette", se_softSilhouette);
  f.Read("se_softSilhouetteColor", se_softSilhouetteColor);
  f.Read("se_occludee", se_occludee);
  f.Read("se_occludeeColor", se_occludeeColor);
}

// Turns the stored paths into renderer handles, starting from this object. A path that leads to no
// renderer is logged and skipped, so one bad entry does not stop the rest. Init has to follow,
// because it builds its blocks from the finished list.
void OvixMaterialConsole::OnCreated() {
  for (const std::string& path : rendererPaths_) {
    zarn::engine::SceneObject* object = zarn::ui::ResolvePath(Object(), path);
    auto* renderer = object ? object->GetComponent<zarn::engine::Renderer>() : nullptr;
    if (renderer) renderers.emplace_back(renderer);
    else zarn::engine::Log::Warning("OvixMaterialConsole \"{}\": renderers \"{}\" names no renderer", Object().Name(), path);
  }
  Init();
}

void OvixMaterialConsole::Init() {
  TryEquipAnimator();
  CollectRendererInfo();
  monochromeNow_ = false;
  DisableMonochromeOutput();
}

// An animator already on the object is used as it stands. One added here starts disabled, because
// OnLateFrame takes an enabled animator as the signal to write the property fields into the
// materials.
void OvixMaterialConsole::TryEquipAnimator() {
  animator_ = GetComponent<zarn::engine::Animator>();
  if (animator_) return;
  animator_ = Object().AddComponent<zarn::engine::Animator>();
  if (auto* animator = animator_.Get()) animator->SetEnabled(false);
}

// Whatever the renderers hold now is recorded as the original look, so this must run while the
// model's own materials are in place. It also discards the silhouette and occludee ids in the old
// blocks, so those must have been deleted beforehand.
void OvixMaterialConsole::CollectRendererInfo() {
  rendererCount_ = static_cast<int>(renderers.size());
  rendererInfoBlocks_.clear();
  if (rendererCount_ == 0) return;
  rendererInfoBlocks_.reserve(renderers.size());
  for (const auto& handle : renderers) {
    RendererInfoBlock& block = rendererInfoBlocks_.emplace_back();
    block.renderer = handle;
    // A renderer that no longer exists still gets a block, with empty material lists, which keeps
    // the blocks in step with the renderers list.
    if (const zarn::engine::Renderer* renderer = handle.Get()) block.originalMaterials = renderer->SharedMaterials();
    for (const auto& original : block.originalMaterials) {
      // Empty slots are kept as null so that index j means the same slot in both lists;
      // ChangeMaterial and SwitchMonochrome rely on that.
      block.alternativeMaterials.push_back(original ? Material::CopyOf(*original) : nullptr);
    }
  }
  // The first material of the first renderer decides the lighting type for the whole console, so a
  // model with mixed shaders is treated as one type throughout. With no such material the name is
  // empty and the type becomes Unlit.
  const RendererInfoBlock& first = rendererInfoBlocks_.front();
  const std::string shaderName =
      !first.originalMaterials.empty() && first.originalMaterials.front() ? first.originalMaterials.front()->ShaderName() : "";
  shaderLightingType_ = ClassifyLighting(shaderName);
}

// The tests are case-sensitive and the first match wins: a name holding both "PBR" and "Lv2"
// counts as PBRFull.
OvixShaderLightingType OvixMaterialConsole::ClassifyLighting(std::string_view shaderName) noexcept {
  const auto has = [&](std::string_view part) { return shaderName.find(part) != std::string_view::npos; };
  if (has("PBR")) return OvixShaderLightingType::PBRFull;
  if (has("Lv3")) return OvixShaderLightingType::LegacyLv3;
  if (has("Lv2")) return OvixShaderLightingType::LegacyLv2;
  if (has("Lv1")) return OvixShaderLightingType::LegacyLv1;
  return OvixShaderLightingType::Unlit;
}

// ---- Presets

void OvixMaterialConsole::ChangeMaterial(OvixMaterialPresets preset) {
  // Returns without recording the request, the original look included, until LoadAssets has run. A
  // preset set through the materialPreset field is not lost, since the late frame keeps trying
  // while it differs from the applied one.
  if (!assetsIsLoaded) return;
  const auto index = static_cast<std::size_t>(preset);
  if (preset != OvixMaterialPresets::Original && index >= materialPresetInfo.size()) return;
  materialPreset = preset;
  if (preset == OvixMaterialPresets::Original) {
    currentApplyingPreset_ = preset;
    for (RendererInfoBlock& block : rendererInfoBlocks_) {
      // Only the renderers' lists change back. The private copies keep their last preset's state
      // and are rebuilt when next needed.
      if (auto* renderer = block.renderer.Get()) renderer->SetSharedMaterials(block.originalMaterials);
    }
    if (auto* animator = animator_.Get()) animator->SetEnabled(false);
    return;
  }
  const OvixMaterialPresetInfo& info = materialPresetInfo[index];
  const bool legacy = IsLegacyLighting(shaderLightingType_);
  // A template still on its way: the preset stays wanted (materialPreset) and
  // the late frame applies it once the template is in.
  if (info.templatePending || (legacy && info.templateLegacyPending)) return;
  // Recorded before the template check on purpose: a preset without a template then counts as
  // handled, and the late frame does not repeat the attempt and the warning on every frame.
  currentApplyingPreset_ = preset;
  const bool hasLegacyTemplate = info.templateMaterialLegacy != nullptr;
  // A legacy model takes the legacy template when there is one and otherwise falls back to the
  // main one, as with presets 11 to 14, whose rows name no legacy file. Other models use the main
  // template.
  const Material* working = legacy && hasLegacyTemplate ? info.templateMaterialLegacy.get() : info.templateMaterial.get();
  if (!working) {
    zarn::engine::Log::Warning("material preset {} has no template; the model keeps its materials",
                               kOvixMaterialPresetNames[index]);
    return;
  }
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    for (std::size_t j = 0; j < block.alternativeMaterials.size(); ++j) {
      Material* alternative = block.alternativeMaterials[j].get();
      const Material* original = block.originalMaterials[j].get();
      if (!alternative || !original) continue;
      alternative->SetShaderOf(*working);
      if (!legacy) {
        // The original's properties go in first and the masked template properties last, at the
        // end of the loop body. Preset 1, for example, keeps the model's textures and takes only
        // the rim colour and rim range from the template; the opposite order would overwrite those
        // two again.
        if (info.copyPropertyFromOriginalMaterial) alternative->CopyPropertiesFromMaterial(*original);
        alternative->SetShaderKeywords(working->ShaderKeywords());
      } else {
        if (info.copyPropertyFromOriginalMaterial) {
          // With a legacy template the property names match and a full copy works. With the main
          // template they differ, so just the two textures that have a counterpart are carried
          // over under their new names.
          hasLegacyTemplate ? alternative->CopyPropertiesFromMaterial(*original)
                            : MapLegacyMaterialProperties(*original, *alternative);
        }
        alternative->SetShaderKeywords(working->ShaderKeywords());
        // The level keywords are set after the template's keyword list, which would otherwise
        // replace them. Turning the unused one off matters because the copies are reused from
        // preset to preset.
        const bool lv1 = shaderLightingType_ == OvixShaderLightingType::LegacyLv1;
        const bool lv2 = shaderLightingType_ == OvixShaderLightingType::LegacyLv2;
        lv1 ? alternative->EnableKeyword(kEmuLv1) : alternative->DisableKeyword(kEmuLv1);
        lv2 ? alternative->EnableKeyword(kEmuLv2) : alternative->DisableKeyword(kEmuLv2);
      }
      CopyMaterialProperties(*working, *alternative, info.copyPropertyFromPresetMaterialBitMask);
    }
    if (auto* renderer = block.renderer.Get()) renderer->SetSharedMaterials(block.alternativeMaterials);
  }
  // Loads the template's values into the console's fields, so that an animator starts from the
  // preset's look and not from values left by the preset before.
  ReflectMaterialProperties(*working);
  // The animator's enabled state also decides whether the late frame writes the fields back, so a
  // preset without a controller leaves the materials as they were just built.
  if (auto* animator = animator_.Get()) animator->SetEnabled(info.templateAC != nullptr);
}

// Two filters apply: a property is copied only if it is in kOvixAnimatedProperties and its bit is
// set. A mask bit outside that list has no effect here.
void OvixMaterialConsole::CopyMaterialProperties(const Material& src, Material& dest, int propertyBitMask) {
  for (const int index : kOvixAnimatedProperties) {
    if (HasBit(propertyBitMask, index)) CopyProperty(src, dest, index);
  }
}

// Carries the main texture to the diffuse colour map and the bump map to the NG mix map. A texture
// the source lacks leaves the destination's value untouched.
void OvixMaterialConsole::MapLegacyMaterialProperties(const Material& src, Material& dest) {
  if (src.HasProperty(OvixPropertyHashID::MainTex)) {
    dest.SetTexture(OvixPropertyHashID::DiffuseColorMap, src.GetTexture(OvixPropertyHashID::MainTex));
  }
  if (src.HasProperty(OvixPropertyHashID::BumpMap)) {
    dest.SetTexture(OvixPropertyHashID::NGMixMap, src.GetTexture(OvixPropertyHashID::BumpMap));
  }
}

// Copies the values of one material into the fields that an animator can change and that
// UpdateMaterialProperties writes out. A property the material lacks gets a neutral value: white
// for colours, a null texture, and 1 for floats except index 14, the special effect, which gets 0.
void OvixMaterialConsole::ReflectMaterialProperties(const Material& mat) {
  const auto& ids = PropertyIds();
  for (std::size_t i = 0; i < kOvixPropertyCount; ++i) {
    const bool has = mat.HasProperty(ids[i]);
    reflectedIds_[i] = has ? ids[i] : 0;
    switch (kOvixProperties[i].kind) {
      case OvixPropertyKind::Colour: {
        const auto v = mat.GetVector(ids[i]);
        *ColourField(i) = has ? Color{v.x, v.y, v.z, v.w} : Color::White();
        break;
      }
      case OvixPropertyKind::Float:
        *FloatField(i) = has ? mat.GetFloat(ids[i]) : (i == 14 ? 0.0f : 1.0f);
        break;
      case OvixPropertyKind::Texture:
        reflectedTextures_[i] = has ? mat.GetTexture(ids[i]) : nullptr;
        break;
    }
  }
}

// Index 3, the emission colour, is the one that reaches the default. The function does not check
// the index, so callers must first make sure that the property's kind is Colour.
OvixMaterialConsole::Color* OvixMaterialConsole::ColourField(std::size_t index) noexcept {
  switch (index) {
    case 0: return &tintColor;
    case 1: return &rimColor;
    default: return &emissionColor;
  }
}

// The default stands for index 21, the gloss adjustment. As with ColourField, an index of another
// kind would silently return the wrong field, so callers switch on the kind first.
float* OvixMaterialConsole::FloatField(std::size_t index) noexcept {
  switch (index) {
    case 2: return &rimRange;
    case 4: return &emissionGain;
    case 5: return &dissolveAmount;
    case 6: return &dissolveStartAmount;
    case 14: return &specialEffect_;
    case 19: return &UVScale_;
    case 20: return &timeSpeed_;
    default: return &glossAdjust_;
  }
}

// Works on the materials the renderers hold at this moment, which may be the originals or the
// private copies. Under an applied preset they are the copies, so the writes stay with this model;
// originals may be shared with other models. Renderers that are gone and empty slots are passed
// over.
template <class F> void OvixMaterialConsole::ForEachMaterialInUse(F&& f) {
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    const zarn::engine::Renderer* renderer = block.renderer.Get();
    if (!renderer) continue;
    for (const auto& material : renderer->SharedMaterials()) {
      if (material) f(*material);
    }
  }
}

void OvixMaterialConsole::UpdateMaterialProperty(int id, const Color& value) {
  ForEachMaterialInUse([&](Material& m) { m.SetColor(id, value); });
}
void OvixMaterialConsole::UpdateMaterialProperty(int id, float value) {
  ForEachMaterialInUse([&](Material& m) { m.SetFloat(id, value); });
}
void OvixMaterialConsole::UpdateMaterialProperty(int id, const std::shared_ptr<Texture>& value) {
  ForEachMaterialInUse([&](Material& m) { m.SetTexture(id, value); });
}

// Writes the fields to the materials in use, limited to the properties the applied preset took
// from its template; the others still hold the model's own values and must not be overwritten.
// Before the table is filled there is no mask to consult, so nothing happens.
void OvixMaterialConsole::UpdateMaterialProperties() {
  const auto index = static_cast<std::size_t>(currentApplyingPreset_);
  if (index >= materialPresetInfo.size()) return;
  const int mask = materialPresetInfo[index].copyPropertyFromPresetMaterialBitMask;
  for (const int i : kOvixAnimatedProperties) {
    if (!HasBit(mask, i)) continue;
    const int id = reflectedIds_[static_cast<std::size_t>(i)];
    switch (kOvixProperties[i].kind) {
      case OvixPropertyKind::Colour: UpdateMaterialProperty(id, *ColourField(static_cast<std::size_t>(i))); break;
      case OvixPropertyKind::Float: UpdateMaterialProperty(id, *FloatField(static_cast<std::size_t>(i))); break;
      case OvixPropertyKind::Texture: UpdateMaterialProperty(id, reflectedTextures_[static_cast<std::size_t>(i)]); break;
    }
  }
}

// ---- Monochrome

void OvixMaterialConsole::SwitchMonochrome(bool on) {
  const auto keyword = [on](Material& m) { on ? m.EnableKeyword(kMonochromeKeyword) : m.DisableKeyword(kMonochromeKeyword); };
  // Under a preset the renderers already use the private copies, so flipping the keyword on them
  // is enough and no material list needs to change.
  if (currentApplyingPreset_ != OvixMaterialPresets::Original) {
    for (RendererInfoBlock& block : rendererInfoBlocks_) {
      for (const auto& material : block.alternativeMaterials) {
        if (material) keyword(*material);
      }
    }
    return;
  }
  // With the model's own look in force the console's copies (made the same as
  // the model's materials) carry the keyword, so that other models sharing
  // those materials keep their colours; switching it off puts the model's own
  // materials back.
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    auto* renderer = block.renderer.Get();
    if (!on) {
      if (renderer) renderer->SetSharedMaterials(block.originalMaterials);
      continue;
    }
    for (std::size_t j = 0; j < block.alternativeMaterials.size(); ++j) {
      if (!block.alternativeMaterials[j] || !block.originalMaterials[j]) continue;
      // The copy may still carry the shader and values of an earlier preset, so it is made equal
      // to the original before the keyword goes on. The keyword must come second, since the reset
      // replaces the keyword list.
      ResetTo(*block.alternativeMaterials[j], *block.originalMaterials[j]);
      keyword(*block.alternativeMaterials[j]);
    }
    if (renderer) renderer->SetSharedMaterials(block.alternativeMaterials);
  }
}

// ---- Silhouettes and occludees

void OvixMaterialConsole::EnableSoftSilhouette() {
  // An id of zero or more means that the renderer is already registered, so a repeated call adds
  // nothing twice. The id is the only handle for later colour changes and for removal.
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    if (block.se_softSilhouetteID >= 0) continue;
    block.se_softSilhouetteID = PellumarRenderMasterControlAgent::AddSoftSilhouetteRenderer(block.renderer.Get());
    PellumarRenderMasterControlAgent::SetSoftSilhouetteRendererColor(block.se_softSilhouetteID, se_softSilhouetteColor);
  }
}

void OvixMaterialConsole::DisableSoftSilhouette() {
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    if (block.se_softSilhouetteID < 0) continue;
    PellumarRenderMasterControlAgent::DeleteSoftSilhouetteRenderer(block.se_softSilhouetteID);
    // Back to -1 so that a second call skips this block and EnableSoftSilhouette can register it
    // again.
    block.se_softSilhouetteID = -1;
  }
}

// Uses the same id rule as the silhouettes, but the colour is handed over once, at registration.
// The late frame does not refresh it, so a new se_occludeeColor shows after the occludee has been
// disabled and enabled again.
void OvixMaterialConsole::EnableOccludee() {
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    if (block.se_occludeeID >= 0) continue;
    block.se_occludeeID = PellumarRenderMasterControlAgent::AddOccludeeRenderer(block.renderer.Get(), se_occludeeColor);
  }
}

void OvixMaterialConsole::DisableOccludee() {
  for (RendererInfoBlock& block : rendererInfoBlocks_) {
    if (block.se_occludeeID < 0) continue;
    PellumarRenderMasterControlAgent::DeleteOccludeeRenderer(block.se_occludeeID);
    block.se_occludeeID = -1;
  }
}

// ---- Life cycle

void OvixMaterialConsole::OnActivated() {
  // The wanted flags are copied here and the late frame reads the silhouette copy, so changing
  // se_softSilhouette or se_occludee alone while the object is active does not add or remove a
  // registration.
  se_current_softSilhouette_ = se_softSilhouette;
  se_current_occludee_ = se_occludee;
  if (se_current_softSilhouette_) EnableSoftSilhouette();
  if (se_current_occludee_) EnableOccludee();
}

// Both calls are made whatever the flags say, because the ids show what is registered. This also
// removes registrations made by calling the enable methods directly.
void OvixMaterialConsole::OnDeactivated() {
  DisableSoftSilhouette();
  DisableOccludee();
}

void OvixMaterialConsole::OnLateFrame() {
  // The animated values are written first, while the fields and the mask still belong to the same
  // applied preset; a switch further down replaces both.
  if (const auto* animator = animator_.Get(); animator && animator->Enabled()) UpdateMaterialProperties();
  // This comparison also serves as the retry: while a template is pending the applied preset stays
  // behind the wanted one, and ChangeMaterial is called again on each late frame until it can go
  // through.
  if (materialPreset != currentApplyingPreset_) ChangeMaterial(materialPreset);
  // Comes after the preset switch because SwitchMonochrome chooses its path by the applied preset,
  // and because applying a preset replaces the copies' keywords. If both change in one frame, the
  // monochrome keyword lands on the finished preset materials.
  if (monochrome != monochromeNow_) {
    monochromeNow_ = monochrome;
    SwitchMonochrome(monochromeNow_);
  }
  // Sent on each late frame, so a colour changed by an animator or a caller shows without
  // registering the renderer again.
  if (se_current_softSilhouette_) {
    for (const RendererInfoBlock& block : rendererInfoBlocks_) {
      if (block.se_softSilhouetteID >= 0) {
        PellumarRenderMasterControlAgent::SetSoftSilhouetteRendererColor(block.se_softSilhouetteID, se_softSilhouetteColor);
      }
    }
  }
}

}  // namespace ZarnRender
