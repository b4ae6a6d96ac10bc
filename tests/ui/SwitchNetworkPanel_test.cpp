// The region panel, opened through the panel manager from its built-in
// template and driven by taps through the UI camera: the two modes, the close
// rule, the choice of a region (stored, panels cleared, the start-up
// restarted) and the ping icons of servers on 127.0.0.1.
#include "UiTestSupport.h"

#include "net/connection/GameServerConfig.h"
#include "platform/engine/Log.h"
#include "platform/script/State.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/DiskManager.h"
#include "ui/SwitchNetworkPanel.h"
#include "ui/UiBindings.h"

#include <asio.hpp>

#include <vector>

namespace {

using namespace ui_test;
using Mode = ZarnGameUI::SwitchNetworkPanel::Mode;
using ZarnGameUI::SwitchNetworkPanel;
using ZarnGameUI::UIManager;
using ZarnGamePlay::GameServerConfig;

// What the panel asked of the connection.
struct RecordingConnection : SwitchNetworkPanel::Connection {
  std::int32_t switchedId = 0;
  int forgotten = 0, restarts = 0;
  std::int32_t SwitchedNetworkId() override { return switchedId; }
  void ForgetCheckUpdatePanel() override { ++forgotten; }
  void DoSwitchNetworkJob() override { ++restarts; }
};

class RegionPanelTest : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    connection = std::make_shared<RecordingConnection>();
    SwitchNetworkPanel::InstallConnection(connection);
    DiskManager::SetConnection({{}, [this](int id) { stored.push_back(id); }});
    // Every server on the loopback; a port that accepts connects, for a
    // machine without ping sockets.
    const std::string at = "127.0.0.1:" + std::to_string(listening.local_endpoint().port());
    GameServerConfig::ServerConfig = {{1, {1, "Europe", "ws://" + at, "UTC+1"}},
                                      {2, {2, "Asia", at, "UTC+8"}},
                                      {3, {3, "America", at, "UTC-5"}}};
  }
  void TearDown() override {
    GameServerConfig::InitServerConfig();
    SwitchNetworkPanel::InstallConnection(nullptr);
    DiskManager::SetConnection({});
    UiFixture::TearDown();
  }

  // Opens the panel through the manager and waits for it (and, in the list
  // mode, for its items).
  SwitchNetworkPanel& Open(Mode mode) {
    UIManager::ShowSwitchNetworkPanel(mode);
    EXPECT_TRUE(FramesUntil([&] {
      SwitchNetworkPanel* p = Panel();
      return p && (mode == Mode::ButtonMode || p->IsGridRendered());
    }));
    return *Panel();
  }
  static SwitchNetworkPanel* Panel() {
    auto it = UIManager::InstantiatedPanelDic.find("SwitchNetworkPanel");
    SceneObject* o = it == UIManager::InstantiatedPanelDic.end() ? nullptr : it->second.Get();
    return o ? o->GetComponent<SwitchNetworkPanel>() : nullptr;
  }
  static std::vector<std::string> ItemNames(const SwitchNetworkPanel& panel) {
    std::vector<std::string> names;
    for (SceneObject* item : panel.ServerGrid->Object().Children()) names.push_back(item->Name());
    return names;
  }
  static SceneObject& Item(const SwitchNetworkPanel& panel, const std::string& id) {
    SceneObject* item = panel.ServerGrid->Object().FindChild(id);
    if (!item) throw std::runtime_error("no server item " + id);
    return *item;
  }
  static bool ListShown(const SwitchNetworkPanel& panel) {
    return panel.SwitchContainer->ActiveSelf() && !panel.SwitchNetWorkButton->ActiveSelf();
  }

  asio::io_context io;
  asio::ip::tcp::acceptor listening{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::shared_ptr<RecordingConnection> connection;
  std::vector<int> stored;
};

TEST_F(RegionPanelTest, ButtonModeShowsOnlyTheRegionButtonWithTheFallbackTexts) {
  SwitchNetworkPanel& panel = Open(Mode::ButtonMode);
  EXPECT_EQ(panel.Object().Parent(), destroyable);
  EXPECT_TRUE(panel.Object().ActiveSelf());
  EXPECT_EQ(panel.CurrentMode(), Mode::ButtonMode);
  EXPECT_TRUE(panel.SwitchNetWorkButton->ActiveSelf());
  EXPECT_FALSE(panel.SwitchContainer->ActiveSelf());
  EXPECT_FALSE(panel.IsGridRendered());  // the list is built only when shown
  EXPECT_EQ(panel.Title->Text(), "Select Region");
  EXPECT_EQ(panel.ButtonLabel->Text(), "Select Region");
}

TEST_F(RegionPanelTest, AnEmptyParameterArrayOpensTheListOfEveryServerInMapOrder) {
  SwitchNetworkPanel& panel = Open(Mode::ButtonMode);
  panel.Show(AssetBundleManagement::AssetUnloadMode::Normal, {});
  ASSERT_TRUE(FramesUntil([&] { return panel.IsGridRendered(); }));
  EXPECT_EQ(panel.CurrentMode(), Mode::SwitchMode);
  EXPECT_TRUE(ListShown(panel));
  EXPECT_EQ(ItemNames(panel), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Item(panel, "2").FindChild("ServerName")->GetComponent<zarn::ui::UILabel>()->Text(),
            "Asia [font=2][size=26][offsetY=-4]( UTC+8 )[-][-][-]");
  // The grid stacks the items, top first, so each has a place of its own.
  EXPECT_GT(Item(panel, "1").GetTransform().LocalPosition().y, Item(panel, "2").GetTransform().LocalPosition().y);
  // No route chosen: no border anywhere.
  for (const std::string& id : ItemNames(panel)) EXPECT_FALSE(Item(panel, id).FindChild("RecommendBorder")->ActiveSelf());
}

TEST_F(RegionPanelTest, TheRegionButtonOpensTheListAndClosingWithoutARouteFallsBackToIt) {
  SwitchNetworkPanel& panel = Open(Mode::ButtonMode);
  ASSERT_TRUE(Tap(*panel.SwitchNetWorkButton));
  ASSERT_TRUE(FramesUntil([&] { return panel.IsGridRendered(); }));
  EXPECT_TRUE(ListShown(panel));

  // Nothing chosen yet: the close button leaves the panel open in button mode.
  ASSERT_TRUE(Tap(*panel.CloseButton));
  EXPECT_EQ(panel.CurrentMode(), Mode::ButtonMode);
  EXPECT_TRUE(panel.Object().ActiveSelf());
  EXPECT_TRUE(panel.SwitchNetWorkButton->ActiveSelf());

  // With a route chosen the close button closes it; the items are kept.
  ASSERT_TRUE(Tap(*panel.SwitchNetWorkButton));
  EXPECT_TRUE(ListShown(panel));
  connection->switchedId = 2;
  ASSERT_TRUE(Tap(*panel.CloseButton));
  EXPECT_FALSE(panel.Object().ActiveSelf());
  EXPECT_EQ(connection->restarts, 0);

  // Shown again through the manager: the same object, re-activated.
  SwitchNetworkPanel& again = Open(Mode::SwitchMode);
  EXPECT_EQ(&again, &panel);
  EXPECT_TRUE(panel.Object().ActiveSelf());
  EXPECT_TRUE(ListShown(panel));
}

TEST_F(RegionPanelTest, ChoosingTheChosenRegionDoesNothingAndAnotherIsStoredAndRestartsTheStartUp) {
  DiskManager::SetSwitchedNetworkId(2);
  stored.clear();
  SceneObject& loading = SceneObject::Create("LoadingScenePanel", resident);
  SwitchNetworkPanel& panel = Open(Mode::SwitchMode);
  EXPECT_EQ(panel.CurrentNetworkId(), 2);
  ASSERT_NE(panel.SelectedBorder(), nullptr);
  EXPECT_EQ(panel.SelectedBorder()->Parent()->Name(), "2");
  EXPECT_TRUE(panel.SelectedBorder()->ActiveSelf());

  ASSERT_TRUE(Tap(Item(panel, "2")));
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(connection->restarts, 0);
  EXPECT_TRUE(panel.Object().ActiveSelf());

  SceneObject* oldBorder = panel.SelectedBorder();
  ASSERT_TRUE(Tap(Item(panel, "3")));
  EXPECT_FALSE(oldBorder->ActiveSelf());
  EXPECT_EQ(panel.SelectedBorder()->Parent()->Name(), "3");
  EXPECT_EQ(stored, std::vector<int>{3});
  EXPECT_EQ(DiskManager::GetSwitchedNetworkId(), 3);  // "NetworkId" in "Network.json"
  EXPECT_EQ(connection->forgotten, 1);
  EXPECT_EQ(connection->restarts, 1);
  // Every panel was cleared: the region panel is destroyed with the frame.
  EXPECT_TRUE(UIManager::InstantiatedPanelDic.empty());
  Frames(1);
  EXPECT_TRUE(destroyable->Children().empty());
  EXPECT_TRUE(loading.ActiveSelf());
}

TEST_F(RegionPanelTest, ClicksWhileTheItemTemplateLoadsAreIgnored) {
  SwitchNetworkPanel& panel = Open(Mode::ButtonMode);
  panel.OnClickGetServerInfoButton();
  ASSERT_TRUE(panel.IsLoadingAsset());
  EXPECT_EQ(panel.CurrentMode(), Mode::SwitchMode);
  panel.Close(false);  // would switch to button mode
  EXPECT_EQ(panel.CurrentMode(), Mode::SwitchMode);
  EXPECT_TRUE(ListShown(panel));
  ASSERT_TRUE(FramesUntil([&] { return panel.IsGridRendered(); }));
  EXPECT_FALSE(panel.IsLoadingAsset());
  panel.Close(false);
  EXPECT_EQ(panel.CurrentMode(), Mode::ButtonMode);
}

TEST_F(RegionPanelTest, EveryServerIsPingedAndItsIconFollowsTheAnswer) {
  SwitchNetworkPanel& panel = Open(Mode::SwitchMode);
  // Blank the icons the items were made with: an icon set again is an answer.
  for (const auto& info : panel.PingData().Records())
    if (info.WifiIcon) info.WifiIcon->spriteName.clear();
  ASSERT_TRUE(FramesUntil([&] {
    for (const auto& info : panel.PingData().Records())
      if (!info.WifiIcon || info.WifiIcon->spriteName.empty()) return false;
    return true;
  }));
  for (const auto& info : panel.PingData().Records()) {
    EXPECT_EQ(info.IPAdress, "127.0.0.1");
    EXPECT_GE(info.PingValue, 0) << info.ID;
    EXPECT_LT(info.PingValue, 60) << info.ID;
    ASSERT_NE(info.WifiIcon, nullptr);
    EXPECT_EQ(info.WifiIcon, Item(panel, std::to_string(info.ID)).FindChild("WifiIcon")->GetComponent<zarn::ui::UISprite>());
    EXPECT_EQ(info.WifiIcon->spriteName, "ping_green");
  }
}

TEST_F(RegionPanelTest, ScriptsOpenThePanelInAModeTheyNameAndClearThePanels) {
  zarn::script::State state;
  ZarnGameUI::RegisterUiBindings(state.L());
  ASSERT_TRUE(state.Run(R"(
    local Mode = ZarnGameUI.SwitchNetworkPanel.Mode
    assert(Mode.None == 0 and Mode.ButtonMode == 1 and Mode.SwitchMode == 2)
    assert(Mode[2] == "SwitchMode")
    assert(ZarnGameUI.PanelName.CheckUpdatePanel == 17)
    ZarnGameUI.UIManager.ShowSwitchNetworkPanel(Mode.ButtonMode)
  )", "test"));
  ASSERT_TRUE(FramesUntil([] { return Panel() != nullptr; }));
  SwitchNetworkPanel& panel = *Panel();
  EXPECT_EQ(panel.CurrentMode(), Mode::ButtonMode);
  ASSERT_TRUE(state.Run("ZarnGameUI.UIManager.ClearCameraUI(false)", "test"));
  EXPECT_TRUE(UIManager::InstantiatedPanelDic.empty());
}

}  // namespace
