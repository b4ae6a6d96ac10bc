/*
 * Drives bundle opens, asset loads and unloads, and checks what they leave behind: use counts,
 * open state, unload mode, battle flag, cached assets and the callbacks made. ABManager is reached
 * through static calls, so its records carry over from one step to the next. Opens and loads
 * started through the loader finish as Frames advances, which lets a test place an unload between
 * a request and its completion.
 */
#include "AssetFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

#include <gmock/gmock.h>

#include <functional>

namespace zarn::test {
namespace {

using ::testing::ElementsAre;
using engine::AssetAs;
using engine::TextAsset;
using Mode = AssetBundleManagement::AssetUnloadMode;

// OpenAsync is public because the step lambdas of the table test call it from outside the class,
// through an ABManagerTest reference.
class ABManagerTest : public AssetFixture {
protected:
  void SetUp() override {
    Shipped("hero", {"a.txt", "b.txt"});
    Shipped("ui", {"icon.txt"});
    Shipped("scene", {"s.txt"});
    // Only scene has a dependency, so opening it opens ui as well, while hero can be counted on
    // its own.
    Manifest({{"hero", nlohmann::json::array()}, {"ui", nlohmann::json::array()}, {"scene", {"ui"}}});
  }

public:
  // Runs an asynchronous open to its end.
  void OpenAsync(const std::string& bundle, Mode mode, bool battle) {
    // The frames must run here; otherwise the open would still be under way when the next step
    // releases or unloads the bundle.
    loader->StartRoutine(ABManager::LoadBundleAsync(bundle, mode, battle));
    Frames(2);
  }
};

// A closed bundle has no record, which the cases express as count -1. Their mode and flag are then
// mere fillers that are not compared.
struct Expected {
  bool open;
  int count;
  Mode mode;
  bool battleFlag;
};

struct ModeCase {
  const char* what;
  std::function<void(ABManagerTest&)> steps;
  Expected hero;
};

TEST_F(ABManagerTest, UnloadModesAndUseCounts) {
  auto sync = [](ABManagerTest&) { ABManager::LoadBundle("hero"); };
  auto release = [](ABManagerTest&) { ABManager::UnloadBundle("hero", true); };
  // Captures by value, since the returned step runs long after this call's parameters are gone.
  auto async = [](Mode mode, bool battle) { return [=](ABManagerTest& t) { t.OpenAsync("hero", mode, battle); }; };
  auto all = [](bool online) { return [=](ABManagerTest&) { ABManager::UnloadAllLoadedBundles(true, online); }; };
  // Chains steps into one. The closure owns a copy of the list, because the cases run after the
  // braces that built it have gone.
  auto steps = [](std::vector<std::function<void(ABManagerTest&)>> list) {
    return [list](ABManagerTest& t) {
      for (const auto& step : list) step(t);
    };
  };
  // Each open or request adds one use. A Normal bundle closes when its uses are released, whereas
  // three releases of a Resident one still leave count 1. An unload-all with online set closes
  // Resident but not NeverUnload. The battle preload raises Normal to Resident and sets the flag;
  // the reset takes back the mode and leaves the flag, so a later plain unload-all can close the
  // bundle.
  const ModeCase cases[] = {
      {"Normal loaded twice, released once", steps({sync, sync, release}), {true, 1, Mode::Normal, false}},
      {"Normal loaded twice, released twice", steps({sync, sync, release, release}), {false, -1, Mode::Normal, false}},
      {"Resident released three times", steps({async(Mode::Resident, false), release, release, release}),
       {true, 1, Mode::Resident, false}},
      {"Resident kept by an unload-all", steps({async(Mode::Resident, false), all(false)}), {true, 1, Mode::Resident, false}},
      {"Resident closed by an online unload-all", steps({async(Mode::Resident, false), all(true)}),
       {false, -1, Mode::Normal, false}},
      {"NeverUnload survives an online unload-all", steps({async(Mode::NeverUnload, false), all(true), release}),
       {true, 1, Mode::NeverUnload, false}},
      {"a Resident request leaves NeverUnload", steps({async(Mode::NeverUnload, false), async(Mode::Resident, false)}),
       {true, 2, Mode::NeverUnload, false}},
      {"a battle preload with Resident flags and raises a Normal bundle",
       steps({sync, async(Mode::Resident, true)}), {true, 2, Mode::Resident, true}},
      {"the battle reset lowers it to Normal, flag kept",
       steps({sync, async(Mode::Resident, true), [](ABManagerTest&) { ABManager::ResetBattleResourceUnloadState(); }}),
       {true, 2, Mode::Normal, true}},
      {"after the reset an unload-all closes it",
       steps({sync, async(Mode::Resident, true), [](ABManagerTest&) { ABManager::ResetBattleResourceUnloadState(); },
              all(false)}),
       {false, -1, Mode::Normal, false}},
      {"a Normal request leaves Resident", steps({async(Mode::Resident, false), async(Mode::Normal, true)}),
       {true, 2, Mode::Resident, false}},
      {"a battle request of a Resident bundle does not flag it",
       steps({async(Mode::Resident, false), [](ABManagerTest&) {
                // Called directly, this raises the count from 1 to 2 without another open. The
                // bundle was Resident before the battle request, so the flag stays false.
                ABManager::ConfigLoadedABReferenceCount("hero", Mode::Normal, true);
              }}),
       {true, 2, Mode::Resident, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.steps(*this);
    EXPECT_EQ(Open("hero"), c.hero.open);
    EXPECT_EQ(Count("hero"), c.hero.count);
    // The record is null once the bundle is closed, so mode and flag can be compared only inside
    // this check.
    if (auto* record = ABManager::GetLoadedAssetBundle("hero")) {
      EXPECT_EQ(record->UnloadMode, c.hero.mode);
      EXPECT_EQ(record->IsBattleResource, c.hero.battleFlag);
    }
    // Close it for the next case, whatever its mode.
    if (auto* record = ABManager::GetLoadedAssetBundle("hero")) record->UnloadMode = Mode::Normal;
    ABManager::UnloadAllLoadedBundles(true, true);
    // Stops the whole test, since a leftover record would shift the counts of the following cases.
    ASSERT_TRUE(ABManager::LoadedBundles().empty());
  }
}

// Two loads bring both scene and ui to 2. Each unload of scene takes one use from both, so the
// second closes the pair.
TEST_F(ABManagerTest, AnAssetLoadCountsOneUseOnTheBundleAndEachDependency) {
  auto asset = ABManager::LoadAsset("scene", Entry("scene", "s.txt"));
  ASSERT_TRUE(asset);
  EXPECT_EQ(ABManager::LoadAsset("scene", Entry("scene", "s.txt")), asset) << "served from the cache";
  EXPECT_EQ(Count("scene"), 2);
  EXPECT_EQ(Count("ui"), 2);
  ABManager::UnloadBundle("scene", true);
  EXPECT_EQ(Count("ui"), 1);
  ABManager::UnloadBundle("scene", true);
  EXPECT_FALSE(Open("scene"));
  EXPECT_FALSE(Open("ui"));
  // The test's shared pointer keeps the object alive but not usable: after the close it is
  // non-null and marked destroyed, so a null check alone does not tell.
  EXPECT_TRUE(asset->IsDestroyed());
  EXPECT_TRUE(ABManager::LoadedObjects().empty()) << "closing drops the cached assets";
  ABManager::UnloadBundle("scene", true);  // no record: nothing happens
}

TEST_F(ABManagerTest, TwoRequestsForOneAssetInOneFrameMakeOneEngineLoad) {
  std::vector<std::string> order;
  std::vector<ABManager::AssetPtr> assets;
  auto record = [&](std::string who) {
    // Copies the name, which is a parameter of the outer lambda and gone by the time the callback
    // runs; the two vectors outlive the frames below.
    return [&, who](const ABManager::AssetPtr& asset) {
      order.push_back(who);
      assets.push_back(asset);
    };
  };
  // The null callback shows that a failing request copes with having nobody to tell. It leaves no
  // use behind either, as the count of 2 below comes from the two mapped requests.
  loader->DoLoadAssetAsyncJob("hero/a.txt", nullptr);  // unmapped: reported, fails at once
  Map("hero", {"a.txt"});
  loader->DoLoadAssetAsyncJob("hero/a.txt", record("first"));
  loader->DoLoadAssetAsyncJob("hero/a.txt", record("second"));
  Frames(3);
  ASSERT_THAT(order, ElementsAre("first", "second"));
  ASSERT_TRUE(assets[0]);
  EXPECT_EQ(assets[0], assets[1]) << "one engine load serves both";
  EXPECT_EQ(AssetAs<TextAsset>(assets[0])->Text(), "a.txt");
  // Sharing one engine load does not share the use: each request counts its own, so each needs its
  // own release.
  EXPECT_EQ(Count("hero"), 2);
  // A third request is answered at once from the cache, with one more use.
  loader->DoLoadAssetAsyncJob("hero/a.txt", record("third"));
  EXPECT_THAT(order, ElementsAre("first", "second", "third"));
  EXPECT_EQ(Count("hero"), 3);
}

TEST_F(ABManagerTest, AnUnloadAllWhileABundleOpensKeepsItsRecordAndFailsTheRequest) {
  Map("hero", {"a.txt"});
  std::vector<ABManager::AssetPtr> got;
  loader->DoLoadAssetAsyncJob("hero/a.txt", [&](const ABManager::AssetPtr& asset) { got.push_back(asset); });
  // No frame has run yet, so the record exists with count 1 while its open is pending. Dropping it
  // here would leave the finishing open without a record.
  ABManager::UnloadAllLoadedBundles(true, false);
  EXPECT_EQ(Count("hero"), 1);
  EXPECT_FALSE(Open("hero"));
  Frames(3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0]);
  EXPECT_TRUE(Open("hero")) << "the open itself completes";
  EXPECT_EQ(Count("hero"), 1);
}

TEST_F(ABManagerTest, WaitersOfALoadUnderWayAreToldWhenAnUnloadAllDropsThem) {
  Map("hero", {"a.txt"});
  // With the bundle already open, the requests below are caught while loading the asset, not while
  // opening the bundle as in the previous test.
  OpenAsync("hero", Mode::Normal, false);
  std::vector<std::string> calls;
  loader->DoLoadAssetAsyncJob("hero/a.txt", [&](const ABManager::AssetPtr& a) { calls.push_back(a ? "first:asset" : "first:none"); });
  loader->DoLoadAssetAsyncJob("hero/a.txt", [&](const ABManager::AssetPtr& a) { calls.push_back(a ? "waiter:asset" : "waiter:none"); });
  ABManager::UnloadAllLoadedBundles(true, false);
  // The waiter hears of the failure inside the unload-all call. The first request, which drives
  // the load, hears only when the frames run, so the callbacks come in reverse order of the
  // requests.
  EXPECT_THAT(calls, ElementsAre("waiter:none"));
  Frames(2);
  EXPECT_THAT(calls, ElementsAre("waiter:none", "first:none"));
  // The abandoned load must not put its result in the cache when it ends, or the new request would
  // be served an asset of the closed bundle.
  EXPECT_TRUE(ABManager::LoadedObjects().empty());
  // A new request after it loads afresh.
  loader->DoLoadAssetAsyncJob("hero/a.txt", [&](const ABManager::AssetPtr& a) { calls.push_back(a ? "new:asset" : "new:none"); });
  Frames(3);
  EXPECT_THAT(calls, ElementsAre("waiter:none", "first:none", "new:asset"));
}

TEST_F(ABManagerTest, AnUnloadWithObjectsForgetsAssetsAskedForWithoutTheirExtension) {
  // The shipped entry is a.txt but the request says hero/a, so the cached asset must be found and
  // dropped under a name without the extension.
  Map("hero", {"a"});
  ABManager::AssetPtr first, second;
  loader->DoLoadAssetAsyncJob("hero/a", [&](const ABManager::AssetPtr& a) { first = a; });
  Frames(3);
  ASSERT_TRUE(first);
  ASSERT_TRUE(Open("hero"));
  ABManager::UnloadBundle("hero", true);
  EXPECT_FALSE(Open("hero"));
  EXPECT_TRUE(ABManager::LoadedObjects().empty()) << "nothing of the closed bundle stays cached";
  loader->DoLoadAssetAsyncJob("hero/a", [&](const ABManager::AssetPtr& a) { second = a; });
  Frames(3);
  ASSERT_TRUE(second);
  // Holding first keeps its memory in use, so a fresh asset cannot land on the same address and
  // the comparison is meaningful.
  EXPECT_NE(second, first) << "loaded afresh from the reopened bundle";
  EXPECT_TRUE(Open("hero"));
}

TEST_F(ABManagerTest, ABundleThatCannotBeOpenedLeavesNoRecordAndFailsItsRequests) {
  // Maps a path to a bundle that was never written, so the request passes the mapping and fails at
  // the open.
  AssetLoader::BundleAssetMapper["Assets/ABOriginalResources/gone/x.txt"] = "gone";
  engine::LogCapture log;
  EXPECT_FALSE(ABManager::LoadBundle("gone"));
  EXPECT_EQ(ABManager::LoadAsset("gone", "x"), nullptr);
  int calls = 0;
  // Starts non-null so that a delivered null differs from a callback that never ran.
  ABManager::AssetPtr got = std::make_shared<TextAsset>("sentinel", "");
  loader->DoLoadAssetAsyncJob("gone/x.txt", [&](const ABManager::AssetPtr& a) { ++calls, got = a; });
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got);
  EXPECT_EQ(ABManager::GetLoadedAssetBundle("gone"), nullptr);
  EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ABManagerTest, ADownloadedBundleIsPreferredToTheShippedOne) {
  engine::testing::WriteBundle(DownloadedFolder() / "hero", {{Entry("hero", "a.txt"), "downloaded"}});
  ABManager::ConfigAssetBundlePath();
  // The downloaded folder uses "android" and the shipped one "Android"; on a case-sensitive file
  // system the two spellings cannot be swapped.
  EXPECT_EQ(ABManager::PersistentPath(), (folder / "persistent/AssetBundles/android/AssetBundles").string());
  EXPECT_EQ(ABManager::StreamingPath(), (folder / "streaming/AssetBundles/Android/AssetBundles").string());
  auto asset = AssetAs<TextAsset>(ABManager::LoadAsset("hero", Entry("hero", "a.txt")));
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Text(), "downloaded");
  // No downloaded copy of ui exists, so the shipped one is used; its text is its own file name.
  EXPECT_EQ(AssetAs<TextAsset>(ABManager::LoadAsset("ui", Entry("ui", "icon.txt")))->Text(), "icon.txt");
  engine::LogCapture log;
  EXPECT_FALSE(ABManager::LoadBundle("../ui"));
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ABManagerTest, AssetsOfAnOpenBundleAreLoadedWithoutCountingTheOpenTwice) {
  Map("scene", {"s.txt"});
  loader->StartRoutine(ABManager::LoadBundleAsync("scene", Mode::Normal, false));
  Frames(2);
  ASSERT_TRUE(ABManager::GetLoadedAssetBundle("scene")->IsAllDependenciesLoaded);
  ABManager::AssetPtr got;
  loader->DoLoadAssetAsyncJob("scene/s.txt", [&](const ABManager::AssetPtr& a) { got = a; });
  Frames(2);
  ASSERT_TRUE(got);
  // One use from the open and one from the asset load. Counting the open again would give 3, here
  // and on ui.
  EXPECT_EQ(Count("scene"), 2);
  EXPECT_EQ(Count("ui"), 2);
}

}  // namespace
}  // namespace zarn::test
