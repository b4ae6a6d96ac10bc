/*
 * The tests write small zip files into a temporary folder, open them as bundles and load assets by
 * path, both at once and over engine frames. They also cover closing bundles, loading scenes and
 * resources, and working out dependencies from a manifest. The shared fixture owns the folder and
 * the engine, and a test moves asynchronous work on by calling Frame itself.
 */
#include "BundleFiles.h"
#include "EngineFixture.h"

#include "../io/TestSupport.h"
#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

namespace zarn::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A test engine whose asynchronous asset loads take two frames.
class AssetBundleTest : public ::testing::Test {
protected:
  // The folder member already exists when this body runs, so its path can go into the config. The
  // engine is built last because it takes its settings from that config.
  AssetBundleTest() {
    EngineConfig config;
    config.asyncAssetFrames = 2;
    config.resourcesFolder = (folder / "Resources").string();
    engine = std::make_unique<Engine>(config);
  }
  // The name may contain slashes, since WriteBundle creates the parent folders. A fatal assertion
  // inside WriteBundle returns only from that function, so the path comes back even when writing
  // failed.
  std::string Bundle(const std::string& name, const BundleEntries& entries) {
    auto path = folder / name;
    WriteBundle(path, entries);
    return path.string();
  }

  // Declared before the engine so that it is destroyed after it, as the engine's resources folder
  // lies inside.
  io::testing::TempFolder folder;
  std::unique_ptr<Engine> engine;
};

TEST_F(AssetBundleTest, AssetsAreReadByTheKindOfTheirExtension) {
  auto bundle = AssetBundle::LoadFromFile(Bundle("ui", {
      {"Assets/ABOriginalResources/UI/Box.prefab", R"({"name": "Box", "children": [{"name": "Lid"}]})"},
      {"assets/aboriginalresources/ui/red.png", RedPixelPng()},
      {"assets/aboriginalresources/audio/click.wav", Wave(8000, 2000)},
      {"assets/aboriginalresources/config/audio", R"([1, 2])"},
      {"assets/aboriginalresources/ui/plain.mat", R"({"shader": "UI/Default", "properties": {"_Alpha": 0.5}})"},
  }));
  ASSERT_TRUE(bundle);
  // Names are listed in lower case, whatever case the archive used, and in the order in which the
  // entries were written.
  EXPECT_THAT(bundle->GetAllAssetNames(),
              ElementsAre("assets/aboriginalresources/ui/box.prefab", "assets/aboriginalresources/ui/red.png",
                          "assets/aboriginalresources/audio/click.wav", "assets/aboriginalresources/config/audio",
                          "assets/aboriginalresources/ui/plain.mat"));

  auto box = AssetAs<TemplateAsset>(bundle->LoadAsset("Assets/ABOriginalResources/UI/Box.prefab"));
  ASSERT_TRUE(box);
  // The prefab loads as a template; a scene object exists only once the template is instantiated.
  SceneObject* copy = SceneManager::Instantiate(box->Value());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Box");

  auto red = AssetAs<Texture2D>(bundle->LoadAsset("assets/aboriginalresources/ui/red.png"));
  ASSERT_TRUE(red);
  EXPECT_EQ(red->Width(), 1);
  // One pixel gives four bytes, red first and alpha last.
  EXPECT_THAT(red->Pixels(), ElementsAre(0xff, 0x00, 0x00, 0xff));

  auto click = AssetAs<AudioClip>(bundle->LoadAsset("assets/aboriginalresources/audio/click.wav"));
  ASSERT_TRUE(click);
  // 2000 samples at 8000 per second last 0.25 s.
  EXPECT_DOUBLE_EQ(click->Length(), 0.25);

  // Lookup ignores case, and an entry without an extension is read as text.
  auto text = AssetAs<TextAsset>(bundle->LoadAsset("ASSETS/ABORIGINALRESOURCES/CONFIG/AUDIO"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "[1, 2]");

  auto material = AssetAs<Material>(bundle->LoadAsset("assets/aboriginalresources/ui/plain"));  // extension left out
  ASSERT_TRUE(material);
  EXPECT_EQ(material->ShaderName(), "UI/Default");
  EXPECT_EQ(material->Properties()["_Alpha"], 0.5);
}

TEST_F(AssetBundleTest, BadFilesAndBadAssetsFailWithAnError) {
  LogCapture log;
  EXPECT_FALSE(AssetBundle::LoadFromFile((folder / "missing").string()));
  io::testing::WriteText(folder / "notzip", "not a zip archive");
  EXPECT_FALSE(AssetBundle::LoadFromFile((folder / "notzip").string()));

  // The archive itself is sound and only its entries are damaged, so the bundle opens and each
  // failure shows up when that asset is loaded.
  auto path = Bundle("broken", {{"a/red.png", RedPixelPng().substr(0, 30)},
                                {"a/short.wav", "RIFF\x04\x00\x00\x00WAVE"},
                                {"a/box.prefab", "{"},
                                {"a/plain.mat", "[]"}});
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  for (const char* name : {"a/red.png", "a/short.wav", "a/box.prefab", "a/plain.mat", "a/none"})
    EXPECT_FALSE(bundle->LoadAsset(name)) << name;
  EXPECT_FALSE(AssetBundle::LoadFromFile(path)) << "one file is open in one bundle at a time";
  // Eight calls fail: two opens, five asset loads and the second open of the same file. Each
  // should report at least one line.
  EXPECT_GE(log.Lines().size(), 8u);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
}

TEST_F(AssetBundleTest, AsynchronousLoadsAreDoneAfterTheConfiguredFrames) {
  auto path = Bundle("text", {{"t/hello.txt", "hello"}});
  auto open = AssetBundle::LoadFromFileAsync(path);
  // With asyncAssetFrames at 2, a request is still pending after the first frame and done after
  // the second.
  engine->Frame(0.02);
  EXPECT_FALSE(open->IsDone());
  engine->Frame(0.02);
  ASSERT_TRUE(open->IsDone());
  ASSERT_TRUE(open->Bundle());

  auto load = open->Bundle()->LoadAssetAsync("t/hello.txt");
  // A missing asset does not keep its request pending: it finishes on the same frame as the good
  // one, with an empty result.
  auto missing = open->Bundle()->LoadAssetAsync("t/none.txt");
  engine->Frame(0.02);
  EXPECT_FALSE(load->IsDone());
  engine->Frame(0.02);
  ASSERT_TRUE(load->IsDone());
  EXPECT_EQ(AssetAs<TextAsset>(load->GetAsset())->Text(), "hello");
  EXPECT_TRUE(missing->IsDone());
  EXPECT_FALSE(missing->GetAsset());

  auto failed = AssetBundle::LoadFromFileAsync((folder / "missing").string());
  engine->Frame(0.02);
  engine->Frame(0.02);
  EXPECT_TRUE(failed->IsDone());
  EXPECT_FALSE(failed->Bundle());
}

TEST_F(AssetBundleTest, ClosingWithObjectsDestroysTheLoadedAssets) {
  auto keep = AssetBundle::LoadFromFile(Bundle("keep", {{"k/a.txt", "a"}}));
  auto drop = AssetBundle::LoadFromFile(Bundle("drop", {{"d/a.txt", "a"}}));
  auto kept = keep->LoadAsset("k/a.txt");
  auto dropped = drop->LoadAsset("d/a.txt");
  // Started before the bundle closes and given no frame until afterwards, so the close happens
  // while the load is pending.
  auto pending = drop->LoadAssetAsync("d/a.txt");
  // False closes the bundle but leaves its loaded assets usable; true destroys them too.
  keep->Unload(false);
  drop->Unload(true);
  EXPECT_FALSE(kept->IsDestroyed());
  EXPECT_EQ(AssetAs<TextAsset>(kept)->Text(), "a");
  EXPECT_TRUE(dropped->IsDestroyed());
  // The shared pointer still holds the destroyed asset, which then reads as empty text.
  EXPECT_EQ(AssetAs<TextAsset>(dropped)->Text(), "");
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_TRUE(keep->GetAllAssetNames().empty());
  engine->Frame(0.02);
  engine->Frame(0.02);
  EXPECT_TRUE(pending->IsDone());
  EXPECT_FALSE(pending->GetAsset()) << "a load from a closed bundle finishes empty";
  // The closed bundle object still knows its path, and closing has lifted the rule of one open
  // bundle per file.
  EXPECT_TRUE(AssetBundle::LoadFromFile(keep->Path())) << "a closed bundle's file can be opened again";
}

TEST_F(AssetBundleTest, ScenesOfOpenBundlesCanBeLoaded) {
  auto bundle = AssetBundle::LoadFromFile(
      Bundle("scenes/mainscene", {{"assets/aboriginalresources/scenes/MainScene.unity", R"({"objects": [{"name": "hall"}]})"}}));
  // The scene is asked for by its bare file name, without folder or extension, and is found
  // because the bundle holding it is open.
  ASSERT_TRUE(SceneManager::LoadScene("MainScene"));
  engine->Frame(0.02);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainScene");
  EXPECT_NE(SceneObject::Find("hall"), nullptr);
  bundle->Unload(false);
  LogCapture log;
  // Once the bundle is closed its scenes can no longer be found, even one that loaded before.
  EXPECT_FALSE(SceneManager::LoadScene("MainScene"));
}

TEST(AssetBundleManifestTest, AllDependenciesComeDepthFirstInManifestOrder) {
  std::string error;
  auto manifest = AssetBundleManifest::Parse("m", R"({"bundles": {
      "scene": ["ui", "hero"], "ui": ["atlas", "font"], "hero": ["shader", "ui"],
      "atlas": [], "font": ["atlas"], "shader": [], "loop": ["loop2"], "loop2": ["loop"]}})", error);
  ASSERT_TRUE(manifest) << error;
  // The walk takes ui, then its atlas and font, then hero and its shader. The atlas under font and
  // the ui under hero are already listed, so they are not repeated.
  EXPECT_THAT(manifest->GetAllDependencies("scene"), ElementsAre("ui", "atlas", "font", "hero", "shader"));
  // The cycle ends because the bundle asked about is never listed among its own dependencies.
  EXPECT_THAT(manifest->GetAllDependencies("loop"), ElementsAre("loop2"));
  EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
  // In turn: the root is not an object, bundles is not an object, a dependency list is a string,
  // and a dependency is a number.
  for (const char* bad : {"[]", R"({"bundles": []})", R"({"bundles": {"a": "b"}})", R"({"bundles": {"a": [1]}})"}) {
    EXPECT_FALSE(AssetBundleManifest::Parse("m", bad, error)) << bad;
  }
}

TEST_F(AssetBundleTest, ResourcesAreFoundByPathWithoutExtension) {
  // Both files match UI/tip once the extension is dropped; the first by name, tip.txt, is the one
  // loaded.
  io::testing::WriteText(folder / "Resources/UI/tip.txt", "tip");
  io::testing::WriteText(folder / "Resources/UI/tip.zzz", "later in name order");
  auto tip = AssetAs<TextAsset>(Resources::Load("UI/tip"));
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->Text(), "tip");
  EXPECT_FALSE(Resources::Load("UI/none"));
  {
    LogCapture log;
    // This path leads back to a file that does exist, so the failure comes from the step out of
    // the folder and not from a missing file.
    EXPECT_FALSE(Resources::Load("../Resources/UI/tip"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("refused"));
  }
  // Resource requests follow the same two-frame setting as bundle loads.
  auto request = Resources::LoadAsync("UI/tip");
  engine->Frame(0.02);
  engine->Frame(0.02);
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(AssetAs<TextAsset>(request->GetAsset()));
}

}  // namespace
}  // namespace zarn::engine::testing
