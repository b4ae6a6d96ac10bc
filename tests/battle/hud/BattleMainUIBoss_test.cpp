// The boss information: the stacked HP, shield and absorb-shield bars, the
// HP text and the CKL gauge, the skill timers and the reveal rules.
#include "HudFixture.h"

#include "battle/hud/BossSkillsTimer.h"

namespace hud_test {
namespace {

using M = BattleModules;

class BossTest : public HudTest {
protected:
  // A boss battle with the boss information revealed.
  Hero& BossBattle(float hp, float maxHP, M mode = M::PVE_Normal) {
    Actor* boss = MakeActor("Boss", BattleSide::Enemy);
    Hero& hero = *boss->GetHero();
    (*hero.BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = maxHP;
    hero.SetHP(hp);
    manager->SetCurrentBossActor(boss);
    SetLeftTime(100);
    BattleMainUI& ui = Open(BattleTypes::PVE, mode);
    ui.RefreshBattleMainUI(BattleTypes::PVE, ZarnGamePlay::BattleStates::CheckPointBattle, true);
    return hero;
  }
};

TEST_F(BossTest, BarsStackHpShieldAndAbsorbShieldAndNeverPassFull) {
  struct Case {
    float hp, maxHP, shield, absorb;
    float hpBar, shieldBar, absorbBar;
    float shieldAlpha, absorbAlpha;
  };
  const Case cases[] = {
      {800, 1000, 300, 0, 800.0f / 1100, 1, 1, 1, 0},
      {500, 1000, 100, 100, 0.5f, 0.6f, 0.7f, 1, 1},
      {1000, 1000, 0, 0, 1, 1, 1, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0},  // no maximum: neutral, empty bars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    Hero& boss = BossBattle(c.hp, c.maxHP);
    boss.ShieldData.ShieldValue = c.shield;
    boss.ShieldSuckCureData.ShieldValue = c.absorb;
    engine->Frame(kDt);
    EXPECT_NEAR(BarValue("BossInfoContainer/HPProgressBar"), c.hpBar, 1e-5);
    EXPECT_NEAR(BarValue("BossInfoContainer/SheildProgressBar"), c.shieldBar, 1e-5);
    EXPECT_NEAR(BarValue("BossInfoContainer/SuckCureSheildBar"), c.absorbBar, 1e-5);
    EXPECT_EQ(Alpha("BossInfoContainer/SheildProgressBar"), c.shieldAlpha);
    EXPECT_EQ(Alpha("BossInfoContainer/SuckCureSheildBar"), c.absorbAlpha);
  }
}

TEST_F(BossTest, HpTextShieldSpriteAndCklGauge) {
  Hero& boss = BossBattle(800, 1000);
  boss.ShieldData = {300, 300, 2, 0};
  engine->Frame(kDt);
  EXPECT_EQ(LabelText("BossInfoContainer/HPValue"), "800 / 1000");
  EXPECT_EQ(SpriteName("BossInfoContainer/SheildProgressBar/Foreground"), "spell_shield");
  boss.ShieldData.ShieldType = 1;
  boss.SetHP(637);
  engine->Frame(kDt);
  EXPECT_EQ(SpriteName("BossInfoContainer/SheildProgressBar/Foreground"), "shield");
  EXPECT_EQ(LabelText("BossInfoContainer/HPValue"), "637 / 1000");
  // A boss without a CKL type hides the gauge.
  EXPECT_FALSE(Active("BossInfoContainer/CKLProgressBar"));
}

TEST_F(BossTest, SkillTimersOnePerIcon) {
  BossBattle(1000, 1000);
  panel->ShowBossSkillsTime("skill_a", 5);
  Run(1);
  panel->ShowBossSkillsTime("skill_a", 8);
  panel->ShowBossSkillsTime("skill_b", 3);
  ASSERT_EQ(panel->BossSkillsTimers().size(), 2u);
  const auto* a = panel->BossSkillsTimers().at("skill_a")->GetComponent<ZarnGameUI::BossSkillsTimer>();
  EXPECT_FLOAT_EQ(a->LeftTime(), 8);
  EXPECT_EQ(panel->BossSkillsTimers().at("skill_b")->GetComponent<zarn::ui::UISprite>()->spriteName, "skill_b");
  EXPECT_EQ(panel->BossSkillsTimers().at("skill_b")->Parent(), &At("BossInfoContainer/BossSkillsTimeBar"));
}

TEST_F(BossTest, BountyBattlesNeverRevealTheBossInformation) {
  MakeActor("Boss", BattleSide::Enemy);
  BattleMainUI& ui = Open(BattleTypes::MPVE, M::MPVE_Bounty);
  ui.RefreshBattleMainUI(BattleTypes::MPVE, ZarnGamePlay::BattleStates::CheckPointBattle, true);
  EXPECT_FALSE(ui.IsShowingBossInfo());
  EXPECT_FALSE(Active("BossInfoContainer"));
}

TEST_F(BossTest, AllianceBossUsesItsOwnBars) {
  BossBattle(500, 1000, M::MPVE_ALLIANCEBOSS);
  engine->Frame(kDt);
  EXPECT_FALSE(Active("BossInfoContainer/HPProgressBar"));
  EXPECT_TRUE(Active("BossInfoContainer/AlliacneBossHPProgressBar"));
  EXPECT_EQ(LabelText("BossInfoContainer/AlliacneBossHPProgressBar/HP_Value"), "500 / 1000");
}

}  // namespace
}  // namespace hud_test
