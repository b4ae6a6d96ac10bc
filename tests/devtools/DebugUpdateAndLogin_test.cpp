/*
 * Runs the debug update panel against a local HTTP peer that serves two one-file packages, then
 * checks the percent text and the input checks of the developer sign-in. The suite builds the
 * served folder and the peer once; each panel test gets its own panel, digest list and persistent
 * folder. Such a test shows a list of names, ticks rows, starts the download and steps frames
 * until the panel is idle, then compares the unpacked files, the row tips and the stored record of
 * downloaded packages.
 */
#include "DevToolsFixture.h"
#include "../update/UpdateTestSupport.h"

#include "devtools/DebugUpdatePanel.h"
#include "devtools/LoginUI.h"
#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/Files.h"
#include "platform/io/ZipWriter.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIToggle.h"
#include "shell/DiskManager.h"

#include <chrono>
#include <functional>
#include <thread>

namespace devtools_test {
namespace {

using zarn::io::Json;
using ZarnAux::DebugDownLoadItem;
using ZarnAux::DebugUpdatePanel;

// A package of one file, "Lua/<stem>.txt" holding the stem.
void MakePackage(const fs::path& zip, const std::string& stem) {
  auto writer = zarn::io::ZipWriter::Create(zip);
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->AddBytes("Lua/" + stem + ".txt", zarn::io::AsBytes(stem)).ok());
  ASSERT_TRUE(writer->Close().ok());
}

// Size and SHA-256 of the file as it is served, so the expected digests follow the packages and
// need no fixed values.
ZarnAux::FileDigest DigestOf(const fs::path& file) {
  auto bytes = zarn::io::Files::ReadBytes(file);
  return {static_cast<std::uint64_t>(bytes->size()), zarn::io::Sha256(*bytes)};
}

class DebugUpdateTest : public DevToolsFixture {
protected:
  static void SetUpTestSuite() {
    served_ = new zarn::io::testing::TempFolder;
    fs::create_directories(served_->Path() / "debug");
    MakePackage(served_->Path() / "debug" / "a.zip", "a");
    MakePackage(served_->Path() / "debug" / "b.zip", "b");
    peer_ = new zarn::update::testing::UpdatePeer(false, served_->Path().string());
    ASSERT_GT(peer_->Port(), 0);
  }
  static void TearDownTestSuite() {
    // The peer goes first, as it serves from the folder that the next line deletes.
    delete peer_;
    delete served_;
  }
  void SetUp() override {
    DevToolsFixture::SetUp();
    auto& object = SceneObject::Create("DebugUpdatePanel");
    for (const char* name : {"Grid", "BtnClear", "BtnDownLoad", "BtnEnterGame", "ClearPanel", "PercentPanel"})
      SceneObject::Create(name, &object);
    SceneObject::Create("Confirm", object.FindChild("ClearPanel"));
    // Hidden to start with, so that finding it active after a clear is due to the click.
    object.FindChild("ClearPanel")->SetActive(false);
    SceneObject::Create("Slider", object.FindChild("PercentPanel")).AddComponent<zarn::ui::UIProgressBar>();
    SceneObject::Create("LabelPercent", object.FindChild("PercentPanel")).AddComponent<zarn::ui::UILabel>();
    SceneObject::Create("LabelDesc", object.FindChild("PercentPanel")).AddComponent<zarn::ui::UILabel>();
    panel = object.AddComponent<DebugUpdatePanel>();
    ListBoth();
  }
  void ListBoth(bool tamperB = false) {
    ZarnAux::UpdateDigests digests;
    digests.Add(ZarnAux::DigestKind::Addon, "a.zip", DigestOf(served_->Path() / "debug" / "a.zip"));
    auto b = DigestOf(served_->Path() / "debug" / "b.zip");
    // Flips the first byte of the digest and leaves the size right, so the refusal has to come
    // from comparing the hash.
    if (tamperB) b.sha256[0] ^= 0xff;
    digests.Add(ZarnAux::DigestKind::Addon, "b.zip", b);
    ZarnAux::UpdatePolicy policy;
    policy.allowPlainHttp = true;  // the peer speaks plain HTTP on 127.0.0.1
    policy.allowUnlistedFiles = false;
    panel->SetFileDigests(std::move(digests), policy);
  }
  // The address is the peer's root, while the packages lie in its debug folder: the panel has to
  // add that part itself.
  void Show(const Json& names) { panel->OnShowCompleted({names, peer_->Url("")}); }
  std::vector<std::string> Tips() {
    std::vector<std::string> tips;
    for (auto* row : panel->Rows()) {
      // Rows of an earlier, longer list stay in Rows() but inactive, so they are left out here.
      if (row->Object().ActiveSelf()) tips.push_back(row->Tips()->Text());
    }
    return tips;
  }
  void Choose(const std::vector<bool>& chosen) {
    auto rows = panel->Rows();
    // The list of choices may be shorter than the list of rows but not longer; rows past its end
    // keep their setting.
    for (std::size_t i = 0; i < chosen.size(); ++i) rows[i]->Select()->SetValue(chosen[i]);
  }
  bool RunToTheEnd() {
    // Idle means state None and an empty main-thread queue, since queued work may still change the
    // panel. The short sleep gives the transfer real time while the engine's clock moves 0.02 s a
    // frame; after 20 real seconds the wait gives up and returns false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Frame(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (panel->CurrentState() != DebugUpdatePanel::State::None || ZarnDaemon::DoOnMainThread::PendingCount() > 0);
    Frames(1);
    return true;
  }
  // Empty when no record was written, which differs from the empty object that a clear leaves.
  std::optional<Json> Stored() { return DiskManager::ReadTempDataFromDisk("DebugUpdateFilesKey"); }

  static inline zarn::io::testing::TempFolder* served_ = nullptr;
  static inline zarn::update::testing::UpdatePeer* peer_ = nullptr;
  DebugUpdatePanel* panel = nullptr;
};

TEST_F(DebugUpdateTest, ChosenPackagesAreDownloadedFromTheDebugFolderUnpackedAndRemembered) {
  Show(Json::array({"a.zip", "b.zip"}));
  ASSERT_EQ(panel->Rows().size(), 2u);
  EXPECT_EQ(panel->Rows()[0]->Object().Name(), "a.zip");
  EXPECT_EQ(panel->Rows()[1]->FoldName()->Text(), "b.zip");
  // 未下载 reads "not downloaded" and 已下载 "downloaded".
  EXPECT_EQ(Tips(), (std::vector<std::string>{"未下载", "未下载"}));

  Choose({true, true});
  panel->OnClickDownLoad();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(zarn::io::testing::ReadText(persistent / "Lua" / "a.txt"), "a");
  EXPECT_EQ(zarn::io::testing::ReadText(persistent / "Lua" / "b.txt"), "b");
  EXPECT_EQ(Tips(), (std::vector<std::string>{"已下载", "已下载"}));
  EXPECT_EQ(Stored(), Json({{"a.zip", 1}, {"b.zip", 1}}));
  EXPECT_FALSE(panel->Object().FindChild("PercentPanel")->ActiveSelf());

  // Chosen again while its zip is still there: the zip goes and the package
  // is forgotten before the download; once unpacked it is remembered again.
  ASSERT_TRUE(fs::exists(persistent / "DebugTempData" / "a.zip"));
  Choose({true, false});
  panel->OnClickDownLoad();
  // Read before a frame has run, so the forgetting is shown to happen within the click itself.
  EXPECT_EQ(Stored(), Json({{"b.zip", 1}}));
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Stored(), Json({{"b.zip", 1}, {"a.zip", 1}}));
}

TEST_F(DebugUpdateTest, AFailedOrUnlistedArchiveIsNeitherUnpackedNorRemembered) {
  ListBoth(/*tamperB=*/true);
  // The good package comes last, so its arrival shows that a refused and a missing one before it
  // do not stop the rest.
  Show(Json::array({"b.zip", "missing.zip", "a.zip"}));
  Choose({true, true, true});
  zarn::engine::LogCapture capture;
  panel->OnClickDownLoad();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_FALSE(fs::exists(persistent / "Lua" / "b.txt"));  // its digest does not match
  EXPECT_TRUE(capture.Contains(zarn::engine::LogLevel::Error, "b.zip refused"));
  EXPECT_TRUE(capture.Contains(zarn::engine::LogLevel::Error, "missing.zip not downloaded"));
  EXPECT_EQ(zarn::io::testing::ReadText(persistent / "Lua" / "a.txt"), "a");
  EXPECT_EQ(Stored(), Json({{"a.zip", 1}}));
  EXPECT_EQ(Tips(), (std::vector<std::string>{"未下载", "未下载", "已下载"}));
}

TEST_F(DebugUpdateTest, NothingChosenDoesNothingAndClearingForgetsEveryPackage) {
  Show(Json::array({"a.zip", "b.zip"}));
  panel->OnClickDownLoad();
  EXPECT_EQ(panel->CurrentState(), DebugUpdatePanel::State::None);
  EXPECT_FALSE(Stored());

  // Writing the record directly shows that the tips come from the disk when a list is shown, not
  // from a download in this run.
  ASSERT_TRUE(DiskManager::WriteTempDataToDisk("DebugUpdateFilesKey", Json({{"a.zip", 1}})));
  Show(Json::array({"a.zip", "b.zip"}));
  EXPECT_EQ(Tips(), (std::vector<std::string>{"已下载", "未下载"}));
  panel->OnClickClear();
  EXPECT_EQ(Tips(), (std::vector<std::string>{"未下载", "未下载"}));
  EXPECT_EQ(Stored(), Json::object());
  SceneObject* notice = panel->Object().FindChild("ClearPanel");
  EXPECT_TRUE(notice->ActiveSelf());
  panel->CloseClearPanel();
  EXPECT_FALSE(notice->ActiveSelf());

  // A shorter list hides the rows past its end.
  Show(Json::array({"b.zip"}));
  EXPECT_EQ(panel->Rows().size(), 2u);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"未下载"}));
}

TEST_F(DebugUpdateTest, ANameThatIsNotAPlainFileNameIsNeverFetched) {
  Show(Json::array({"../escape.zip"}));
  Choose({true});
  zarn::engine::LogCapture capture;
  panel->OnClickDownLoad();
  EXPECT_EQ(panel->CurrentState(), DebugUpdatePanel::State::None);
  EXPECT_TRUE(capture.Contains(zarn::engine::LogLevel::Error, "not a plain package name"));
  // Refused are the empty name, the two dot names, both kinds of slash and the colon of a drive
  // prefix.
  for (const char* name : {"", ".", "..", "a/b.zip", "a\\b.zip", "c:x.zip"}) EXPECT_FALSE(DebugUpdatePanel::IsPlainFileName(name)) << name;
  EXPECT_TRUE(DebugUpdatePanel::IsPlainFileName("a.zip"));
}

TEST(DebugUpdatePercent, ThePercentHasAtLeastTwoDigits) {
  // 0.05 is 5 percent, padded to 05; the padding adds nothing to the three digits of 100.
  EXPECT_EQ(DebugUpdatePanel::PercentText(0.05f), "05%");
  EXPECT_EQ(DebugUpdatePanel::PercentText(0), "00%");
  EXPECT_EQ(DebugUpdatePanel::PercentText(0.5f), "50%");
  EXPECT_EQ(DebugUpdatePanel::PercentText(1), "100%");
}

TEST_F(DevToolsFixture, TheDeveloperSignInSendsNothingForAnIdOrZoneThatIsNotADecimalInteger) {
  auto& object = SceneObject::Create("LoginUI");
  auto* uid = SceneObject::Create("UIDInputFeild", &object).AddComponent<zarn::ui::UIInput>();
  auto* zone = SceneObject::Create("ZONEInputFeild", &object).AddComponent<zarn::ui::UIInput>();
  auto* login = object.AddComponent<ZarnAux::LoginUI>();
  struct Case {
    const char* uid;
    const char* zone;
  };
  // Each case spoils one of the two fields: empty, a letter, a fraction, a leading space.
  // 99999999999 is all digits but above 2147483647, the largest 32-bit int, so the range counts
  // too.
  for (const Case c : {Case{"", "1"}, Case{"12a", "1"}, Case{"1001", ""}, Case{"1001", "1.5"}, Case{" 1", "1"},
                       Case{"99999999999", "1"}}) {
    uid->SetValue(c.uid);
    zone->SetValue(c.zone);
    // A new capture in each pass, so a message from an earlier case cannot satisfy the check.
    zarn::engine::LogCapture capture;
    EXPECT_FALSE(login->OnLoginBtn()) << c.uid << " / " << c.zone;
    EXPECT_TRUE(capture.Contains("must be decimal integers")) << c.uid << " / " << c.zone;
    EXPECT_TRUE(object.ActiveSelf());
  }
  // Well-formed, the sign-in goes to the connection (none here: refused, logged).
  uid->SetValue("1001");
  zone->SetValue("2");
  zarn::engine::LogCapture capture;
  EXPECT_FALSE(login->OnLoginBtn());
  EXPECT_TRUE(capture.Contains(zarn::engine::LogLevel::Error, "no game connection"));
}

}  // namespace
}  // namespace devtools_test
