#include "startup/ClientGatewayDialogs.h"

#include "../ui/UiTestSupport.h"
#include "ui/SwitchNetworkPanel.h"

namespace {

using ZarnGameUI::SwitchNetworkPanel;
using ZarnGameUI::UIManager;
using zarn::engine::SceneObject;

struct ClientGatewayDialogsTest : ui_test::UiFixture {
  static SwitchNetworkPanel* Panel() {
    auto it = UIManager::InstantiatedPanelDic.find("SwitchNetworkPanel");
    SceneObject* o = it == UIManager::InstantiatedPanelDic.end() ? nullptr : it->second.Get();
    return o ? o->GetComponent<SwitchNetworkPanel>() : nullptr;
  }
};

// The gateway's server-switch answer opens the region panel in the mode it
// names; a mode the panel does not have opens nothing.
TEST_F(ClientGatewayDialogsTest, TheServerSwitchDialogOpensTheRegionPanelInItsMode) {
  ZarnDaemon::ClientGatewayDialogs dialogs;
  dialogs.ShowSwitchNetworkPanel(7);
  Frames(3);
  EXPECT_EQ(Panel(), nullptr);

  dialogs.ShowSwitchNetworkPanel(static_cast<int>(SwitchNetworkPanel::Mode::ButtonMode));
  ASSERT_TRUE(FramesUntil([] { return Panel() != nullptr; }));
  EXPECT_EQ(Panel()->CurrentMode(), SwitchNetworkPanel::Mode::ButtonMode);
}

}  // namespace
