// The boss information: the stacked HP, shield and absorb-shield bars, the
// HP text and the CKL gauge, the skill timers and the reveal rules.
#include "HudFixture.h"

#include "battle/hud/BossSkillsTimer.h"
#include "platform/ui/UITweener.h"

namespace hud_test {
namespace {

using M = BattleModules;

// Puts a boss with chosen HP into a battle, opens the panel with the boss information revealed and
// compares bars, texts and timers with worked values. BossBattle does the preparation and returns
// the hero, whose HP and shields a test then changes directly. The panel picks such changes up
// when a frame runs, so a frame has to pass between a change and its check. The skill timers are
// tested both through the panel and alone on a line of known width.
class BossTest : public HudTest {
protected:
  // A boss battle with the boss information revealed.
  Hero& BossBattle(float hp, float maxHP, M mode = M::PVE_Normal) {
    Actor* boss = MakeActor("Boss", BattleSide::Enemy);
    Hero& hero = *boss->GetHero();
    (*hero.BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = maxHP;
    // Set after the maximum, so the hero never holds HP measured against an old maximum, and
    // before Open, so the panel starts from the finished pair.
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
  // The bars are running sums over the larger of maximum HP and total. In the first row 800 + 300
  // = 1100 exceeds 1000, so HP shows 800/1100 and the shield ends at 1. In the second the total is
  // 700, so the maximum of 1000 stays the base and the bars end at 0.5, 0.6 and 0.7. An empty
  // shield keeps its place in the sum but is hidden by alpha 0.
  const Case cases[] = {
      {800, 1000, 300, 0, 800.0f / 1100, 1, 1, 1, 0},
      {500, 1000, 100, 100, 0.5f, 0.6f, 0.7f, 1, 1},
      {1000, 1000, 0, 0, 1, 1, 1, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0},  // no maximum: neutral, empty bars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    Hero& boss = BossBattle(c.hp, c.maxHP);
    // The shields are set after the panel is open, so the values must come from the frame update
    // and not from the layout.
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

TEST_F(BossTest, ShieldBarAlphaFollowsTheShieldOnAReplacedWidget) {
  Hero& boss = BossBattle(800, 1000);
  boss.ShieldData.ShieldValue = 300;
  engine->Frame(kDt);
  EXPECT_EQ(Alpha("BossInfoContainer/SheildProgressBar"), 1);
  // The bar's widget is replaced: the new one is shown and hidden from then on.
  SceneObject& bar = At("BossInfoContainer/SheildProgressBar");
  zarn::engine::Component::Destroy(bar.GetComponent<zarn::ui::UIWidget>());
  // Alpha 0.5 is neither of the two values the panel writes, so the 0 and 1 read later can only
  // have been set on this new widget.
  bar.AddComponent<zarn::ui::UISprite>()->SetAlpha(0.5f);
  engine->Frame(kDt);  // the old widget goes at the end of this frame
  boss.ShieldData.ShieldValue = 0;
  engine->Frame(kDt);
  EXPECT_EQ(Alpha("BossInfoContainer/SheildProgressBar"), 0);
  boss.ShieldData.ShieldValue = 10;
  engine->Frame(kDt);
  EXPECT_EQ(Alpha("BossInfoContainer/SheildProgressBar"), 1);
}

TEST_F(BossTest, HpTextShieldSpriteAndCklGauge) {
  Hero& boss = BossBattle(800, 1000);
  boss.ShieldData = {300, 300, 2, 0};
  engine->Frame(kDt);
  EXPECT_EQ(LabelText("BossInfoContainer/HPValue"), "800 / 1000");
  EXPECT_EQ(SpriteName("BossInfoContainer/SheildProgressBar/Foreground"), "spell_shield");
  boss.ShieldData.ShieldType = 1;
  // Changed along with the shield type to show that the text is rewritten during the battle; 637
  // also shows that HP is printed without rounding to a coarser step.
  boss.SetHP(637);
  engine->Frame(kDt);
  EXPECT_EQ(SpriteName("BossInfoContainer/SheildProgressBar/Foreground"), "shield");
  EXPECT_EQ(LabelText("BossInfoContainer/HPValue"), "637 / 1000");
  // A boss without a CKL type hides the gauge.
  EXPECT_FALSE(Active("BossInfoContainer/CKLProgressBar"));
}

TEST_F(BossTest, SkillTimersOnePerIcon) {
  BossBattle(1000, 1000);
  panel->ShowBossSkillsTime("Png/SkillIcon/a", 5);
  Run(1);
  // The same icon again restarts its timer: after one second of the first 5 the remaining time
  // becomes exactly 8, neither 4 nor a sum. The map therefore holds two timers after three calls.
  panel->ShowBossSkillsTime("Png/SkillIcon/a", 8);
  panel->ShowBossSkillsTime("Png/SkillIcon/b", 3);
  ASSERT_EQ(panel->BossSkillsTimers().size(), 2u);
  const auto* a = panel->BossSkillsTimers().at("Png/SkillIcon/a")->GetComponent<BossSkillsTimer>();
  EXPECT_FLOAT_EQ(a->Remaining(), 8);
  EXPECT_FLOAT_EQ(a->CutTime, 5);  // the template's timing comes with the copy
  SceneObject* b = panel->BossSkillsTimers().at("Png/SkillIcon/b");
  EXPECT_EQ(b->Parent(), &At("BossInfoContainer/BossSkillsTimeBar"));
  // The icon is read only after a frame has passed, since a fresh copy does not have to carry it
  // at once.
  engine->Frame(kDt);
  EXPECT_EQ(b->FindChild("Texture")->GetComponent<zarn::ui::UITexture>()->texture, "Png/SkillIcon/b");
  // Run out, the timer switches itself off; shown again it runs again.
  Run(3.1, 0.1);
  EXPECT_FALSE(b->ActiveSelf());
  // Reuses the object that had switched itself off, which is why the pointer taken earlier can be
  // checked again.
  panel->ShowBossSkillsTime("Png/SkillIcon/b", 3);
  EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(BossTest, SkillTimerRunsAlongTheTimeline) {
  // A line of 240 and a marker of 40: cut point 100, offset 20.
  auto made = zarn::engine::Template::Parse(R"({"name": "line", "components": [{"type": "UISprite", "fields": {"width": 240}}],
      "children": [{"name": "marker", "components": [{"type": "UISprite", "fields": {"width": 40}},
                     {"type": "BossSkillsTimer", "fields": {"MaxTime": 40, "CutTime": 5}}],
                   "children": [{"name": "Label", "components": [{"type": "UILabel"}]},
                                {"name": "Texture", "components": [{"type": "UITexture"},
                                  {"type": "TweenColor", "enabled": false, "fields": {"style": "PingPong"}}]}]}]})", "line");
  SceneObject* line = zarn::engine::SceneManager::Instantiate(made, nullptr);
  SceneObject& marker = *line->FindChild("marker");
  auto* timer = marker.GetComponent<BossSkillsTimer>();
  timer->UseTime = 20;
  engine->Frame(kDt);
  // The frame before has already used up a little time. The reset brings the countdown back to the
  // full 20 seconds, which the exact half second checked below depends on.
  timer->ResetData();
  // Two straight stretches meet at the cut time. From 20 down to 5 seconds the marker covers 50
  // units, 170 to 120, so 12.5 gives 145. The last 5 seconds cover 100 units, 120 to 20, so 2.5
  // gives 70.
  for (auto [remaining, x] : {std::pair{20.0f, 170.0f}, {12.5f, 145.0f}, {5.0f, 120.0f}, {2.5f, 70.0f}, {0.0f, 20.0f}}) {
    EXPECT_FLOAT_EQ(timer->PositionFor(remaining), x) << remaining;
  }
  // Disabled in the template, so finding it enabled later shows that the timer switched it on.
  auto* blink = marker.FindChild("Texture")->GetComponent<zarn::ui::TweenColor>();
  // Steps of 0.25 add up without rounding error, so exactly 2.5 seconds are left. That is below
  // the cut time of 5, so the icon blinks, and the marker stands at 70.
  Run(17.5, 0.25);
  EXPECT_EQ(marker.FindChild("Label")->GetComponent<zarn::ui::UILabel>()->Text(), "2");  // 2.5 to even
  EXPECT_TRUE(blink->Enabled());
  EXPECT_FLOAT_EQ(marker.GetTransform().LocalPosition().x, 70);
  Run(3, 0.25);
  EXPECT_FALSE(marker.ActiveSelf());
  EXPECT_FALSE(blink->Enabled());
}

TEST_F(BossTest, BountyBattlesNeverRevealTheBossInformation) {
  MakeActor("Boss", BattleSide::Enemy);
  BattleMainUI& ui = Open(BattleTypes::MPVE, M::MPVE_Bounty);
  ui.RefreshBattleMainUI(BattleTypes::MPVE, ZarnGamePlay::BattleStates::CheckPointBattle, true);
  EXPECT_FALSE(ui.IsShowingBossInfo());
  EXPECT_FALSE(Active("BossInfoContainer"));
}

TEST_F(BossTest, AllianceBossUsesItsOwnBars) {
  // Passes an alliance boss mode with the PVE battle type that BossBattle always uses, so the
  // choice of bars must follow the mode.
  BossBattle(500, 1000, M::MPVE_ALLIANCEBOSS);
  engine->Frame(kDt);
  EXPECT_FALSE(Active("BossInfoContainer/HPProgressBar"));
  EXPECT_TRUE(Active("BossInfoContainer/AlliacneBossHPProgressBar"));
  EXPECT_EQ(LabelText("BossInfoContainer/AlliacneBossHPProgressBar/HP_Value"), "500 / 1000");
}

}  // namespace
}  // namespace hud_test
