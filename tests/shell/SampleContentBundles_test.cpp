// The asset loader on the built sample content: the shipped bundles, their
// manifest and mapper file as the bundle builder made them.
#include "AssetFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/SceneManager.h"

#include <gtest/gtest.h>

namespace zarn::test {
namespace {

class SampleContentTest : public ::testing::Test {
protected:
  SampleContentTest() {
    const std::filesystem::path shipped = std::filesystem::path(ZARN_CONTENT_DIR) / "AssetBundles/Android";
    // The hot update brings the shipped mapper into the downloaded platform folder.
    std::filesystem::create_directories(folder / "persistent/AssetBundles/android");
    std::filesystem::copy_file(shipped / "main_map", folder / "persistent/AssetBundles/android/main_map");
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder / "persistent").string();
    config.application.streamingAssetsPath = ZARN_CONTENT_DIR;
    engine = std::make_unique<engine::Engine>(config);
    auto& host = engine::SceneObject::Create("daemon");
    engine::SceneObject::DontDestroyOnLoad(host);
    host.AddComponent<ZarnDaemon::DoOnMainThread>();
    loader = host.AddComponent<AssetBundleManagement::AssetLoader>();
  }
  ~SampleContentTest() override { AssetBundleManagement::AssetLoader::Reset(); }

  // The loader initialised on the shipped bundles.
  bool Initialize() {
    std::optional<bool> initialized;
    AssetBundleManagement::AssetLoader::Initialize([&](bool ok) { initialized = ok; });
    AssetBundleManagement::AssetLoader::WaitForMerge();
    for (int i = 0; i < 10 && !initialized; ++i) engine->Frame(0.02);
    return initialized == true;
  }

  io::testing::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  AssetBundleManagement::AssetLoader* loader = nullptr;
};

TEST_F(SampleContentTest, ScenesTemplatesAndTablesLoadFromTheBundles) {
  using AssetBundleManagement::AssetLoader;
  ASSERT_TRUE(Initialize());

  ASSERT_TRUE(AssetLoader::LoadScene("MainScene"));
  engine->Frame(0.02);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainScene");
  EXPECT_NE(engine::SceneObject::Find("main_ui"), nullptr);

  auto marker = AssetLoader::LoadAsset<engine::TemplateAsset>("ZarnTemplates/Common/Marker.prefab");
  ASSERT_TRUE(marker);
  EXPECT_NE(engine::SceneManager::Instantiate(marker->Value()), nullptr);
  // The game writes template paths without the extension.
  for (const char* path : {"ZarnTemplates/Common/Marker", "ZarnTemplates/Avatar/HeroBase", "ZarnTemplates/Fixture/Avatars/Knight"})
    EXPECT_TRUE(AssetLoader::LoadAsset<engine::TemplateAsset>(path)) << path;
  EXPECT_TRUE(AssetLoader::LoadAsset<engine::Texture2D>("ZarnUI/Textures/white.png"));
  EXPECT_TRUE(AssetLoader::LoadAsset<engine::Material>("ZarnUI/Materials/ui_default.mat"));
  auto table = AssetLoader::LoadAsset<engine::TextAsset>("Config/audio");
  ASSERT_TRUE(table);
  EXPECT_EQ(nlohmann::json::parse(table->Text())[0]["id"], 1);

  std::shared_ptr<engine::AudioClip> clip;
  loader->LoadAssetAsync("ZarnAudio/UI/click.wav",
                         [&](const auto& asset) { clip = engine::AssetAs<engine::AudioClip>(asset); });
  for (int i = 0; i < 4 && !clip; ++i) engine->Frame(0.02);
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
}

// The battle scene ships in its own bundle; its markers' types belong to the
// battle and are read by the battle field's tests.
TEST_F(SampleContentTest, TheBattleSceneLoadsFromItsBundle) {
  using AssetBundleManagement::AssetLoader;
  ASSERT_TRUE(Initialize());

  ASSERT_TRUE(AssetLoader::LoadScene("BattleScene_1001"));
  engine->Frame(0.02);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "BattleScene_1001");
  for (const char* name : {"path_list", "stratagem_path_list", "thief_path_list", "enemy_locations",
                           "Battle_Animatior_Manager", "team_follower"}) {
    EXPECT_NE(engine::SceneObject::Find(name), nullptr) << name;
  }
  EXPECT_NE(engine::SceneObject::FindByPath("enemy_locations/teamCenterLocator"), nullptr);
}

}  // namespace
}  // namespace zarn::test
