// The checking notice's animation, the stop-service notice's button and the
// version-check panel's pages, pictures and store link.
#include "ManagerFixture.h"

#include "update/CheckUpdatePanel.h"
#include "update/StopServicesPanel.h"
#include "update/VersionCheckPanel.h"

#include "config/RegionTextLoader.h"
#include "platform/device/DeviceNetwork.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UILabel.h"
#include "ui/HostBindLua.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

// Each test here builds the panel by hand on a bare scene object, with the labels it checks as
// children. The scene objects need a running engine, so SetUp creates one before a test makes its
// first object.
class UpdateNoticesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The expected strings in the tests come from this text table; without it the titles and the
    // tip could not be compared.
    RegionTextLoader::Instance().LoadFile(std::string(ZARN_CONTENT_DIR) + "/Configs/kr.bbb");
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder_ / "persistent").string();
    engine_ = std::make_unique<engine::Engine>(config);
  }
  void TearDown() override {
    // The engine goes before the script host. The stop-service test leaves NeedDisposeLuaState set
    // on the shared instance, and resetting it keeps that flag from reaching the next test.
    engine_.reset();
    ZarnGameUI::HostBindLua::ResetInstance();
  }
  zarn::ui::UILabel* Label(engine::SceneObject& panel, const char* name) {
    return engine::SceneObject::Create(name, &panel).AddComponent<zarn::ui::UILabel>();
  }

  TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(UpdateNoticesTest, TheCheckingNoticeCyclesItsDotsEveryThreeTenthsOfASecond) {
  auto& object = engine::SceneObject::Create("CheckUpdatePanel");
  auto* notice = object.AddComponent<ZarnAux::CheckUpdatePanel>();
  notice->descriptionText = Label(object, "text");
  notice->Show(AssetBundleManagement::AssetUnloadMode::Normal, {});
  // 14 frames of 0.02 s end one frame short of 0.3 s, so the label must still be empty.
  for (int i = 0; i < 14; ++i) engine_->Frame(0.02);  // 0.28 s
  EXPECT_EQ(notice->descriptionText->Text(), "") << "the first text shows after 0.3 s";
  // Starts with the empty text already on screen, so the list records changes from a known state.
  std::vector<std::string> shown{""};
  // The run ends at 0.28 + 3.00 = 3.28 s. Texts change at 0.3, 0.6 and so on up to 3.0 s, which
  // makes ten texts plus the leading empty one; the change due at 3.3 s stays outside the window.
  for (int i = 0; i < 150; ++i) {  // 3 s more
    engine_->Frame(0.02);
    const auto& text = notice->descriptionText->Text();
    // Only changes are kept, so the list checks order and count, not the exact frame of each
    // change.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  const std::string tip = "Checking for updates";
  // One cycle has four texts, the bare tip and then two, four and six dots, and takes 1.2 s before
  // the bare tip returns.
  EXPECT_THAT(shown, ::testing::ElementsAre("", tip, tip + "..", tip + "....", tip + "......", tip, tip + "..", tip + "....",
                                            tip + "......", tip, tip + ".."));
}

TEST_F(UpdateNoticesTest, TheStopServiceNoticeShowsTheServersTextAndItsButtonReloadsTheScriptsAndHides) {
  auto& object = engine::SceneObject::Create("StopServicesPanel");
  auto* notice = object.AddComponent<ZarnAux::StopServicesPanel>();
  notice->_title = Label(object, "title");
  notice->_desc = Label(object, "desc");
  notice->_buttonDesc = Label(object, "button");
  // The only parameter is the server's text, which goes to _desc; the title and the button caption
  // come from the region texts.
  notice->Show(AssetBundleManagement::AssetUnloadMode::Normal, {std::string("Back at noon")});
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_EQ(notice->_title->Text(), "The servers are under maintenance");
  EXPECT_EQ(notice->_desc->Text(), "Back at noon");
  EXPECT_EQ(notice->_buttonDesc->Text(), "OK");
  notice->OnMessage("OnButtonClicked");
  // The click only has to raise the request flag; the test does not run the reload itself.
  EXPECT_TRUE(ZarnGameUI::HostBindLua::GetInstance().NeedDisposeLuaState);
  EXPECT_FALSE(object.ActiveSelf());
}

}  // namespace
}  // namespace zarn::update::testing

namespace zarn::update::testing {
namespace {

// The version-check panel from its shipped template.
class VersionCheckPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegionTextLoader::Instance().LoadFile(std::string(ZARN_CONTENT_DIR) + "/Configs/kr.bbb");
    // The opened addresses and the reachability are static state shared by the whole process, so
    // they are cleared both before and after each test.
    zarn::device::DeviceNetwork::Reset();
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder_ / "persistent").string();
    // Open() loads the template through Resources, which needs this folder.
    config.resourcesFolder = std::string(ZARN_CONTENT_DIR) + "/Resources";
    engine_ = std::make_unique<engine::Engine>(config);
  }
  void TearDown() override {
    engine_.reset();
    zarn::device::DeviceNetwork::Reset();
  }
  // Instantiates the template and shows it with three positional parameters: the text, the picture
  // addresses joined by "|", and the store address. The object is kept in object_, which Shown()
  // and MarkedPage() search, so call Open() before either.
  ZarnAux::VersionCheckPanel& Open(const std::string& pictures) {
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(
        engine::Resources::Load("ZarnTemplates/UI/Windows/Update/VersionCheckPanel"));
    EXPECT_TRUE(asset && asset->Value());
    object_ = engine::SceneManager::Instantiate(asset->Value());
    auto* panel = object_->GetComponent<ZarnAux::VersionCheckPanel>();
    EXPECT_TRUE(panel);
    panel->Show(AssetBundleManagement::AssetUnloadMode::Normal,
                {std::string("New heroes"), pictures, std::string("https://store.example/zarn")});
    return *panel;
  }
  // Reads the object's own active flag, so a child of a hidden parent can still count as shown.
  [[nodiscard]] bool Shown(const char* path) const { return object_->FindChild(path)->ActiveSelf(); }
  // The page whose dot is marked, from 1; 0 when none is.
  [[nodiscard]] int MarkedPage() const {
    int marked = 0;
    // Dots are named from 0 while pages count from 1, so the dot named "2" marks page 3.
    for (auto* dot : object_->FindChild("Dots")->Children())
      if (dot->FindChild("Sprite")->ActiveSelf()) marked = std::stoi(dot->Name()) + 1;
    return marked;
  }

  TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::SceneObject* object_ = nullptr;
};

TEST_F(VersionCheckPanelTest, WithoutPicturesThereIsOneDotAndOnlyTheTextPage) {
  // An empty picture string must give an empty list, not a list holding one empty address. The
  // text page still counts as a page, hence the single dot.
  auto& panel = Open("");
  EXPECT_TRUE(panel.PictureUrls().empty());
  EXPECT_EQ(object_->FindChild("Dots")->Children().size(), 1u);
  EXPECT_FALSE(Shown("RightButton"));
  EXPECT_FALSE(Shown("LeftButton"));
  EXPECT_TRUE(Shown("TextPage"));
  EXPECT_FALSE(Shown("Picture"));
  EXPECT_EQ(object_->FindChild("TextPage/Desc")->GetComponent<zarn::ui::UILabel>()->Text(), "New heroes");
  EXPECT_EQ(object_->FindChild("Title")->GetComponent<zarn::ui::UILabel>()->Text(), "New version");
  EXPECT_EQ(MarkedPage(), 1);
}

TEST_F(VersionCheckPanelTest, ThreePicturesRunPagesOneToFourAndTheArrowsHideAtTheEnds) {
  auto& panel = Open("https://127.0.0.1:9/a.png|https://127.0.0.1:9/b.png|https://127.0.0.1:9/c.png");
  EXPECT_THAT(panel.PictureUrls(),
              ::testing::ElementsAre("https://127.0.0.1:9/a.png", "https://127.0.0.1:9/b.png", "https://127.0.0.1:9/c.png"));
  // The text page comes before the pictures, so three pictures make four pages.
  EXPECT_EQ(object_->FindChild("Dots")->Children().size(), 4u);
  EXPECT_TRUE(Shown("RightButton"));
  // The fourth step presses right on page 4 and the last presses left on page 1; both must leave
  // the page where it is instead of wrapping round.
  const std::vector<std::tuple<bool, int, bool, bool>> steps{
      // next?, page, left shown, right shown
      {true, 2, true, true}, {true, 3, true, true}, {true, 4, true, false}, {true, 4, true, false},
      {false, 3, true, true}, {false, 2, true, true}, {false, 1, false, true}, {false, 1, false, true}};
  for (const auto& [next, page, left, right] : steps) {
    next ? panel.OnMessage("OnRightClicked") : panel.OnMessage("OnLeftClicked");
    EXPECT_EQ(panel.SelectedPage(), page);
    EXPECT_EQ(MarkedPage(), page);
    EXPECT_EQ(Shown("LeftButton"), left) << page;
    EXPECT_EQ(Shown("RightButton"), right) << page;
    EXPECT_EQ(Shown("TextPage"), page == 1);
  }
}

TEST_F(VersionCheckPanelTest, ALatePictureIsKeptForItsOwnPageWithoutReplacingTheShownOne) {
  auto& panel = Open("https://127.0.0.1:9/a.png|https://127.0.0.1:9/b.png");
  // Both textures have the same pixels, so the checks below compare addresses to tell them apart.
  engine::Texture2D first("a", 1, 1, {0, 0, 0, 255});
  engine::Texture2D second("b", 1, 1, {0, 0, 0, 255});
  panel.NextPage();  // page 2: still loading
  EXPECT_EQ(panel.ShownPicture(), nullptr);
  EXPECT_TRUE(Shown("Loading"));
  panel.NextPage();  // page 3
  // Arrivals are keyed by page number, not picture index: the first picture belongs to page 2
  // because page 1 is the text.
  panel.OnPictureArrived(2, &first);  // page 2's picture arrives late
  EXPECT_EQ(panel.ShownPicture(), nullptr) << "not shown on page 3";
  panel.OnPictureArrived(3, &second);
  EXPECT_EQ(panel.ShownPicture(), &second);
  EXPECT_FALSE(Shown("Loading"));
  panel.PreviousPage();
  EXPECT_EQ(panel.ShownPicture(), &first) << "kept for its own page";
}

TEST_F(VersionCheckPanelTest, OnCarrierDataTheUpdateAsksFirstAndOkOpensTheStore) {
  auto& panel = Open("");
  panel.OnMessage("OnUpdateClicked");
  EXPECT_THAT(zarn::device::DeviceNetwork::OpenedURLs(), ::testing::ElementsAre("https://store.example/zarn"));
  // Clears the address recorded by the direct update above; otherwise the check that nothing was
  // opened could not hold. The reachability is set after it so that the reset cannot undo it.
  zarn::device::DeviceNetwork::Reset();
  zarn::device::DeviceNetwork::SetInternetReachability(zarn::device::NetworkReachability::ReachableViaCarrierDataNetwork);
  panel.OnMessage("OnUpdateClicked");
  EXPECT_TRUE(Shown("Network"));
  EXPECT_TRUE(zarn::device::DeviceNetwork::OpenedURLs().empty());
  panel.OnMessage("OnNetworkOKClicked");
  EXPECT_FALSE(Shown("Network"));
  EXPECT_THAT(zarn::device::DeviceNetwork::OpenedURLs(), ::testing::ElementsAre("https://store.example/zarn"));
}

}  // namespace
}  // namespace zarn::update::testing
