/*
 * Runs the asset loader against a real engine on a temporary folder: the merge of path-to-bundle
 * tables at start, synchronous and asynchronous loads, scene bundles, unloading, and assets packed
 * as resources. A test first writes its bundles, manifest or mapper files to disk, then calls the
 * loader and, where the work takes time, steps frames until the result arrives. The path table,
 * the reporter and the preset hook are static members of AssetLoader, so tests that set a hook put
 * it back to null before the locals it uses go away.
 */
#include "AssetFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/MissingAssetReporter.h"

#include <gmock/gmock.h>

namespace zarn::test {
namespace {

using AssetBundleManagement::ABExtractItemBuilder;
using AssetBundleManagement::AssetMapper;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps the reports in the order they arrive, so that a test can count them as well as read them.
// The fixed version must come back as versionCode in the body.
struct RecordingReporter : AssetBundleManagement::MissingAssetReporter {
  std::vector<std::pair<std::string, nlohmann::json>> sent;
  void Notify(const std::string& route, nlohmann::json body) override { sent.emplace_back(route, std::move(body)); }
  std::string BuildVersion() const override { return "1.0.7"; }
};

class AssetLoaderTest : public AssetFixture {
protected:
  // Uses the builder's own writer, so the files have the format the loader reads. A failed ASSERT
  // returns only from this helper, not from the test that called it.
  void WriteMapper(const std::filesystem::path& path, const AssetMapper& table) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(table, path.string()));
  }
  // Runs Initialize to its completion callback; its argument.
  std::optional<bool> Initialize() {
    // Stays empty if the callback has not run within ten frames. An empty optional equals neither
    // true nor false, so a callback that never comes fails both kinds of expectation.
    std::optional<bool> result;
    AssetLoader::Initialize([&](bool ok) { result = ok; });
    // Waiting here keeps the limit of ten frames from depending on how long the merge takes.
    AssetLoader::WaitForMerge();
    for (int i = 0; i < 10 && !result; ++i) Frames(1);
    return result;
  }
  // Only writes the bundle, where the fixture's Manifest also loads it: here Initialize has to do
  // the loading.
  void ShipManifest(const std::string& json) {
    engine::testing::WriteBundle(ShippedFolder() / "assetbundlemanifest", {{"assetbundlemanifest", json}});
  }
};

// The key "shared" traces the order: "from-before" in memory gives way to "main", then "patch-a",
// then "patch-b". The .meta file sorts last, so it would have won with "meta" if it were read.
// Keys found in one place only survive, so the merge adds and overwrites but does not clear.
TEST_F(AssetLoaderTest, MergeTakesMainMapThenTheMapsFilesAndWritesTheResultBack) {
  ShipManifest(R"({"bundles": {}})");
  AssetLoader::BundleAssetMapper = {{"old", "kept"}, {"shared", "from-before"}};
  WriteMapper(PlatformFolder() / "main_map", {{"shared", "main"}, {"main-only", "main"}});
  WriteMapper(PlatformFolder() / "maps/a_patch", {{"shared", "patch-a"}, {"a-only", "patch-a"}});
  WriteMapper(PlatformFolder() / "maps/b_patch", {{"shared", "patch-b"}});
  WriteMapper(PlatformFolder() / "maps/c_patch.meta", {{"shared", "meta"}});
  ASSERT_EQ(Initialize(), true);
  const AssetMapper expected = {
      {"old", "kept"}, {"shared", "patch-b"}, {"main-only", "main"}, {"a-only", "patch-a"}};
  EXPECT_EQ(AssetLoader::BundleAssetMapper, expected);
  // The table on disk now equals the one in memory, so the emptied maps folder, skipped .meta file
  // included, loses no entry for the next start.
  EXPECT_EQ(ABExtractItemBuilder::BuildAssetMapper((PlatformFolder() / "main_map").string()), expected);
  EXPECT_TRUE(io::testing::Tree(PlatformFolder() / "maps").empty());
  EXPECT_TRUE(ABManager::Manifest());
}

// Failures take two ways out: a missing platform folder throws from the call itself, so the null
// callback does not matter, while the later ones reach the callback as false.
TEST_F(AssetLoaderTest, InitializeFailures) {
  try {
    AssetLoader::Initialize(nullptr);
    FAIL() << "a missing platform folder must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("is not exsit"));
  }
  // No manifest bundle: the callback is told.
  std::filesystem::create_directories(PlatformFolder());
  {
    engine::LogCapture log;
    EXPECT_EQ(Initialize(), false);
  }
  // The merged table cannot be written: failure, and the maps files stay for the next start.
  ShipManifest(R"({"bundles": {}})");
  WriteMapper(PlatformFolder() / "maps/patch", {{"k", "v"}});
  // Removing an absent file is no error, so this works whether or not the run above wrote a
  // main_map. A folder that is not empty then takes the name, and the table cannot be written
  // there as a file.
  std::filesystem::remove(PlatformFolder() / "main_map");
  std::filesystem::create_directories(PlatformFolder() / "main_map/blocked");
  engine::LogCapture log;
  EXPECT_EQ(Initialize(), false);
  EXPECT_THAT(io::testing::Tree(PlatformFolder() / "maps"), ElementsAre("patch"));
}

TEST_F(AssetLoaderTest, SynchronousLoads) {
  Shipped("ui", {"a.txt"});
  ShipManifest(R"({"bundles": {"ui": []}})");
  Manifest({{"ui", nlohmann::json::array()}});
  Map("ui", {"a.txt"});
  {
    engine::LogCapture log;
    EXPECT_FALSE(AssetLoader::LoadAsset("ui/none.txt"));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, engine::LogLevel::Error);
  }
  auto text = AssetLoader::LoadAsset<engine::TextAsset>("ui/a.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "a.txt");
  // The wrong type gives null, yet the request still counts as a use: it is the second of the two
  // counted below.
  EXPECT_FALSE(AssetLoader::LoadAsset<engine::Texture2D>("ui/a.txt")) << "not a texture";
  EXPECT_EQ(Count("ui"), 2) << "each load counts a use, cached or not";
  EXPECT_EQ(AssetLoader::LoadGlobalAsset("Assets/ABOriginalResources/ui/a.txt"), text);
  // The global form wants the full key of the table and throws for the short path, where LoadAsset
  // logs and returns null.
  EXPECT_THROW((void)AssetLoader::LoadGlobalAsset("ui/a.txt"), std::out_of_range);
  // Gives back the use added by the global load, which brings the count from 3 to 2. The unmapped
  // path after it changes nothing.
  AssetLoader::UnloadAssetBundle("ui/a.txt", true);
  AssetLoader::UnloadAssetBundle("ui/none.txt", true);
  EXPECT_EQ(Count("ui"), 2);
}

// Three requests for one path give three failed callbacks but one report, and the preload of a
// second path adds the other. No frame is stepped, so callbacks and reports come within the calls
// themselves.
TEST_F(AssetLoaderTest, AnUnmappedPathIsReportedOncePerSessionAndFailsEachRequest) {
  auto reporter = std::make_shared<RecordingReporter>();
  AssetLoader::Reporter = reporter;
  std::vector<bool> calls;
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i)
    loader->LoadAssetAsync("ZarnTemplates/none.prefab", [&](const ABManager::AssetPtr& a) { calls.push_back(a != nullptr); });
  // A null callback is accepted, and the miss is still reported.
  loader->PreloadBattleAssetAsync("ZarnTemplates/other.prefab", nullptr);
  AssetLoader::Reporter = nullptr;
  EXPECT_THAT(calls, ElementsAre(false, false, false));
  ASSERT_EQ(reporter->sent.size(), 2u);
  EXPECT_EQ(reporter->sent[0].first, "connector.playerHandler.assetBundleMissing");
  EXPECT_EQ(reporter->sent[0].second,
            (nlohmann::json{{"versionCode", "1.0.7"}, {"assetPath", "Assets/ABOriginalResources/ZarnTemplates/none.prefab"}}));
  EXPECT_EQ(reporter->sent[1].second["assetPath"], "Assets/ABOriginalResources/ZarnTemplates/other.prefab");
}

TEST_F(AssetLoaderTest, SceneBundlesAreOpenedAndReleasedByTheSceneName) {
  engine::testing::WriteBundle(ShippedFolder() / "scenes/mainscene",
                               {{"assets/aboriginalresources/scenes/mainscene.unity", R"({"objects": [{"name": "hall"}]})"}});
  Shipped("ui", {"a.txt"});
  // The scene name is lowered to find its bundle: "MainScene" opens "scenes/mainscene". The
  // manifest makes "ui" a dependency, so it has to open and close along with the scene.
  Manifest({{"scenes/mainscene", {"ui"}}, {"ui", nlohmann::json::array()}});
  auto login = AssetLoader::LoadSceneAsync("LoginScene");
  EXPECT_TRUE(ABManager::LoadedBundles().empty()) << "the login scene is built in";
  auto main = AssetLoader::LoadSceneAsync("MainScene");
  // Both bundles are open before any frame has run; only the scene itself needs the frames below.
  EXPECT_TRUE(Open("scenes/mainscene"));
  EXPECT_TRUE(Open("ui"));
  EXPECT_FALSE(main->Failed());
  Frames(4);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
  AssetLoader::UnloadSceneBundle("MainScene");
  EXPECT_FALSE(Open("scenes/mainscene"));
  EXPECT_FALSE(Open("ui"));
  EXPECT_TRUE(AssetLoader::LoadScene("MainScene"));
  // The count starts from 1 again, so the release above left no use behind.
  EXPECT_EQ(Count("scenes/mainscene"), 1);
}

// The two calls differ only in the second flag, so that flag decides whether the hook runs. The
// hook refers to a local and is cleared before that local goes.
TEST_F(AssetLoaderTest, AnOnlineUnloadAllMarksTheMaterialPresetsFirst) {
  int presetUnloads = 0;
  AssetLoader::UnloadMaterialPresets = [&] { ++presetUnloads; };
  AssetLoader::UnloadAllLoadedBundles(true, false);
  EXPECT_EQ(presetUnloads, 0);
  AssetLoader::UnloadAllLoadedBundles(true, true);
  EXPECT_EQ(presetUnloads, 1);
  AssetLoader::UnloadMaterialPresets = nullptr;
}

TEST_F(AssetLoaderTest, ResourcesPackedInTheApplication) {
  // Assigning over the old pointer would build the second engine while the first still lived, so
  // the first is destroyed beforehand. The loader belonged to it and is replaced by a component of
  // the new engine.
  engine.reset();
  engine::EngineConfig config;
  config.resourcesFolder = (folder / "Resources").string();
  engine = std::make_unique<engine::Engine>(config);
  loader = engine::SceneObject::Create("host").AddComponent<AssetLoader>();
  io::testing::WriteText(folder / "Resources/UI/tip.txt", "tip");
  std::vector<std::string> got;
  // Records "none" for a null asset and for one that is not text, so the list shows both order and
  // outcome.
  auto keep = [&](const ABManager::AssetPtr& a) {
    auto text = engine::AssetAs<engine::TextAsset>(a);
    got.push_back(text ? text->Text() : "none");
  };
  // The request says .png while the file is tip.txt: the resource is found by its path without the
  // extension.
  loader->LoadResourcesAsync("UI/tip.png", keep);
  loader->LoadResourcesAsync("UI/none.png", keep);
  Frames(2);
  EXPECT_THAT(got, ElementsAre("tip", "none"));
}

}  // namespace
}  // namespace zarn::test
