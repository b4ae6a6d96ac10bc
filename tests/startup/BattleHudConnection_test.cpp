// The battle screen in the running client: the coordinator opens the battle
// panel made from its built-in template under the destroyable UI container,
// reaches it through the link, and finds nothing once it is destroyed.
#include "SceneFlowFixture.h"

#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "platform/ui/UIDump.h"
#include "shell/SeamRegistry.h"

namespace zarn::test {
namespace {

using ZarnGamePlay::BattleManager;

struct BattleHudConnectionTest : SceneFlowFixture {
  void SetUp() override {
    SceneFlowFixture::SetUp();
    StartClient();
    ASSERT_TRUE(ReachMainScene());
  }
};

TEST_F(BattleHudConnectionTest, TheCoordinatorOpensTheBattlePanelFromItsTemplate) {
  BattleManager* manager = BattleManager::Instance.Get();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::BattleHudServices));
  manager->SetCurrentBattleType(ZarnGamePlay::BattleTypes::PVE);
  manager->PreloadBattleUI();
  auto link = std::dynamic_pointer_cast<ZarnGameUI::BattlePanelLink>(manager->BattleUI());
  ASSERT_NE(link, nullptr);
  ZarnGameUI::BattleMainUI* panel = link->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Object().Parent(), ZarnDaemon::SceneFlowSeams::Daemon.DestroyableContainer());
  link->RefreshContainerState();
  engine->Frame(kDt);
  EXPECT_TRUE(panel->BattleInfoContainer->ActiveSelf());
  EXPECT_NE(ui::DumpWidgetTree().find("BattleMainUI/BattleInfoContainer"), std::string::npos);

  // A second show sets the same panel up again.
  manager->PreloadBattleUI();
  EXPECT_EQ(std::dynamic_pointer_cast<ZarnGameUI::BattlePanelLink>(manager->BattleUI())->Panel(), panel);

  manager->Services().Environment->DestroyBattlePanel();
  engine->Frame(kDt);
  EXPECT_EQ(link->Panel(), nullptr);
}

}  // namespace
}  // namespace zarn::test
