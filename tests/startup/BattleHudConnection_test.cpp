// The battle screen in the running client: the coordinator opens the battle
// panel made from its built-in template under the destroyable UI container,
// reaches it through the link, and finds nothing once it is destroyed; the
// HUD's widgets reach the same panel.
#include "SceneFlowFixture.h"

#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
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

// The HUD's widgets reach the parts of the panel that the coordinator holds,
// and nothing once it is destroyed.
TEST_F(BattleHudConnectionTest, TheHudReachesTheCoordinatorsPanel) {
  BattleManager* manager = BattleManager::Instance.Get();
  ASSERT_NE(manager, nullptr);
  ZarnGameUI::BattlePanelParts& parts = *ZarnGameUI::Hud::Services().Panel;
  EXPECT_FALSE(parts.ShowBossBuffIcon(1, "Icons/a", 10, 0, 1, 0)) << "no panel yet";
  manager->SetCurrentBattleType(ZarnGamePlay::BattleTypes::PVE);
  manager->PreloadBattleUI();
  ZarnGameUI::BattleMainUI* panel = ZarnGameUI::BattlePanelLink::PanelOf(*manager);
  ASSERT_NE(panel, nullptr);

  panel->ConfigEnergyBallContainer(3);
  EXPECT_TRUE(parts.CanFlyToCollectEnergy());
  EXPECT_EQ(parts.AddEnergy(), 1);
  EXPECT_EQ(parts.GetCurrentEnergyBallPosition(), panel->EnergyBalls()[0].transform->Position());
  EXPECT_EQ(parts.CKLProgressBarPosition(), panel->CKLProgressBar->GetTransform().Position());
  EXPECT_EQ(parts.MembersContainerWidget(), panel->MembersContainer);
  EXPECT_EQ(parts.MemberGridObject(ZarnGameUI::BattlePanelParts::MemberGrid::Grid15), &panel->MemberGrid15->Object());
  panel->InitBossBuffIcon();
  EXPECT_TRUE(parts.ShowBossBuffIcon(4, "Icons/a", 10, 0, 2, 0));
  ASSERT_EQ(panel->UsedBuffIcons().size(), 1u);
  EXPECT_EQ(panel->UsedBuffIcons()[0].LayerCount->Text(), "2");
  EXPECT_TRUE(parts.RemoveBossBuffIcon(4));
  EXPECT_TRUE(panel->UsedBuffIcons().empty());

  manager->Services().Environment->DestroyBattlePanel();
  engine->Frame(kDt);
  EXPECT_FALSE(parts.CanFlyToCollectEnergy());
  EXPECT_EQ(parts.MembersContainerWidget(), nullptr);
  EXPECT_FALSE(parts.RemoveBossBuffIcon(4));
}

}  // namespace
}  // namespace zarn::test
