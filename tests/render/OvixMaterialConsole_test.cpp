// Character material presets: the preset table and its template loads,
// the lighting classification, the masked copies onto the console's own
// materials (PBR, legacy with and without a legacy template), the original
// look, pending templates, monochrome on one of two models sharing materials,
// and the silhouette and occludee registrations.
#include "PipelineFixture.h"

#include "render/OvixMaterialConsole.h"
#include "render/OvixPropertyHashID.h"
#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Shader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace render_test {
namespace {

using ZarnRender::OvixMaterialConsole;
using ZarnRender::OvixMaterialPresets;
using ZarnRender::OvixPropertyHashID;
using ZarnRender::OvixShaderLightingType;
using zarn::engine::Material;
using zarn::engine::SceneObject;
using zarn::engine::Shader;
using zarn::engine::SkinnedMeshRenderer;
using zarn::engine::Vector4;
using Agent = ZarnRender::PellumarRenderMasterControlAgent;

// Deliver puts this in front of a bare file name. The table test writes its paths out in full
// instead, so it does not depend on this constant.
constexpr std::string_view kFolder = "Global/OvixMaterialConsole/Materials/";

// Template loads are held until the test delivers them.
struct FakeLoader {
  // Entries stay here after delivery with an empty callback, so the size counts every request made
  // since the fixture was built.
  std::vector<std::pair<std::string, OvixMaterialConsole::AssetCallback>> requests;
  // Answers each open request for the file once and clears its callback, so a second delivery does
  // nothing. A file nobody asked for is passed over silently. The callback must not start another
  // load, since appending to the vector would invalidate the references this loop holds.
  void Deliver(const std::string& file, std::shared_ptr<zarn::engine::Asset> asset) {
    for (auto& [path, callback] : requests) {
      if (path == std::string(kFolder) + file && callback) {
        callback(asset);
        callback = nullptr;
      }
    }
  }
};

// Properties are given as JSON: a number is read back with GetFloat and an array of four with
// GetVector.
std::shared_ptr<Material> MakeTemplate(const std::string& name, const std::string& shader, nlohmann::json properties,
                                       std::vector<std::string> keywords) {
  auto material = std::make_shared<Material>(name, shader, std::move(properties));
  material->SetShaderKeywords(std::move(keywords));
  return material;
}

// The preset table, the loaded flag and the template loader are static members of the console,
// shared by all tests in the process. The constructor and the destructor therefore both reset
// them, and each test begins with no table.
class MaterialConsoleTest : public testing::Test {
protected:
  MaterialConsoleTest() {
    OvixMaterialConsole::assetsIsLoaded = false;
    OvixMaterialConsole::materialPresetInfo.clear();
    // The loader only records the request and never answers by itself, so a test decides when a
    // template arrives, or leaves it pending.
    OvixMaterialConsole::templateLoader = [this](const std::string& path, OvixMaterialConsole::AssetCallback callback) {
      loader.requests.emplace_back(path, std::move(callback));
    };
  }
  ~MaterialConsoleTest() override {
    // The lambda captures this fixture, so it has to go before the fixture does; a later load
    // would otherwise write into a destroyed object.
    OvixMaterialConsole::templateLoader = nullptr;
    OvixMaterialConsole::assetsIsLoaded = false;
    OvixMaterialConsole::materialPresetInfo.clear();
  }

  // A material of the model with a main texture and a bump map.
  static std::shared_ptr<Material> ModelMaterial(const std::string& shader) {
    auto material = std::make_shared<Material>(std::make_shared<Shader>(shader), "model_" + shader);
    // The tests compare textures by pointer, so a single pixel is enough.
    material->SetTexture(OvixPropertyHashID::MainTex, std::make_shared<zarn::engine::Texture2D>("body.png", 1, 1, std::vector<std::uint8_t>(4)));
    material->SetTexture(OvixPropertyHashID::BumpMap, std::make_shared<zarn::engine::Texture2D>("bump.png", 1, 1, std::vector<std::uint8_t>(4)));
    // This value shows up on a legacy copy only if the model's properties were carried over.
    material->SetFloat(OvixPropertyHashID::GlossAdjust, 0.3f);
    // Marks the model's own keyword set: a preset replaces it, while plain monochrome keeps it.
    material->EnableKeyword("_MODEL_KEYWORD");
    return material;
  }

  // A model with one renderer per material list, and its console.
  OvixMaterialConsole& Model(const std::string& name, const std::vector<std::vector<std::shared_ptr<Material>>>& slots) {
    SceneObject& root = SceneObject::Create(name);
    // The object stays inactive while its renderers are added, so the console first becomes active
    // with the full list. Tests read its renderer blocks right after this helper, without running
    // a frame.
    root.SetActive(false);
    auto* console = root.AddComponent<OvixMaterialConsole>();
    for (const auto& materials : slots) {
      auto* renderer = SceneObject::Create("mesh", &root).AddComponent<SkinnedMeshRenderer>();
      renderer->SetSharedMaterials(materials);
      console->renderers.emplace_back(renderer);
    }
    root.SetActive(true);
    return *console;
  }

  // Loads the table and delivers the rim templates.
  void LoadRimRed() {
    // The load has to come first, because it makes the requests that the deliveries answer. Both
    // variants are delivered so that PBR and legacy models can take the preset; the other 22
    // requests stay open.
    OvixMaterialConsole::LoadAssets();
    loader.Deliver("rimcolor_red_pbr.mat", rimRedPbr);
    loader.Deliver("rimcolor_red_legacy.mat", rimRedLegacy);
  }

  zarn::engine::Engine engine;
  FakeLoader loader;
  // The tint colour is there to be left out, as it is not in the mask of RimRed. The range of 2.5
  // against 1.5 in the legacy template shows which of the two was used.
  std::shared_ptr<Material> rimRedPbr =
      MakeTemplate("rimcolor_red_pbr.mat", "Ovix/PBR/Rim", {{"_RimColor", {1, 0, 0, 1}}, {"_RimRange", 2.5}, {"_TintColor", {0, 0, 1, 1}}},
                   {"_RIM_PBR"});
  std::shared_ptr<Material> rimRedLegacy =
      MakeTemplate("rimcolor_red_legacy.mat", "Ovix/Legacy/Rim", {{"_RimColor", {0.9, 0.1, 0, 1}}, {"_RimRange", 1.5}}, {"_RIM_LEGACY"});
};

// A console described on a model template: its renderers by path from its
// object (one that names no renderer is reported and left out), and the
// wanted preset, applied at the late frame once the templates are in; a
// number that is no preset is reported and leaves the plain look.
TEST_F(MaterialConsoleTest, ADescribedConsoleFindsItsRenderersAndAppliesItsPreset) {
  // The capture must exist before the model is instantiated, since the warnings about its fields
  // are checked from there on.
  zarn::engine::LogCapture log;
  // "." is the console's own object and "cape" a child of it, while "nowhere" matches nothing.
  // Preset 1 is RimRed, and 99 lies outside the table's 0 to 14.
  const auto model = zarn::engine::Template::Parse(R"({"name": "model", "children": [
    {"name": "body", "components": [{"type": "SkinnedMeshRenderer"},
      {"type": "OvixMaterialConsole", "fields": {"renderers": [".", "cape", "nowhere"], "materialPreset": 1}}],
     "children": [{"name": "cape", "components": [{"type": "MeshRenderer"}]}]},
    {"name": "bow", "components": [{"type": "OvixMaterialConsole", "fields": {"materialPreset": 99}}]}]})", "model");
  SceneObject* root = zarn::engine::SceneManager::Instantiate(model);
  ASSERT_TRUE(root);
  auto* body = root->FindChild("body")->GetComponent<OvixMaterialConsole>();
  auto* bow = root->FindChild("bow")->GetComponent<OvixMaterialConsole>();
  ASSERT_TRUE(body && bow);
  // Three paths minus the one that failed; the remaining two keep their order, so the cape comes
  // second.
  ASSERT_EQ(body->renderers.size(), 2u);
  EXPECT_EQ(body->renderers[1].Get(), root->FindChild("body/cape")->GetComponent<zarn::engine::Renderer>());
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "\"nowhere\" names no renderer"));
  EXPECT_EQ(bow->materialPreset, OvixMaterialPresets::Original);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "materialPreset"));
  // This field holds the wanted preset, set here before any table exists. CurrentApplyingPreset
  // tells what is really on the model and follows only after the load and a frame.
  EXPECT_EQ(body->materialPreset, OvixMaterialPresets::RimRed);
  LoadRimRed();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(body->CurrentApplyingPreset(), OvixMaterialPresets::RimRed);
}

TEST_F(MaterialConsoleTest, TheTableHasFifteenPresetsAndRequestsEveryTemplateOnce) {
  OvixMaterialConsole::LoadAssets();
  // The second call finds the assets already loaded and must not add requests.
  OvixMaterialConsole::LoadAssets();
  ASSERT_EQ(OvixMaterialConsole::materialPresetInfo.size(), 15u);
  EXPECT_EQ(OvixMaterialConsole::materialPresetsCount, 15);
  // Presets 1 to 14 each with their template, the ten rim presets each with
  // their legacy template right after it.
  ASSERT_EQ(loader.requests.size(), 24u);
  // Rim preset p takes requests 2(p - 1) and 2(p - 1) + 1, so preset 10 ends at index 19. Presets
  // 11 to 14 have one template each and fill 20 to 23.
  EXPECT_EQ(loader.requests[0].first, "Global/OvixMaterialConsole/Materials/rimcolor_red_pbr.mat");
  EXPECT_EQ(loader.requests[1].first, "Global/OvixMaterialConsole/Materials/rimcolor_red_legacy.mat");
  EXPECT_EQ(loader.requests[19].first, "Global/OvixMaterialConsole/Materials/rimcolor_orangeflash_legacy.mat");
  EXPECT_EQ(loader.requests[20].first, "Global/OvixMaterialConsole/Materials/invisible_unlit.mat");
  EXPECT_EQ(loader.requests[23].first, "Global/OvixMaterialConsole/Materials/frozen_pbr.mat");
  const auto& info = OvixMaterialConsole::materialPresetInfo;
  // Entry 0 is the original look, which puts the model's own materials back and so copies nothing.
  EXPECT_FALSE(info[0].copyPropertyFromOriginalMaterial);
  EXPECT_EQ(info[0].copyPropertyFromPresetMaterialBitMask, 0);
  using B = ZarnRender::OvixPropertyBitMask;
  // Each mask names the template properties that may overwrite the copy. The two flash presets
  // differ on purpose: the red one also takes _SpecialEffect, the blue one does not.
  const std::map<OvixMaterialPresets, int> masks = {
      {OvixMaterialPresets::RimRed, B::_RimColor | B::_RimRange},
      {OvixMaterialPresets::RimRedFlash, B::_SpecialEffect | B::_RimColor | B::_RimRange | B::_TimeSpeed},
      {OvixMaterialPresets::RimBlueFlash, B::_RimColor | B::_RimRange | B::_TimeSpeed},
      {OvixMaterialPresets::Invisible, B::_TintColor},
      {OvixMaterialPresets::Petrified, B::_DiffuseColorMapSE | B::_NGMixMapSE | B::_SpecialEffect | B::_GlossAdjust},
      {OvixMaterialPresets::Villain, B::_TintColor | B::_EffectMap | B::_UVScale | B::_TimeSpeed},
      {OvixMaterialPresets::Frozen, B::_DiffuseColorMapSE | B::_SpecularColorMapSE | B::_NGMixMapSE | B::_SpecialEffect |
                                        B::_GlossAdjust | B::_EmissionColor | B::_EmissionGain},
  };
  for (const auto& [preset, mask] : masks) {
    // The preset's number is its index in the table, so the enum and the table must keep the same
    // order.
    EXPECT_EQ(info[static_cast<std::size_t>(preset)].copyPropertyFromPresetMaterialBitMask, mask) << static_cast<int>(preset);
    EXPECT_TRUE(info[static_cast<std::size_t>(preset)].copyPropertyFromOriginalMaterial);
  }
  // After an unload the next load builds the table and requests again.
  OvixMaterialConsole::UnloadAssets();
  OvixMaterialConsole::LoadAssets();
  // Earlier requests stay in the list, so a second full load brings 24 to 48.
  EXPECT_EQ(loader.requests.size(), 48u);
}

TEST_F(MaterialConsoleTest, LightingIsClassifiedFromTheFirstShaderName) {
  // The order of the checks matters where a name holds several markers: PBR wins over Lv2, and Lv3
  // over Lv1. A name with no marker counts as unlit.
  const std::pair<const char*, OvixShaderLightingType> cases[] = {
      {"Ovix/PBR/Lv2", OvixShaderLightingType::PBRFull},     {"Ovix/Char_Lv3_Lv1", OvixShaderLightingType::LegacyLv3},
      {"Ovix/CharLv2", OvixShaderLightingType::LegacyLv2},   {"Ovix/CharLv1", OvixShaderLightingType::LegacyLv1},
      {"Unlit/Texture", OvixShaderLightingType::Unlit},
  };
  for (const auto& [shader, type] : cases) EXPECT_EQ(OvixMaterialConsole::ClassifyLighting(shader), type) << shader;
  // The two renderers disagree, and the first one decides for the whole console.
  OvixMaterialConsole& console = Model("hero", {{ModelMaterial("Ovix/PBR/Lv2")}, {ModelMaterial("Ovix/CharLv1")}});
  EXPECT_EQ(console.ShaderLightingType(), OvixShaderLightingType::PBRFull);
}

TEST_F(MaterialConsoleTest, APresetOnAPBRModelCopiesTheModelThenTheMaskedTemplateValuesOntoItsOwnMaterials) {
  // With the templates already in, ChangeMaterial below takes effect within the call and no frame
  // is needed.
  LoadRimRed();
  auto original = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& console = Model("hero", {{original}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  const auto& block = console.RendererInfoBlocks().at(0);
  // The result is built from three sources: shader and keywords from the template, textures from
  // the model, and from the template's values only those in the mask.
  const Material& alt = *block.alternativeMaterials.at(0);
  // The renderer is pointed at the console's own copy, which is why the model's material can stay
  // unchanged.
  EXPECT_EQ(block.renderer->sharedMaterial.get(), &alt);
  EXPECT_EQ(alt.ShaderName(), "Ovix/PBR/Rim");
  EXPECT_EQ(alt.GetVector(OvixPropertyHashID::RimColor), (Vector4{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(alt.GetFloat(OvixPropertyHashID::RimRange), 2.5f);
  EXPECT_FALSE(alt.HasProperty(OvixPropertyHashID::TintColor)) << "not in the preset's mask";
  EXPECT_EQ(alt.GetTexture(OvixPropertyHashID::MainTex), original->GetTexture(OvixPropertyHashID::MainTex));
  // The exact list is compared because the template's keywords replace the model's; _MODEL_KEYWORD
  // must be gone.
  EXPECT_EQ(alt.ShaderKeywords(), std::vector<std::string>{"_RIM_PBR"});
  // The model's own material is untouched.
  EXPECT_EQ(original->ShaderName(), "Ovix/PBR/Body");
  EXPECT_FALSE(original->HasProperty(OvixPropertyHashID::RimColor));
  EXPECT_EQ(console.rimColor, (zarn::engine::Color{1, 0, 0, 1})) << "read back from the template";
  // An id of 0 stands for a property that the template does not have.
  EXPECT_EQ(console.ReflectedID(3), 0) << "the template has no _EmissionColor";
  EXPECT_FALSE(console.GetAnimator()->Enabled());
}

TEST_F(MaterialConsoleTest, RimRedOnALegacyLv2ModelUsesTheLegacyTemplateAndItsEmulationKeyword) {
  LoadRimRed();
  // Both rim templates are loaded, so it is the Lv2 in this shader name that selects the legacy
  // one. On this path the copy starts from all of the model's properties, and the masked values
  // then go on top.
  auto original = ModelMaterial("Ovix/CharLv2");
  OvixMaterialConsole& console = Model("hero", {{original}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  const Material& alt = *console.RendererInfoBlocks()[0].alternativeMaterials[0];
  EXPECT_EQ(alt.ShaderName(), "Ovix/Legacy/Rim");
  EXPECT_FLOAT_EQ(alt.GetFloat(OvixPropertyHashID::GlossAdjust), 0.3f) << "all of the model's properties";
  EXPECT_FLOAT_EQ(alt.GetFloat(OvixPropertyHashID::RimRange), 1.5f);
  // The emulation keyword follows the model's level, and only the matching one may be on.
  EXPECT_TRUE(alt.IsKeywordEnabled("_GEmuLv2"));
  EXPECT_FALSE(alt.IsKeywordEnabled("_GEmuLv1"));
  EXPECT_TRUE(alt.IsKeywordEnabled("_RIM_LEGACY"));
}

TEST_F(MaterialConsoleTest, FrozenOnALegacyModelMapsOnlyItsTexturesOntoThePBRTemplate) {
  OvixMaterialConsole::LoadAssets();
  // Frozen has no legacy template, so legacy models get the PBR one too. This template sets no
  // textures, so those found on the copy below come from the model.
  auto frozen = MakeTemplate("frozen_pbr.mat", "Ovix/PBR/Frozen", {{"_EmissionGain", 2.0}, {"_SpecialEffect", 1.0}}, {"_FROZEN"});
  loader.Deliver("frozen_pbr.mat", frozen);
  // Lv1 turns on its emulation keyword, while Lv3 turns on neither of the two.
  for (const auto& [shader, lv1, lv2] : {std::tuple{"Ovix/CharLv1", true, false}, std::tuple{"Ovix/CharLv3", false, false}}) {
    auto original = ModelMaterial(shader);
    OvixMaterialConsole& console = Model("hero", {{original}});
    console.ChangeMaterial(OvixMaterialPresets::Frozen);
    const Material& alt = *console.RendererInfoBlocks()[0].alternativeMaterials[0];
    EXPECT_EQ(alt.ShaderName(), "Ovix/PBR/Frozen") << shader;
    // The property names differ between the two kinds of shader: the model's _MainTex goes into
    // the diffuse map slot and its _BumpMap into the mixed map slot.
    EXPECT_EQ(alt.GetTexture(OvixPropertyHashID::DiffuseColorMap), original->GetTexture(OvixPropertyHashID::MainTex));
    EXPECT_EQ(alt.GetTexture(OvixPropertyHashID::NGMixMap), original->GetTexture(OvixPropertyHashID::BumpMap));
    EXPECT_FLOAT_EQ(alt.GetFloat(OvixPropertyHashID::EmissionGain), 2.0f);
    EXPECT_EQ(alt.IsKeywordEnabled("_GEmuLv1"), lv1) << shader;
    EXPECT_EQ(alt.IsKeywordEnabled("_GEmuLv2"), lv2) << shader;
  }
}

TEST_F(MaterialConsoleTest, OriginalRestoresTheModelsMaterialsAndPresetsReuseTheSameCopies) {
  LoadRimRed();
  auto original = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& console = Model("hero", {{original}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  // The raw pointer serves only for comparing identity. The console keeps the copy in its block
  // while the original is shown, and takes it up again for the next preset.
  const Material* copy = console.RendererInfoBlocks()[0].renderer->sharedMaterial.get();
  console.ChangeMaterial(OvixMaterialPresets::Original);
  // The very same material object must come back, not an equal copy, so that models sharing it go
  // on sharing it.
  EXPECT_EQ(console.RendererInfoBlocks()[0].renderer->sharedMaterial, original);
  EXPECT_FALSE(console.GetAnimator()->Enabled());
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  EXPECT_EQ(console.RendererInfoBlocks()[0].renderer->sharedMaterial.get(), copy);
}

TEST_F(MaterialConsoleTest, BeforeLoadAssetsAPresetIsIgnoredAndTheWantedOneRetriedEachLateFrame) {
  auto original = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& console = Model("hero", {{original}});
  // Without a table the call is dropped and the wish is not stored, so no later frame would pick
  // it up.
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  EXPECT_EQ(console.materialPreset, OvixMaterialPresets::Original) << "nothing recorded";
  // Writing the field does store the wish. The frame before the load leaves it waiting, and the
  // first frame after the load applies it.
  console.materialPreset = OvixMaterialPresets::RimRed;
  engine.Frame(0.02);
  EXPECT_EQ(console.CurrentApplyingPreset(), OvixMaterialPresets::Original);
  LoadRimRed();
  engine.Frame(0.02);
  EXPECT_EQ(console.CurrentApplyingPreset(), OvixMaterialPresets::RimRed);
}

// A template still on its way: the preset waits for it instead of being lost.
TEST_F(MaterialConsoleTest, APresetWhoseTemplateHasNotArrivedIsAppliedWhenItArrives) {
  OvixMaterialConsole::LoadAssets();
  auto original = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& console = Model("hero", {{original}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  // Once the table exists the call is recorded even though its template is missing. Wanted and
  // applied preset differ until the template arrives, and the model keeps its own material
  // meanwhile.
  EXPECT_EQ(console.materialPreset, OvixMaterialPresets::RimRed);
  EXPECT_EQ(console.CurrentApplyingPreset(), OvixMaterialPresets::Original);
  EXPECT_EQ(console.RendererInfoBlocks()[0].renderer->sharedMaterial, original);
  // A frame without the template must neither apply the preset nor forget it.
  engine.Frame(0.02);
  EXPECT_EQ(console.CurrentApplyingPreset(), OvixMaterialPresets::Original);
  // Only the PBR template is delivered: a PBR model does not wait for the legacy one.
  loader.Deliver("rimcolor_red_pbr.mat", rimRedPbr);
  engine.Frame(0.02);
  EXPECT_EQ(console.CurrentApplyingPreset(), OvixMaterialPresets::RimRed);
  EXPECT_EQ(console.RendererInfoBlocks()[0].renderer->sharedMaterial->ShaderName(), "Ovix/PBR/Rim");
}

TEST_F(MaterialConsoleTest, ANumberPastTheLastPresetIsIgnored) {
  LoadRimRed();
  OvixMaterialConsole& console = Model("hero", {{ModelMaterial("Ovix/PBR/Body")}});
  // The table's 15 entries are numbered 0 to 14, so 15 is the first number past the end.
  console.ChangeMaterial(static_cast<OvixMaterialPresets>(15));
  EXPECT_EQ(console.materialPreset, OvixMaterialPresets::Original);
}

TEST_F(MaterialConsoleTest, ATemplateThatIsNoMaterialLeavesThePresetOut) {
  OvixMaterialConsole::LoadAssets();
  // The request is answered, but with an asset of the wrong type. The entry keeps a null template,
  // and choosing the preset then leaves the model's material in place.
  loader.Deliver("rimcolor_red_pbr.mat", std::make_shared<zarn::engine::TextAsset>("rimcolor_red_pbr.mat", "text"));
  auto original = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& console = Model("hero", {{original}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  EXPECT_EQ(console.RendererInfoBlocks()[0].renderer->sharedMaterial, original);
  EXPECT_EQ(OvixMaterialConsole::materialPresetInfo[1].templateMaterial, nullptr);
}

// Monochrome changes only its own model: the console's copies carry it, the
// shared materials never do.
TEST_F(MaterialConsoleTest, MonochromeOnOneOfTwoModelsSharingMaterialsChangesOnlyThatModel) {
  // Both models hold the same material object, so a keyword set directly on it would show on both.
  auto shared = ModelMaterial("Ovix/PBR/Body");
  OvixMaterialConsole& first = Model("first", {{shared}});
  OvixMaterialConsole& second = Model("second", {{shared}});
  first.monochrome = true;
  // The field is only read during a frame, so the change is not visible before this one.
  engine.Frame(0.02);
  EXPECT_TRUE(first.MonochromeNow());
  // This is a reference to the renderer's own pointer, so it follows when the material is swapped
  // back below.
  const auto& firstMaterial = first.RendererInfoBlocks()[0].renderer->sharedMaterial;
  EXPECT_NE(firstMaterial, shared);
  EXPECT_TRUE(firstMaterial->IsKeywordEnabled("_GOutputAsMonochrome"));
  EXPECT_TRUE(firstMaterial->IsKeywordEnabled("_MODEL_KEYWORD")) << "otherwise the model's own look";
  EXPECT_FALSE(shared->IsKeywordEnabled("_GOutputAsMonochrome"));
  EXPECT_EQ(second.RendererInfoBlocks()[0].renderer->sharedMaterial, shared);
  // Turning it off puts the shared object back on the renderer instead of clearing the keyword on
  // the copy.
  first.monochrome = false;
  engine.Frame(0.02);
  EXPECT_EQ(first.RendererInfoBlocks()[0].renderer->sharedMaterial, shared);
}

TEST_F(MaterialConsoleTest, MonochromeWithAPresetSwitchesTheKeywordOnTheConsolesCopies) {
  LoadRimRed();
  OvixMaterialConsole& console = Model("hero", {{ModelMaterial("Ovix/PBR/Body")}});
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  console.monochrome = true;
  engine.Frame(0.02);
  // A preset already shows the console's copies, so the keyword goes onto those and no further
  // material is needed.
  EXPECT_TRUE(console.RendererInfoBlocks()[0].alternativeMaterials[0]->IsKeywordEnabled("_GOutputAsMonochrome"));
}

TEST_F(MaterialConsoleTest, WithoutRenderersEveryOperationIsANoOpButTheTemplateIsStillRead) {
  LoadRimRed();
  OvixMaterialConsole& console = Model("empty", {});
  EXPECT_TRUE(console.RendererInfoBlocks().empty());
  // With no renderer there is no shader name to classify, and unlit is the fallback.
  EXPECT_EQ(console.ShaderLightingType(), OvixShaderLightingType::Unlit);
  console.EnableSoftSilhouette();
  console.EnableOccludee();
  console.ChangeMaterial(OvixMaterialPresets::RimRed);
  // The colour is read from the template and not from a renderer's material, so it is filled in
  // even here.
  EXPECT_EQ(console.rimColor, (zarn::engine::Color{1, 0, 0, 1}));
}

// Adds a render pipeline with an agent on its object, which the registration test below needs. The
// agent is reset on both sides of a test so that ids and other state do not carry over.
class MaterialConsolePipelineTest : public PipelineTest {
protected:
  MaterialConsolePipelineTest() {
    Agent::Reset();
    MakePipeline();
    // The pipeline has to be made first, since the agent is a component of its object.
    pipeline->Object().AddComponent<Agent>();
  }
  // This runs before the base fixture's destructor, so the reset happens while the pipeline
  // fixture still exists.
  ~MaterialConsolePipelineTest() override { Agent::Reset(); }
};

TEST_F(MaterialConsolePipelineTest, SoftSilhouettesRegisterEachRendererOnceAndReleaseEveryId) {
  SceneObject& root = SceneObject::Create("hero");
  root.SetActive(false);
  auto* console = root.AddComponent<OvixMaterialConsole>();
  for (int i = 0; i < 2; ++i) {
    auto* renderer = SceneObject::Create("mesh", &root).AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMaterial = std::make_shared<Material>(std::make_shared<Shader>("Ovix/PBR/Body"));
    console->renderers.emplace_back(renderer);
  }
  // Set while the object is inactive, so that activation finds it and registers the occludees by
  // itself; the ids are read below before EnableOccludee is called.
  console->se_occludee = true;
  root.SetActive(true);
  std::vector<int> occludees;
  for (const auto& block : console->RendererInfoBlocks()) occludees.push_back(block.se_occludeeID);
  // A second registration must keep the ids: a new one would leave the first registered with
  // nobody holding its id.
  console->EnableOccludee();
  for (std::size_t i = 0; i < occludees.size(); ++i) {
    EXPECT_GE(occludees[i], 0);
    EXPECT_EQ(console->RendererInfoBlocks()[i].se_occludeeID, occludees[i]) << "registered once";
  }
  // Unlike the occludees, silhouettes are asked for explicitly here. The ids are noted after the
  // first call and must survive the second.
  console->EnableSoftSilhouette();
  std::vector<int> ids;
  for (const auto& block : console->RendererInfoBlocks()) ids.push_back(block.se_softSilhouetteID);
  console->EnableSoftSilhouette();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Ids count from 0 upwards, and -1 means not registered.
    EXPECT_GE(ids[i], 0);
    EXPECT_EQ(console->RendererInfoBlocks()[i].se_softSilhouetteID, ids[i]) << "registered once";
  }
  // Each renderer has its own registration, so two renderers of one console may not share an id.
  EXPECT_NE(ids[0], ids[1]);
  console->DisableSoftSilhouette();
  for (const auto& block : console->RendererInfoBlocks()) EXPECT_EQ(block.se_softSilhouetteID, -1);
  root.SetActive(false);  // deactivation releases the occludees too
  for (const auto& block : console->RendererInfoBlocks()) EXPECT_EQ(block.se_occludeeID, -1);
}

}  // namespace
}  // namespace render_test
