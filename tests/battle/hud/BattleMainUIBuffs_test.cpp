// The boss buff icon slots (update, eviction order, removal) and the energy
// balls (reservation, lighting, the burst, reconfiguration).
#include "HudFixture.h"

#include "platform/ui/UISprite.h"

namespace hud_test {
namespace {

using M = BattleModules;

class BuffsTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    boss = MakeActor("Boss", BattleSide::Enemy);
    manager->SetCurrentBossActor(boss);
    Open(BattleTypes::PVE, M::PVE_Normal);
  }
  // The keys of the slots in use, oldest first.
  std::vector<int> UsedKeys() const {
    std::vector<int> keys;
    for (const auto& slot : panel->UsedBuffIcons()) keys.push_back(slot.BuffKey);
    return keys;
  }
  Actor* boss = nullptr;
};

TEST_F(BuffsTest, SameBuffAgainUpdatesItsLayers) {
  panel->ShowBuffIcon(1, "Icons/a", 10, 99, 1, 0);
  panel->ShowBuffIcon(1, "Icons/a", 10, 99, 3, 0);
  ASSERT_EQ(panel->UsedBuffIcons().size(), 1u);
  EXPECT_EQ(panel->UsedBuffIcons()[0].LayerCount->Text(), "3");
  EXPECT_EQ(panel->UsedBuffIcons()[0].Texture->texture, "Icons/a");
  EXPECT_TRUE(panel->UsedBuffIcons()[0].Texture->Object().ActiveSelf());
}

TEST_F(BuffsTest, FullSlotsGiveWayToTheBuffEndingSoonestAndTheBossesOwnLast) {
  const int own = boss->ActorId;
  // Eight slots: the boss's own buff ends soonest but is kept.
  panel->ShowBuffIcon(1, "a", 1, own, 1, 0);
  for (int key = 2; key <= 8; ++key) panel->ShowBuffIcon(key, "b", static_cast<float>(20 + key), 99, 1, 0);
  EXPECT_EQ(panel->FreeBuffIcons().size(), 0u);
  panel->ShowBuffIcon(9, "c", 50, 99, 1, 0);
  EXPECT_EQ(UsedKeys(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9}));
  // The newest is named first in the row.
  EXPECT_EQ(panel->UsedBuffIcons().back().Texture->Object().Name(), "1");

  // With only the boss's own buffs left, the one ending soonest goes.
  panel->RemoveUsedIconTexture();
  for (int key = 1; key <= 8; ++key) panel->ShowBuffIcon(key, "o", static_cast<float>(10 - key), own, 1, 0);
  panel->ShowBuffIcon(20, "n", 100, own, 1, 0);
  EXPECT_EQ(UsedKeys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 20}));
}

TEST_F(BuffsTest, ABuffWithTwoIconsUsesAndFreesTwoSlots) {
  panel->ShowBuffIcon(5, "main", 10, 99, 1, 0);
  panel->ShowBuffIcon(5, "second", 10, 99, 2, 1);
  EXPECT_EQ(panel->UsedBuffIcons().size(), 2u);
  EXPECT_EQ(panel->UsedBuffIcons()[0].LayerCount->Text(), "");
  panel->RemoveBuffIcon(5);
  EXPECT_TRUE(panel->UsedBuffIcons().empty());
  EXPECT_EQ(panel->FreeBuffIcons().size(), 8u);
  for (const auto& slot : panel->FreeBuffIcons()) EXPECT_FALSE(slot.Texture->Object().ActiveSelf());
}

TEST_F(BuffsTest, EnergySetOfFourLightsThreeBallsThenBursts) {
  panel->ConfigEnergyBallContainer(4);
  ASSERT_EQ(panel->EnergyBalls().size(), 4u);
  EXPECT_TRUE(Active("EnergyBall"));
  EXPECT_EQ(LabelText("EnergyBall/Tip"), "ui_battleMainUIPanel_energyTip(4)");
  std::vector<int> reserved;
  while (panel->CanFlyToCollectEnergy()) {
    reserved.push_back(panel->AddEnergy());
    panel->AddEnergyShownCount(reserved.back());
  }
  EXPECT_EQ(reserved, (std::vector<int>{1, 2, 3}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(panel->EnergyBalls()[i].lightSceneObj->ActiveSelf()) << i;
  EXPECT_FALSE(panel->EnergyBalls()[3].lightSceneObj->ActiveSelf());
  // The last energy bursts the set without a flight.
  EXPECT_EQ(panel->AddEnergy(), 0);
  EXPECT_EQ(panel->CurrentEnergyCount(), 0);
  for (const auto& ball : panel->EnergyBalls()) {
    EXPECT_FALSE(ball.lightSceneObj->ActiveSelf());
    EXPECT_TRUE(ball.bombEffect->ActiveSelf());
  }
  // A light whose ball was emptied before the icon arrived stays off.
  panel->AddEnergyShownCount(2);
  EXPECT_FALSE(panel->EnergyBalls()[1].lightSceneObj->ActiveSelf());
}

TEST_F(BuffsTest, ExactlyCountBallsShowAfterEveryReconfiguration) {
  auto shown = [&] {
    int n = 0;
    for (const auto& ball : panel->EnergyBalls()) n += ball.sceneObject->ActiveSelf() ? 1 : 0;
    return n;
  };
  for (int count : {3, 5, 2, 5, 0}) {
    panel->ConfigEnergyBallContainer(count);
    EXPECT_EQ(shown(), count) << count;
  }
  EXPECT_FALSE(panel->CanFlyToCollectEnergy());
  EXPECT_EQ(panel->AddEnergy(), 0);
  // Five balls made in all, none made twice.
  EXPECT_EQ(panel->EnergyBalls().size(), 5u);
}

TEST_F(BuffsTest, SameCountAgainOnlyRewritesTheTip) {
  panel->ConfigEnergyBallContainer(3);
  panel->AddEnergy();
  panel->ConfigEnergyBallContainer(3);
  EXPECT_EQ(panel->CurrentEnergyCount(), 1);
  EXPECT_EQ(panel->EnergyBalls().size(), 3u);
}

}  // namespace
}  // namespace hud_test
