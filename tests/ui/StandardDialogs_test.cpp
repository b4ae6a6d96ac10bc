// The standard dialogs and panels: the confirm dialog's positional
// parameters (on the shipped built-in template), the scene-loading panel on a
// sign-out and on an ordinary scene change, its background, logo, tip and
// close, the sample shop grid and the stop-service notice.
#include "PanelManagerFixture.h"

#include "platform/engine/Vector3.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "ui/ConfirmCancelPanel.h"
#include "ui/LoadingScenePanel.h"
#include "ui/ShopPanel.h"

#include <set>

namespace panel_test {
namespace {

using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Vector3;
using ZarnGameUI::LoadingScenePanel;
using ZarnGameUI::PanelAction;
using ZarnGameUI::PanelName;
using ZarnGameUI::PanelParams;

using StandardDialogsTest = PanelManagerFixture;
using ZarnGameUI::TemplatePanel;

// ---- the confirm dialog

TEST_F(StandardDialogsTest, TheConfirmDialogsParameterTable) {
  // Both actions append here, so one vector shows which action ran, how often and in what order.
  // It is emptied at the start of each case.
  std::vector<std::string> ran;
  bool activeWhenRun = true;
  ConfirmCancelPanel* dialog = nullptr;
  // The lambda captures the dialog pointer by reference and reads it only when the button is
  // pressed. The pointer is null until the loop fetches the component, so this action must not run
  // before then.
  const PanelAction confirm([&] {
    ran.emplace_back("confirm");
    activeWhenRun = dialog->Object().ActiveSelf();
  });
  const PanelAction cancel([&] { ran.emplace_back("cancel"); });
  struct Case {
    const char* name;
    PanelParams params;
    // Captions are compared even for a hidden button: with a single button, the cancel label is
    // still expected to read "Cancel".
    std::string message, confirmCaption, cancelCaption;
    bool twoButtons;
    // The confirm button's local x: 200 when the cancel button is shown beside it, 0 when it
    // stands alone.
    float confirmX;
    bool pressConfirm;
    std::vector<std::string> ran;
    std::string shown;
  };
  // Parameters go by position: message, confirm action, cancel action, confirm caption, cancel
  // caption, single-button flag, text key. A std::monostate or an empty string fills a slot so
  // that later ones keep their place. In the last case slot 5 is true, so the cancel button is
  // hidden and confirm moves to x 0, and slot 6 puts "ui_lost" in front of the message in the
  // record.
  const Case cases[] = {
      {"a message alone: OK and cancel, both only close", {std::string("Hello")}, "Hello", "OK", "Cancel", true, 200, true, {},
       "dialog \"Hello\" [OK] [Cancel]"},
      {"the confirm action runs after the dialog closed", {std::string("Go?"), confirm, cancel}, "Go?", "OK", "Cancel", true,
       200, true, {"confirm"}, "dialog \"Go?\" [OK] [Cancel]"},
      {"the cancel action on cancel", {std::string("Go?"), confirm, cancel}, "Go?", "OK", "Cancel", true, 200, false,
       {"cancel"}, "dialog \"Go?\" [OK] [Cancel]"},
      {"captions replace the defaults", {std::string("Go?"), confirm, cancel, std::string("Yes"), std::string("No")}, "Go?",
       "Yes", "No", true, 200, false, {"cancel"}, "dialog \"Go?\" [Yes] [No]"},
      {"a single button sits in the middle; empty captions keep the defaults",
       {std::string("Lost"), confirm, std::monostate{}, std::string(), std::string(), true}, "Lost", "OK", "Cancel", false, 0,
       true, {"confirm"}, "dialog \"Lost\" [OK]"},
      {"a message that is not a text is cleared", {std::int64_t{5}}, "", "OK", "Cancel", true, 200, true, {},
       "dialog \"\" [OK] [Cancel]"},
      {"actions of another kind are dropped", {std::string("Hi"), std::string("no action"), true}, "Hi", "OK", "Cancel", true,
       200, false, {}, "dialog \"Hi\" [OK] [Cancel]"},
      {"captions and the flag of the wrong kind keep the defaults",
       {std::string("Hi"), confirm, cancel, std::int64_t{1}, true, std::string("yes")}, "Hi", "OK", "Cancel", true, 200, true,
       {"confirm"}, "dialog \"Hi\" [OK] [Cancel]"},
      {"the text key names the shown dialog",
       {std::string("Lost"), confirm, std::monostate{}, std::string("Retry"), std::string(), true, std::string("ui_lost")},
       "Lost", "Retry", "Cancel", false, 0, true, {"confirm"}, "dialog \"ui_lost\": \"Lost\" [Retry]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ran.clear();
    // Only the confirm action writes this flag, so it is reset for each case. Where confirm does
    // not run, the later check on it holds trivially.
    activeWhenRun = false;
    // Each show starts from the defaults, whatever the show before set.
    UIManager::ShowConfirCancelPanel({std::string("before"), confirm, cancel, std::string("A"), std::string("B"), true});
    // The dialog is still open from the show above, with captions A and B and one button. A value
    // that this show failed to reset would therefore turn up in the checks below.
    UIManager::ShowConfirCancelPanel(c.params);
    SceneObject* object = UIManager::Registered("ConfirmCancelPanel");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Parent(), destroyable);
    dialog = object->GetComponent<ConfirmCancelPanel>();
    // The labels are dereferenced right after this, so a missing one has to end the test here
    // instead of crashing it.
    ASSERT_TRUE(dialog && dialog->PanelInfo && dialog->ConfirmLabel && dialog->CancelLabel);
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(dialog->PanelInfo->Text(), c.message);
    EXPECT_EQ(dialog->ConfirmLabel->Text(), c.confirmCaption);
    EXPECT_EQ(dialog->CancelLabel->Text(), c.cancelCaption);
    EXPECT_EQ(dialog->CancelBtn->ActiveSelf(), c.twoButtons);
    EXPECT_EQ(dialog->ConfirmBtn->GetTransform().LocalPosition(), Vector3(c.confirmX, -120, 0)) << "y and z kept";
    ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
    EXPECT_EQ(zarn::ui::DialogRecorder::Describe(*zarn::ui::DialogRecorder::Open()), c.shown);
    // Pressed through the template's buttons.
    ASSERT_TRUE(Tap(c.pressConfirm ? *dialog->ConfirmBtn : *dialog->CancelBtn));
    EXPECT_FALSE(object->ActiveSelf());
    // Comparing the whole vector also catches an action that ran twice, or the other button's
    // action running along with it.
    EXPECT_EQ(ran, c.ran);
    EXPECT_FALSE(activeWhenRun);
    EXPECT_FALSE(zarn::ui::DialogRecorder::Open());
  }
  // Nine cases with two shows each make eighteen shows, and still only one object under the
  // container.
  EXPECT_EQ(Copies(destroyable, "ConfirmCancelPanel"), 1) << "made once and reused";
  EXPECT_TRUE(services->calls.empty()) << "the buttons do not resume the game";
  UIManager::ShowConfirCancelPanel({std::string("Bye")});
  // Closing through the manager differs from a button press: it resumes the audio. The exact
  // comparison below depends on the call list still being empty after the loop.
  UIManager::CloseConfirmCancelPanel();
  EXPECT_FALSE(UIManager::Registered("ConfirmCancelPanel")->ActiveSelf());
  EXPECT_EQ(services->calls, std::vector<std::string>{"resume audio"});
}

TEST_F(StandardDialogsTest, AConfirmDialogAskedForAsATemplatePanelComesFromTheBuiltInTemplates) {
  bool shown = false;
  UIManager::ShowUIPanel(PanelName::ConfirmCancelPanel, [&] { shown = true; }, AssetUnloadMode::Normal, {std::string("Hi")});
  // The panel is requested with a callback, so frames have to pass before the flag and the look-up
  // are checked.
  Settle();
  ASSERT_TRUE(shown);
  auto* dialog = dynamic_cast<ConfirmCancelPanel*>(UIManager::GetUI(PanelName::ConfirmCancelPanel));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->PanelInfo->Text(), "Hi");
  EXPECT_EQ(Cache(), "ConfirmCancelPanel");
}

// ---- the scene-loading panel

class LoadingPanelTest : public PanelManagerFixture {
protected:
  // The base set-up goes first, so the hooks assigned here are the ones in force. They only
  // record: the frame-rate switches go into the same call list as the menu calls, which lets a
  // test check their order.
  void SetUp() override {
    PanelManagerFixture::SetUp();
    AssetBundleManagement::AssetLoader::UnloadMaterialPresets = [this] { onlineUpdate = true; };
    ZarnDaemon::SceneFlowSeams::Daemon.Enable60FPSMode = [this] { services->calls.emplace_back("60 fps"); };
    ZarnDaemon::SceneFlowSeams::Daemon.Disable60FPSMode = [this] { services->calls.emplace_back("30 fps"); };
  }
  // The unload hook captures this fixture and would dangle once the test object is gone. The
  // sign-out flag outlives a test too, so it is put back in case a test ended early.
  void TearDown() override {
    AssetBundleManagement::AssetLoader::UnloadMaterialPresets = nullptr;
    LoadingScenePanel::IsLogOut() = false;
    PanelManagerFixture::TearDown();
  }
  void ShowLoadingPanel() {
    UIManager::ShowUIPanel(PanelName::LoadingScenePanel, nullptr, AssetUnloadMode::NeverUnload, {});
  }
  // Gives null when the panel is not there or is of another type, so tests assert on it before
  // they dereference it.
  LoadingScenePanel* Panel() { return dynamic_cast<LoadingScenePanel*>(UIManager::GetUI(PanelName::LoadingScenePanel)); }
  bool onlineUpdate = false;
};

TEST_F(LoadingPanelTest, OnASignOutEveryPanelGoesOnAnOrdinaryChangeResidentOnesOnlyHide) {
  struct Case {
    bool logOut;
    std::string calls;
  };
  // Keep1 is the resident panel. On a sign-out it is closed and unloaded like P1, and the header's
  // MainScenePanel is unloaded too; on an ordinary change only P1 appears in the calls.
  const Case cases[] = {
      // The full-screen loading panel hides the header first.
      {true, "HideHeader | Close P1 | Unload P1 | Close Keep1 | Unload Keep1 | Unload MainScenePanel"},
      {false, "HideHeader | Close P1 | Unload P1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logOut ? "sign-out" : "ordinary change");
    onlineUpdate = false;
    services->city = true;
    Run("show P1; settle; keep Keep1; settle; header; settle");
    // Reading the calls also empties the list, so those made while setting up the panels do not
    // count in the comparison below.
    Calls();
    SceneObject& loader = SceneObject::Create("scene loader");
    loader.AddComponent<ZarnDaemon::AsyncLoadSceneManager>();
    // The flag has to be set before the show, because the panel acts on it during the change and
    // clears it again, as checked further down.
    LoadingScenePanel::IsLogOut() = c.logOut;
    ShowLoadingPanel();
    // Runs at most ten frames and stops as soon as P1 is gone, so the loader can be removed before
    // it moves on to the next scene.
    for (int i = 0; i < 10 && UIManager::Registered("P1"); ++i) Frame();
    // The scene loader has started the loading scene's 0.1 s wait; it goes
    // before the wait is over.
    SceneObject::Destroy(&loader);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_FALSE(UIManager::Registered("P1"));
    SceneObject* keep = UIManager::Registered("Keep1");
    EXPECT_EQ(keep != nullptr, !c.logOut);
    if (keep) {
      EXPECT_FALSE(keep->ActiveSelf());
    }
    // The header is looked up only after one more frame, when its removal on a sign-out has taken
    // effect.
    Frame();
    EXPECT_EQ(UIManager::MainHeader() != nullptr, !c.logOut);
    if (UIManager::MainHeader()) {
      EXPECT_FALSE(UIManager::MainHeader()->ActiveSelf());
    }
    EXPECT_EQ(onlineUpdate, c.logOut) << "the bundles are unloaded as for an online update on a sign-out only";
    EXPECT_FALSE(LoadingScenePanel::IsLogOut());
    // The loading panel itself stays, shown.
    ASSERT_TRUE(Panel());
    EXPECT_TRUE(Panel()->Object().ActiveSelf());
    EXPECT_TRUE(Panel()->IsShown());
    EXPECT_EQ(Panel()->Object().Parent(), resident);
    EXPECT_TRUE(UIManager::IsInLoadingPanel);
    // No frame runs between the post and the checks, so the panel has to close within the post
    // itself.
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLOSE_LOADING_PANEL);
    EXPECT_FALSE(Panel()->Object().ActiveSelf());
    EXPECT_FALSE(UIManager::IsInLoadingPanel);
    EXPECT_TRUE(Panel()->BGTexture->texture.empty());
    // Clearing the panels spares the loading panel even when forced, so it is destroyed by hand.
    // Otherwise the second case would start with the panel of the first.
    SceneObject::Destroy(&Panel()->Object());
    UIManager::ClearCameraUI(true);
    UIManager::Reset();
    Frame();
    Calls();
  }
}

TEST_F(LoadingPanelTest, AShowSwitchesToTheLoadingModeAndItsCloseBack) {
  ShowLoadingPanel();
  Settle();
  ASSERT_TRUE(Panel());
  // The comparison covers order as well: the menu is hidden before the frame rate goes up, and the
  // close below undoes the two in the same order.
  EXPECT_EQ(services->calls, (std::vector<std::string>{"menu hidden", "60 fps"}));
  EXPECT_EQ(Panel()->TipsLabel->Text(), "Tip of the level");
  services->calls.clear();
  Panel()->ClosePanel();
  EXPECT_EQ(services->calls, (std::vector<std::string>{"menu shown", "30 fps"}));
  // In a battle (or on the way to the login scene) the menu stays hidden.
  services->calls.clear();
  ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType = ZarnDaemon::BattleTypes::PVE;
  ShowLoadingPanel();
  Settle();
  // Drops what the second show recorded, so that only the close is compared. With a battle type
  // set, "menu shown" must be absent from it.
  services->calls.clear();
  Panel()->ClosePanel();
  EXPECT_EQ(services->calls, (std::vector<std::string>{"30 fps"}));
}

TEST_F(LoadingPanelTest, TheBackgroundIsTheLevelsOwnOrOneOfTheFive) {
  // With 7 as the only entry the path must end in bg_7. Once the list is emptied further down, the
  // panel picks one of the generic numbers from 1 to MAX_BG_COUNT.
  services->backgrounds = {7};
  ShowLoadingPanel();
  Settle();
  ASSERT_TRUE(Panel());
  EXPECT_EQ(Panel()->BackgroundPath(), "Atlas/LoadingScenePanel/loading_scene_bg_7.png");
  EXPECT_EQ(Panel()->BGTexture->texture, Panel()->BackgroundPath());
  services->backgrounds.clear();
  std::set<std::string> seen;
  // The path is read straight after each show, without waiting for the texture. Forty picks make
  // it very unlikely that a random choice yields the same path every time, which the last check
  // relies on.
  for (int i = 0; i < 40; ++i) {
    ShowLoadingPanel();
    seen.insert(Panel()->BackgroundPath());
  }
  std::set<std::string> generic;
  for (int n = 1; n <= LoadingScenePanel::MAX_BG_COUNT; ++n)
    generic.insert("Atlas/LoadingScenePanel/loading_scene_bg_" + std::to_string(n) + ".png");
  // std::includes needs sorted ranges, which std::set provides. It checks that every path seen is
  // a generic one, not that each generic one was seen.
  EXPECT_TRUE(std::includes(generic.begin(), generic.end(), seen.begin(), seen.end()));
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(LoadingPanelTest, AMissingBackgroundLetsTheSceneChangeGoOn) {
  // No texture can be loaded for number 99. The failure must end in a logged error and a visible
  // panel, since a scene change waits behind it.
  services->backgrounds = {99};
  ShowLoadingPanel();
  Settle();
  ASSERT_TRUE(Panel());
  EXPECT_TRUE(Panel()->Object().ActiveSelf()) << "shown without its background";
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "loading_scene_bg_99"));
}

TEST_F(LoadingPanelTest, TheLogoShowsInEnglishBuildsOnly) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "another language");
    services->english = english;
    ShowLoadingPanel();
    Settle();
    ASSERT_TRUE(Panel());
    zarn::ui::UITexture* logo = Panel()->LogoIcon;
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->Object().ActiveSelf(), english);
    if (english) {
      EXPECT_EQ(logo->Height(), 225);
      EXPECT_EQ(logo->Object().GetTransform().LocalPosition(), Vector3(30, 410, 0));
    }
    UIManager::ClearCameraUI(true);
    // The panel is destroyed so that the second pass makes a new one, and the logo's state cannot
    // be left over from the English pass.
    SceneObject::Destroy(&Panel()->Object());
    UIManager::Reset();
    Frame();
  }
}

TEST_F(LoadingPanelTest, ALoadingPanelThatCannotBeMadeLetsTheCallerGoOn) {
  // With an empty panel table the manager finds no entry for the loading panel. The tables must be
  // read in again for the change to count.
  records_test::LoadTables({{"panel", records_test::Json::array()}});
  ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  bool failed = false;
  UIManager::ShowUIPanel(PanelName::LoadingScenePanel, nullptr, AssetUnloadMode::NeverUnload, {}, [&] { failed = true; });
  // Checked without running a frame: the failure callback has to run inside the call.
  EXPECT_TRUE(failed);
}

// ---- the shop grid and the stop-service notice

TEST_F(StandardDialogsTest, TheShopFillsItsGridWithNineItems) {
  // The template holds just what the panel needs: its component on the root and a grid at
  // Frame/Grid. With three cells per line, nine items fill three rows.
  const auto description = zarn::engine::Template::Parse(R"({"name": "ShopPanel", "layer": 8,
      "components": [{"type": "ShopPanel"}],
      "children": [{"name": "Frame", "layer": 8, "children": [{"name": "Grid", "layer": 8,
          "components": [{"type": "UIGrid", "fields": {"cellWidth": 120, "cellHeight": 120, "maxPerLine": 3}}]}]}]})", "shop");
  SceneObject* object = zarn::engine::SceneManager::Instantiate(description, nullptr);
  auto* shop = object->GetComponent<ZarnGameUI::ShopPanel>();
  ASSERT_TRUE(shop);
  shop->Show(AssetUnloadMode::Normal, {});
  SceneObject* grid = object->FindChild("Frame/Grid");
  ASSERT_EQ(grid->Children().size(), 9u);
  // Items are numbered from 1 and children from 0, so i = 1 reads child 0 and expects "item1" and
  // "x 1".
  for (int i = 1; i <= 9; ++i) {
    SceneObject* item = grid->Children()[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(item->FindChild("name")->GetComponent<zarn::ui::UILabel>()->Text(), "item" + std::to_string(i));
    EXPECT_EQ(item->FindChild("count")->GetComponent<zarn::ui::UILabel>()->Text(), "x " + std::to_string(i));
    EXPECT_EQ(item->GetTransform().LocalScale(), Vector3(1, 1, 1));
  }
  EXPECT_NE(grid->Children()[1]->GetTransform().LocalPosition(), grid->Children()[0]->GetTransform().LocalPosition())
      << "the grid laid them out";
  // The object was created without a parent, so it was the show that moved it under this
  // container.
  EXPECT_EQ(object->Parent(), destroyable);
}

TEST_F(StandardDialogsTest, TheStopServiceNoticeIsShownAndRecorded) {
  UIManager::ShowStopServicePanel("Back at noon");
  // The record is there before any frame has run, while the panel itself is looked up only after
  // settling.
  ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
  EXPECT_EQ(zarn::ui::DialogRecorder::Describe(*zarn::ui::DialogRecorder::Open()), "dialog \"StopServicesPanel\": \"Back at noon\"");
  Settle();
  SceneObject* notice = UIManager::Registered("StopServicesPanel");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->ActiveSelf());
  EXPECT_EQ(notice->Parent(), destroyable);
}

TEST_F(StandardDialogsTest, TheCheckUpdateNoticeOpensFromItsShippedTemplateAndIsReused) {
  TemplatePanel* notice = UIManager::ShowCheckUpdatePanel({});
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(UIManager::Registered("CheckUpdatePanel"));
  // The second call returns the same pointer, so showing the notice again does not build a second
  // panel.
  EXPECT_EQ(UIManager::ShowCheckUpdatePanel({}), notice) << "kept in the table of built-in panels";
  EXPECT_FALSE(log.Contains(zarn::engine::LogLevel::Error, "CheckUpdatePanel"));
}

TEST_F(StandardDialogsTest, TheVersionCheckPanelOpensFromItsShippedTemplate) {
  // The first parameter is the description, which ends up in the label at TextPage/Desc.
  UIManager::ShowVersionCheckPanel({std::string("New heroes"), std::string(), std::string("https://store.example/zarn")});
  EXPECT_FALSE(log.Contains(zarn::engine::LogLevel::Error, "VersionCheckPanel"));
  SceneObject* panel = SceneObject::Find("VersionCheckPanel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->FindChild("TextPage/Desc")->GetComponent<zarn::ui::UILabel>()->Text(), "New heroes");
}

}  // namespace
}  // namespace panel_test
