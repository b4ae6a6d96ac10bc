// The offline sign-in on the sample content with its persistent folder damaged
// in one place: a step that cannot be done is told to the run's fail hook and
// the player is not signed in; an empty asset mapper (what a full disk left
// before copies went through a temporary file) is repaired instead.
#include "SceneFlowFixture.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/ABUtility.h"
#include "net/data/DataCenterManager.h"
#include "platform/io/Json.h"

#include <functional>

namespace {

namespace fs = std::filesystem;
using zarn::test::SceneFlowFixture;

struct Damage {
  const char* name;
  std::function<void(const fs::path& persistent, const fs::path& platform)> apply;
  const char* fault;  // "" when the player signs in
};

class OfflineSignInFaults : public SceneFlowFixture, public testing::WithParamInterface<Damage> {
protected:
  void SetUp() override {
    SceneFlowFixture::SetUp();
    signIn = std::make_shared<ZarnDaemon::OfflineSignIn>([this](const std::string& why) { faults.push_back(why); });
    ZarnDaemon::LoginHandOver::Install(signIn);
  }
  std::vector<std::string> faults;
};

const Damage kDamages[] = {
    {"Nothing", [](const fs::path&, const fs::path&) {}, ""},
    {"AnEmptyMapper",
     [](const fs::path&, const fs::path& platform) {
       fs::create_directories(platform);
       std::ofstream(platform / "main_map").flush();
     },
     ""},
    {"AFolderWhereTheMapperBelongs",
     [](const fs::path&, const fs::path& platform) { fs::create_directories(platform / "main_map" / "x"); },
     "the shipped asset mapper could not be copied"},
    {"AFolderWhereATableFileBelongs",
     [](const fs::path& persistent, const fs::path&) { fs::create_directories(persistent / "Binaries" / "heroes.bbb" / "x"); },
     "the shipped tables could not be extracted"},
    {"ADamagedTableFileBesideTheShippedOnes",
     [](const fs::path& persistent, const fs::path&) {
       fs::create_directories(persistent / "Binaries");
       std::ofstream(persistent / "Binaries" / "zz_damaged.bbb") << "not a table file";
     },
     "the tables did not load"},
};

}  // namespace

TEST_P(OfflineSignInFaults, AStepThatFailsIsToldAndThePlayerIsNotSignedIn) {
  const Damage& damage = GetParam();
  const fs::path persistent = folder.Path() / "persistent";
  const fs::path platform = AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory();
  damage.apply(persistent, platform);
  StartClient();
  RunUntil([&] { return signIn->SignedIn() || !faults.empty(); }, 600);
  if (*damage.fault == '\0') {
    EXPECT_TRUE(signIn->SignedIn());
    EXPECT_EQ(faults, std::vector<std::string>{});
    // The shipped mapper's assets are known: an empty one was replaced.
    EXPECT_FALSE(AssetBundleManagement::AssetLoader::BundleAssetMapper.empty());
  } else {
    EXPECT_FALSE(signIn->SignedIn());
    EXPECT_EQ(faults, std::vector<std::string>{damage.fault});
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, OfflineSignInFaults, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

namespace {

// The formation in the player data store, as the main city reads it.
std::string Formation() {
  return ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey("user_formation&&d1&&heros").ToJson().dump();
}

class OfflinePlayerData : public SceneFlowFixture {};

}  // namespace

// The sample player's data: the signed-in client has the content's player;
// another file replaces what it names, and a file that is missing or holds
// no JSON object leaves the player as it was (the bad ones logged).
TEST_F(OfflinePlayerData, IsTakenOnlyFromAJsonObject) {
  StartClient();
  ASSERT_TRUE(ReachMainScene());
  EXPECT_EQ(Formation(), "[104,105,106]");
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool taken;
    const char* formation;
  } cases[] = {
      {"missing", nullptr, false, "[104,105,106]"},
      {"not JSON", "{\"user_formation\": ", false, "[104,105,106]"},
      {"an array", "[{\"user_formation\": {\"d1\": {\"heros\": [105]}}}]", false, "[104,105,106]"},
      {"an object", "{\"user_formation\": {\"d1\": {\"heros\": [105]}}}", true, "[105]"},
  };
  for (const Case& c : cases) {
    const fs::path path = folder.Path() / "offline_player.json";
    fs::remove(path);
    if (c.text) std::ofstream(path) << c.text;
    log.Clear();
    EXPECT_EQ(ZarnDaemon::OfflineSignIn::TakePlayerData(path.string()), c.taken) << c.name;
    EXPECT_EQ(Formation(), c.formation) << c.name;
    const bool bad = c.text && !c.taken;
    EXPECT_EQ(log.Contains(zarn::engine::LogLevel::Error, "the offline player's data"), bad) << c.name;
  }
}

namespace {

class OlderPersistentMapper : public SceneFlowFixture {};

}  // namespace

// An earlier run left a mapper written before the shipped content grew: the
// shipped assets are found, and what the downloaded mapper says still wins.
TEST_F(OlderPersistentMapper, TheShippedAssetsAreFoundUnderTheDownloadedEntries) {
  using AssetBundleManagement::ABExtractItemBuilder;
  using AssetBundleManagement::AssetLoader;
  const auto shipped = ABExtractItemBuilder::BuildAssetMapper(std::string(ZARN_CONTENT_DIR) + "/AssetBundles/Android/main_map");
  ASSERT_GE(shipped.size(), 2u);
  const auto& [patchedKey, shippedBundle] = *shipped.begin();
  const fs::path platform = AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory();
  fs::create_directories(platform);
  // The earlier mapper: one shipped asset moved to a patched bundle, one asset of its own, nothing else.
  ASSERT_TRUE(ABExtractItemBuilder::BuildMapperFile(
      {{patchedKey, "patched/bundle"}, {"Assets/ABOriginalResources/earlier/only.txt", "earlier"}}, (platform / "main_map").string()));
  AssetLoader::BundleAssetMapper.clear();
  auto signIn = std::make_shared<ZarnDaemon::OfflineSignIn>([](const std::string&) {});
  ZarnDaemon::LoginHandOver::Install(signIn);
  StartClient();
  RunUntil([&] { return signIn->SignedIn(); }, 600);
  ASSERT_TRUE(signIn->SignedIn());
  const auto& table = AssetLoader::BundleAssetMapper;
  for (const auto& [key, bundle] : shipped) {
    if (key == patchedKey) continue;
    ASSERT_TRUE(table.contains(key)) << key;
    EXPECT_EQ(table.find(key)->second, bundle) << key;
  }
  EXPECT_EQ(table.find(patchedKey)->second, "patched/bundle") << "not " << shippedBundle;
  EXPECT_EQ(table.find("Assets/ABOriginalResources/earlier/only.txt")->second, "earlier");
}
