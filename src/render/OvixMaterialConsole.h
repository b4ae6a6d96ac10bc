#pragma once
// Per-model material presets. A component on a character model that swaps the
// materials of its renderers between the model's own materials and one of
// fourteen effect looks (rim colours, flashing rims, invisible, petrified,
// villain, frozen), switches a monochrome output, and registers the renderers
// with the render pipeline as soft-silhouette and occludee renderers.
//
// Each look is carried by a template material loaded once for every console
// (LoadAssets: one asynchronous load per template, kept resident). Applying a preset copies
// the template's shader, keywords and the preset's chosen properties onto the
// console's own copies of the model's materials (made once, when the console
// is created), keeping the model's textures; the model's shared materials are
// never changed, so other models using them keep their look (also for the
// monochrome output). A preset whose template has not arrived yet stays
// pending and is applied at the first late frame after it arrives.
//
// Main thread only; the template callbacks arrive on the main thread.
#include "render/OvixMaterialPresets.h"

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
class Asset;
class Material;
class Renderer;
class Texture;
}  // namespace zarn::engine

namespace ZarnRender {

// One preset: what is copied from the model's material and from the template.
struct OvixMaterialPresetInfo {
  int copyPropertyFromPresetMaterialBitMask = OvixPropertyBitMask::None;
  bool copyPropertyFromOriginalMaterial = false;
  std::shared_ptr<zarn::engine::Material> templateMaterial;
  std::shared_ptr<zarn::engine::Material> templateMaterialLegacy;
  // No preset carries an animation controller.
  std::shared_ptr<void> templateAC;
  // The template paths (empty: none) and whether their loads are still on
  // their way.
  std::string templatePath;
  std::string templatePathLegacy;
  bool templatePending = false;
  bool templateLegacyPending = false;
};

// One driven renderer.
struct RendererInfoBlock {
  zarn::engine::Handle<zarn::engine::Renderer> renderer;
  std::vector<std::shared_ptr<zarn::engine::Material>> originalMaterials;
  std::vector<std::shared_ptr<zarn::engine::Material>> alternativeMaterials;
  int se_softSilhouetteID = -1;
  int se_occludeeID = -1;
};

class OvixMaterialConsole : public zarn::engine::Component {
public:
  using Color = zarn::engine::Color;
  using AssetCallback = std::function<void(const std::shared_ptr<zarn::engine::Asset>&)>;
  // Starts one resident asynchronous load; the asset loader by default.
  using TemplateLoader = std::function<void(const std::string& path, AssetCallback callback)>;

  static constexpr std::string_view kTemplateFolder = "Global/OvixMaterialConsole/Materials/";
  static constexpr std::string_view kMonochromeKeyword = "_GOutputAsMonochrome";

  // ---- Static state, shared by every console
  static inline bool assetsIsLoaded = false;
  static inline std::vector<OvixMaterialPresetInfo> materialPresetInfo;
  static inline int materialPresetsCount = 15;
  static inline TemplateLoader templateLoader;

  // Builds the preset table and requests its templates, once until UnloadAssets.
  static void LoadAssets();
  // The next LoadAssets builds the table and loads the templates again.
  static void UnloadAssets() { assetsIsLoaded = false; }
  static void LoadPresetsData();

  // ---- Public fields (the scene and the scripts)
  OvixMaterialPresets materialPreset = OvixMaterialPresets::Original;
  bool monochrome = false;
  // Set before the console is created; a later change has no effect.
  std::vector<zarn::engine::Handle<zarn::engine::Renderer>> renderers;
  Color tintColor = Color::White();
  Color rimColor = Color::White();
  Color emissionColor = Color::White();
  float rimRange = 1.0f;
  float emissionGain = 1.0f;
  float dissolveAmount = 1.0f;
  float dissolveStartAmount = 1.0f;
  bool se_softSilhouette = false;
  Color se_softSilhouetteColor{1, 0, 0, 1};
  bool se_occludee = false;
  Color se_occludeeColor{0, 1, 0, 1};
  zarn::engine::Handle<zarn::engine::Renderer> rendererToAnimate;

  // Applies the preset (ignored while the templates are not requested).
  void ChangeMaterial(OvixMaterialPresets preset);
  // "renderers" (paths from this object, "." itself; the model's renderers
  // whose materials the presets swap), "materialPreset", "monochrome",
  // "se_softSilhouette", "se_occludee" and the colours under their names.
  void Deserialize(const zarn::io::Json& fields) override;
  void EnableMonochromeOutput() { SwitchMonochrome(true); }
  void DisableMonochromeOutput() { SwitchMonochrome(false); }
  void EnableSoftSilhouette();
  void DisableSoftSilhouette();
  void EnableOccludee();
  void DisableOccludee();

  // ---- Internal steps (open for tests)
  void Init();
  void TryEquipAnimator();
  void CollectRendererInfo();
  void ReflectMaterialProperties(const zarn::engine::Material& mat);
  void UpdateMaterialProperties();
  static void CopyMaterialProperties(const zarn::engine::Material& src, zarn::engine::Material& dest, int propertyBitMask);
  static void MapLegacyMaterialProperties(const zarn::engine::Material& src, zarn::engine::Material& dest);
  void UpdateMaterialProperty(int id, const Color& value);
  void UpdateMaterialProperty(int id, float value);
  void UpdateMaterialProperty(int id, const std::shared_ptr<zarn::engine::Texture>& value);

  // From the first shader name: "PBR" before "Lv3", "Lv2", "Lv1", else Unlit.
  [[nodiscard]] static OvixShaderLightingType ClassifyLighting(std::string_view shaderName) noexcept;

  [[nodiscard]] OvixShaderLightingType ShaderLightingType() const noexcept { return shaderLightingType_; }
  [[nodiscard]] OvixMaterialPresets CurrentApplyingPreset() const noexcept { return currentApplyingPreset_; }
  [[nodiscard]] bool MonochromeNow() const noexcept { return monochromeNow_; }
  [[nodiscard]] const std::vector<RendererInfoBlock>& RendererInfoBlocks() const noexcept { return rendererInfoBlocks_; }
  [[nodiscard]] zarn::engine::Animator* GetAnimator() const noexcept { return animator_.Get(); }
  // The id read from the applied template for a property (0 when it lacks it).
  [[nodiscard]] int ReflectedID(int bitIndex) const noexcept { return reflectedIds_[static_cast<std::size_t>(bitIndex)]; }

protected:
  // The renderers named by "renderers" (paths from this object), then Init.
  void OnCreated() override;
  void OnActivated() override;
  void OnLateFrame() override;
  void OnDeactivated() override;

private:
  void SwitchMonochrome(bool on);
  // The console's value of a colour or float property, by bit index.
  [[nodiscard]] Color* ColourField(std::size_t index) noexcept;
  [[nodiscard]] float* FloatField(std::size_t index) noexcept;
  // Every material now in use on every driven renderer.
  template <class F> void ForEachMaterialInUse(F&& f);

  std::vector<std::string> rendererPaths_;
  bool monochromeNow_ = false;
  OvixShaderLightingType shaderLightingType_ = OvixShaderLightingType::Unlit;
  bool se_current_softSilhouette_ = false;
  bool se_current_occludee_ = false;
  OvixMaterialPresets currentApplyingPreset_ = OvixMaterialPresets::Original;
  int rendererCount_ = 0;
  zarn::engine::Handle<zarn::engine::Animator> animator_;
  std::vector<RendererInfoBlock> rendererInfoBlocks_;
  // The property ids and values read from the applied template, by bit index.
  std::array<int, kOvixPropertyCount> reflectedIds_{};
  std::array<std::shared_ptr<zarn::engine::Texture>, kOvixPropertyCount> reflectedTextures_{};
  float specialEffect_ = 0.0f;
  float UVScale_ = 1.0f;
  float timeSpeed_ = 1.0f;
  float glossAdjust_ = 1.0f;
};

}  // namespace ZarnRender
