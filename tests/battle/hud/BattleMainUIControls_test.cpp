// The battle panel's controls: the battle speed with its unlock levels, the
// auto-battle toggle and its lock, the chaos match's server-side toggle, the
// strategy cool-down and the music.
#include "HudFixture.h"

namespace hud_test {
namespace {

using M = BattleModules;

// Operates the battle panel's controls as a player would and checks what is shown, stored and sent
// on. SetUp fixes the unlock levels, and Battle sets the player's progress and lays out a client
// battle, so progress against those levels decides what is locked. Stored choices are written to
// the manager before the layout, because that is when the panel reads them. Tips, operation modes
// and strategy orders are checked through the recorded calls, which several tests clear after the
// layout.
class ControlsTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    hud->settings = {{"unlock_level_autobattle", 30}, {"unlock_level_timescale_2", 20}, {"unlock_level_timescale_3", 40},
                     {"is_enable_boss_autobattle", 1}};
  }
  // A client battle laid out with the player at `progress`.
  BattleMainUI& Battle(int progress, M mode = M::PVE_Normal) {
    hud->playerData["user_mission&&progress"] = progress;
    BattleMainUI& ui = Open(BattleTypes::PVE, mode);
    ui.RefreshContainerState();
    return ui;
  }
  // Reads the label after every press, so the whole sequence is compared and not just the speed it
  // ends on.
  std::vector<std::string> Presses(BattleMainUI& ui, int n) {
    std::vector<std::string> shown;
    for (int i = 0; i < n; ++i) {
      ui.OnTimeScaleBtnClicked();
      shown.push_back(LabelText("AutoBattleContainer/TimeScale/TimeScaleLabel"));
    }
    return shown;
  }
};

TEST_F(ControlsTest, SpeedSteps) {
  struct Case {
    const char* name;
    int progress;
    float stored;
    const char* start;
    std::vector<std::string> presses;
    std::size_t tips;
  };
  // With levels 20 and 40 for the second and third step, progress 10 stays at x1 and gives a tip
  // on both presses. Progress 25 reaches x2, and the next press gives one tip and falls back to
  // x1. Progress 50 goes through x2 and x3 and wraps round. A stored 3 that is now locked starts
  // at x1, not at x2.
  const Case cases[] = {
      {"speed locked", 10, 2, "x1", {"x1", "x1"}, 2},
      {"third step locked", 25, 1, "x1", {"x2", "x1"}, 1},
      {"all open", 50, 1, "x1", {"x2", "x3", "x1"}, 0},
      {"stored 3, third step now locked", 25, 3, "x1", {"x2"}, 0},
      {"stored 2 kept", 50, 2, "x2", {"x3"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->TimeScaleBattleOnDisk = c.stored;
    BattleMainUI& ui = Battle(c.progress);
    EXPECT_EQ(LabelText("AutoBattleContainer/TimeScale/TimeScaleLabel"), c.start);
    calls.clear();
    EXPECT_EQ(Presses(ui, static_cast<int>(c.presses.size())), c.presses);
    EXPECT_EQ(CallsOf("hud.ShowTip TextTipsPanel").size(), c.tips);
  }
  // The last case ends at x3, and the engine's time scale is then 1.8: the number on the label is
  // a step and not the factor.
  EXPECT_FLOAT_EQ(zarn::engine::Time::TimeScale(), 1.8f);
  // The time scale is global to the engine, so without the reset the following tests would run at
  // the faster speed.
  manager->ResetBattleTimeScale();
}

TEST_F(ControlsTest, ArenaStartsAtOneAndStoresNothing) {
  manager->TimeScaleBattleOnDisk = 3;
  manager->AutoBattleOnDisk = true;
  // Progress 0 is below every unlock level, yet the toggle further down can be switched on: the
  // arena does not apply the auto-battle lock.
  BattleMainUI& ui = Battle(0, M::PVE_Arena);
  EXPECT_EQ(LabelText("AutoBattleContainer/TimeScale/TimeScaleLabel"), "x1");
  EXPECT_FALSE(ui.AutoBattleToggle()->Value());
  ui.OnTimeScaleBtnClicked();
  ui.OnAutoBattleToggleClick(nullptr);
  // The speed button was pressed once and the stored 3 is untouched, so a choice made in the arena
  // does not carry over to other battles.
  EXPECT_FLOAT_EQ(manager->TimeScaleBattleOnDisk, 3);
  EXPECT_TRUE(manager->AutoBattleOnDisk);
  EXPECT_TRUE(ui.AutoBattleToggle()->Value());
  manager->ResetBattleTimeScale();
}

TEST_F(ControlsTest, LockedAutoBattleSetByCodeTurnsBackOff) {
  BattleMainUI& ui = Battle(10);
  EXPECT_TRUE(Active("AutoBattleContainer/Checkbox/Lock"));
  calls.clear();
  // Goes past the click handler, so the lock has to be enforced on the state change itself. The
  // refusal shows a tip and ends in operation mode 1, against mode 2 when auto-battle is really
  // switched on.
  ui.SetAutoBattleState(true);
  EXPECT_FALSE(ui.AutoBattleToggle()->Value());
  EXPECT_EQ(CallsOf("hud.ShowTip"), Calls{"hud.ShowTip TextTipsPanel auto_battle_lock()"});
  EXPECT_EQ(CallsOf("client.OperationMode").back(), "client.OperationMode 1");
  EXPECT_FALSE(manager->AutoBattleOnDisk);
}

TEST_F(ControlsTest, UnlockedAutoBattleIsStoredAndSetsTheOperationMode) {
  BattleMainUI& ui = Battle(50);
  calls.clear();
  ui.OnAutoBattleToggleClick(nullptr);
  EXPECT_TRUE(manager->AutoBattleOnDisk);
  EXPECT_EQ(CallsOf("client.OperationMode"), Calls{"client.OperationMode 2"});
}

TEST_F(ControlsTest, ChaosMatchAsksTheServerAndWaitsForItsAnswer) {
  hud->settings["chaosMatchAuto"] = 0;
  BattleMainUI& ui = Open(BattleTypes::RPVP, M::PVP_Chaos);
  ui.RefreshContainerState();
  calls.clear();
  ui.OnAutoBattleToggleClick(nullptr);
  EXPECT_EQ(CallsOf("hud.ChangeAutoBattle"), Calls{"hud.ChangeAutoBattle on"});
  // The toggle stays off after the click because only a request went out. SetAutoBattleState plays
  // the part of the server's answer and is what finally turns it on.
  EXPECT_FALSE(ui.AutoBattleToggle()->Value());
  ui.SetAutoBattleState(true);
  EXPECT_TRUE(ui.AutoBattleToggle()->Value());
}

TEST_F(ControlsTest, StrategyOrdersWaitForTheirCoolDown) {
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.ShowBossInfoContainer();
  // Sends the click straight to the object's handlers, so the cool-down has to be checked by the
  // handler and not by the pointer input.
  auto click = [&](const char* path) {
    zarn::ui::SendToHandlers(At(path), [](zarn::ui::UIEventHandler& h) { h.OnClick(); });
  };
  // Tapped before the first cool-down has run out, so no order may be sent. After 2.1 seconds the
  // same tap works.
  click("StrategyBtnContainer/togetherBtn");
  EXPECT_EQ(CallsOf("hud.Strategy"), Calls{});
  Run(2.1, 0.1);
  EXPECT_TRUE(ui.IsStrategyReady());
  click("StrategyBtnContainer/togetherBtn");
  EXPECT_FALSE(Active("StrategyBtnContainer/togetherBtn"));
  EXPECT_TRUE(Active("StrategyBtnContainer/separateBtn"));
  // One second into the new cool-down the tap on the other button is ignored. Another 1.1 seconds
  // bring the total to 2.1, and the next tap sends order 2.
  Run(1.0, 0.1);
  click("StrategyBtnContainer/separateBtn");
  EXPECT_EQ(CallsOf("hud.Strategy"), Calls{"hud.Strategy 1"});
  Run(1.1, 0.1);
  click("StrategyBtnContainer/separateBtn");
  EXPECT_EQ(CallsOf("hud.Strategy"), (Calls{"hud.Strategy 1", "hud.Strategy 2"}));
}

TEST_F(ControlsTest, MusicButtonToggles) {
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.OnMusicButtonClicked();
  ui.OnMusicButtonClicked();
  // The first press stops the music, so the panel starts out with it playing. The short prefix
  // matches every recorded hud call, which means that nothing else may be triggered.
  EXPECT_EQ(CallsOf("hud."), (Calls{"hud.StopMusic", "hud.PlayMusic"}));
}

}  // namespace
}  // namespace hud_test
