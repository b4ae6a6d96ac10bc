// The one-time add-on archive and the Android expansion file: the add-on
// mark is set only after a checked archive was unpacked whole, and every
// failure is reported with the mark unset; the expansion file goes to the
// workspace's platform folder.
#include "ManagerFixture.h"

#include "update/AddonManager.h"
#include "update/OBBManager.h"

#include "config/ClientBuildingConfigs.h"
#include "platform/device/DeviceInfo.h"
#include "shell/ABUtility.h"
#include "shell/DiskManager.h"

namespace zarn::update::testing {
namespace {

using ZarnDaemon::AddonManager;

class AddonManagerTest : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    StartEngine();
    auto& addon = AddonManager::GetInstance();
    addon.SetDownloadSettings(Settings().download);
    addon.SetArchiveUrl(PatchUrl() + "addon/addon.jpg");
    // The lambda holds this fixture by pointer, while the manager is one shared instance that
    // outlives each test. TearDown must therefore take the callback back before the fixture and
    // its reports go away.
    addon.SetReport([this](bool ok, const std::string& why) { reports.emplace_back(ok, why); });
  }
  void TearDown() override {
    AddonManager::GetInstance().SetReport(nullptr);
    ManagerTest::TearDown();
  }
  [[nodiscard]] bool Flagged() const {
    // Reads the mark from disk instead of asking the manager. A missing mark and a stored value
    // other than JSON true both count as unset.
    const auto flag = ::DiskManager::ReadTempDataFromDisk(AddonManager::Addon_Flag);
    return flag && *flag == Json(true);
  }
  bool Reported() {
    // Runs frames until a report is there. An old report would satisfy it at once, so reports has
    // to be cleared before a second check.
    return FramesUntil([this] { return !reports.empty(); });
  }

  std::vector<std::pair<bool, std::string>> reports;
};

TEST_F(AddonManagerTest, AListedArchiveIsUnpackedThenMarkedAndDeleted) {
  Serve("addon", "addon.jpg", {{"AddonAssets/a.txt", "a"}});
  manager_->SetFileDigests(digests_);
  AddonManager::GetInstance().CheckAddonInfo();
  ASSERT_TRUE(Reported());
  EXPECT_TRUE(reports[0].first) << reports[0].second;
  EXPECT_EQ(ReadText(Persistent() / "AddonAssets/a.txt"), "a");
  EXPECT_TRUE(Flagged());
  EXPECT_FALSE(fs::exists(AddonManager::AddonFile_Path()));
  // Marked: the next check does nothing.
  peer_->Reset();
  reports.clear();
  AddonManager::GetInstance().CheckAddonInfo();
  // There is no event to wait for when nothing should happen, so a few frames give a wrongly
  // started check its chance to report or to ask the peer.
  Frames(5);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(peer_->Log().empty());
}

// Runs one check per case on the same manager and workspace. The loop puts back what an earlier
// case changed, then arrange spoils one thing.
TEST_F(AddonManagerTest, EveryFailureIsReportedAndLeavesTheMarkUnset) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Only false is tested, by an empty request log; true makes no claim about the log.
    bool asksThePeer = true;
  };
  const std::vector<Case> cases{
      {"a download that fails", [] {}},
      {"an archive that does not match its digest",
       [this] {
         Serve("addon", "addon.jpg", {{"AddonAssets/a.txt", "a"}});
         // The archive itself stays good and only its listed size becomes 1, so the mismatch with
         // the digest is what must stop it.
         digests_["addon"]["addon.jpg"]["size"] = 1;
       }},
      {"a listed archive that is no zip archive",
       [this] {
         fs::create_directories(Served("addon", "addon.jpg").parent_path());
         WriteText(Served("addon", "addon.jpg"), "not a zip archive");
         List("addon", "addon.jpg");
       }},
      {"an unlisted archive left from before", [] { WriteText(AddonManager::AddonFile_Path(), "left over"); }, false},
      {"a plain-HTTP address",
       [this] {
         Serve("addon", "addon.jpg", {{"AddonAssets/a.txt", "a"}});
         // The archive is served and listed as in the good case, which leaves the address as the
         // only reason to fail.
         AddonManager::GetInstance().SetArchiveUrl("http://127.0.0.1:" + std::to_string(peer_->Port()) + "/" + prefix_ + "/addon/addon.jpg");
       },
       false},
      {"no address", [] { AddonManager::GetInstance().SetArchiveUrl({}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reports.clear();
    digests_ = Json::object();
    fs::remove_all(served_->Path() / prefix_);
    // Comes before arrange because two cases replace the address, while the digests are handed
    // over after arrange because it may change them.
    AddonManager::GetInstance().SetArchiveUrl(PatchUrl() + "addon/addon.jpg");
    peer_->Reset();
    c.arrange();
    manager_->SetFileDigests(digests_);
    AddonManager::GetInstance().CheckAddonInfo();
    // Ends the test when no report came, since reports[0] below would then read past the end.
    ASSERT_TRUE(Reported());
    EXPECT_FALSE(reports[0].first);
    // Later cases rely on this too: with the mark set, the next check would do nothing and never
    // report.
    EXPECT_FALSE(Flagged());
    EXPECT_FALSE(fs::exists(Persistent() / "AddonAssets/a.txt"));
    EXPECT_FALSE(fs::exists(AddonManager::AddonFile_Path())) << "deleted, so that the next check fetches it again";
    if (!c.asksThePeer) {
      EXPECT_TRUE(peer_->Log().empty()) << "a refused or missing address is never asked";
    }
  }
}

class ExpansionFileTest : public ManagerTest {};

TEST_F(ExpansionFileTest, TheFileIsExtractedIntoTheWorkspacePlatformFolder) {
  StartEngine();
  auto& obb = ZarnAux::OBBManager::Instance();
  EXPECT_EQ(ZarnAux::OBBManager::OBBFileName(),
            "main." + ClientBuildingConfigs::BuildVersion + "." + zarn::device::DeviceInfo::Facts().applicationIdentifier + ".obb");
  int done = 0;
  // The folder is named here but created only further down, so the first extraction finds no file.
  obb.OBBDIRECTORY_PATH = (folder_ / "obb").string();
  obb.ExtractOBBFiles([&] { ++done; });
  // No frame has run yet, so the callback was called inside ExtractOBBFiles itself. Callers must
  // be ready for that, as well as for the later call in the case below.
  EXPECT_EQ(done, 1) << "without the file: at once";

  fs::create_directories(folder_ / "obb");
  MakeArchive(folder_ / "obb" / ZarnAux::OBBManager::OBBFileName(), {{"AssetBundles/ui/a", "bundle"}});
  obb.ExtractOBBFiles([&] { ++done; });
  ASSERT_TRUE(FramesUntil([&] { return done == 2; }));
  EXPECT_EQ(ReadText(fs::path(AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory()) / "AssetBundles/ui/a"), "bundle");
  EXPECT_EQ(AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory(), Workspace().string());
  // The callback having run is not taken as proof that Extracting is already false; two more
  // frames pass before it is checked.
  Frames(2);
  EXPECT_FALSE(obb.Extracting());
  // The manager is shared by the whole test program and the path lies in this test's own folder,
  // so it must not stay set.
  obb.OBBDIRECTORY_PATH.clear();
}

}  // namespace
}  // namespace zarn::update::testing
