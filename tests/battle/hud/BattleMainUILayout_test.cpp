// The battle panel's set-up and container layout by battle type and game
// mode, its start effects (whose callers are always called back), the mask,
// the back key, the foreground return and the show and hide events.
#include "HudFixture.h"

#include "platform/ui/UIEvents.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace hud_test {
namespace {

using M = BattleModules;

// Lays out the battle panel for different battle types and modes and checks which containers, side
// panels and effects result. A test sets the boss, the progress or the guide flag first, then
// calls Open and usually RefreshContainerState, so the layout sees the finished conditions.
// Containers are checked by their active state, and requests to the rest of the game by the order
// of recorded calls. Later tests cover callbacks and notifications that arrive while the panel is
// open or already hidden.
class LayoutTest : public HudTest {};

TEST_F(LayoutTest, ContainersByBattleTypeAndMode) {
  struct Case {
    const char* name;
    BattleTypes type;
    M mode;
    bool boss;
    bool mpveButtons, battleInfo, pvpTime, autoBattle, setting, bounty;
    const char* sideTip;  // the side panel opened, "" for none
  };
  // Every row runs on the same fixture, so containers switched on by one row must be switched off
  // again by the next. The endless challenge is the one client row that keeps its battle
  // information with a boss present.
  const Case cases[] = {
      {"replay", BattleTypes::PVP, M::None, false, false, false, true, false, false, false, ""},
      {"real-time pvp", BattleTypes::RPVP, M::None, false, false, false, true, false, true, false, ""},
      {"multiplayer", BattleTypes::MPVE, M::MPVE_Team_Instance, false, true, false, false, false, true, false,
       "BattleStatisticDataTipPanel"},
      {"bounty", BattleTypes::MPVE, M::MPVE_Bounty, false, true, false, false, false, true, true, "BattleStatisticDataTipPanel"},
      {"client, no boss", BattleTypes::PVE, M::PVE_Normal, false, false, true, false, true, true, false, ""},
      {"client with a boss", BattleTypes::PVE, M::PVE_Normal, true, false, false, false, true, true, false, ""},
      {"endless with a boss", BattleTypes::PVE, M::PVE_ENDLESS_CHALLENGE, true, false, true, false, true, true, false, ""},
      {"race challenge", BattleTypes::PVE, M::PVE_RaceChallenge, false, false, true, false, false, true, false,
       "RaceChallengeBattleUI true"},
      {"alliance boss", BattleTypes::MPVE, M::MPVE_ALLIANCEBOSS, false, true, false, false, false, true, false,
       "AllianceBossBattleUI"},
  };
  hud->playerData["user_mission&&progress"] = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* boss = c.boss ? MakeActor("Boss", BattleSide::Enemy) : nullptr;
    // Also called with null, which takes away the boss left by an earlier row.
    manager->SetCurrentBossActor(boss);
    BattleMainUI& ui = Open(c.type, c.mode);
    // Drops whatever Open recorded, so the tips compared below come from RefreshContainerState
    // alone.
    calls.clear();
    ui.RefreshContainerState();
    EXPECT_EQ(Active("MPVEButtonsContainer"), c.mpveButtons);
    EXPECT_EQ(Active("BattleInfoContainer"), c.battleInfo);
    EXPECT_EQ(Active("PVPTimeContainer"), c.pvpTime);
    EXPECT_EQ(Active("AutoBattleContainer"), c.autoBattle);
    EXPECT_EQ(Active("SettingButton"), c.setting);
    EXPECT_EQ(Active("BountyInfoContainer"), c.bounty);
    const Calls tips = CallsOf("hud.ShowTip");
    // Compares the whole list, so a second side panel, or one opened in a mode that should have
    // none, fails the row as well.
    EXPECT_EQ(tips, std::string(c.sideTip).empty() ? Calls{} : Calls{std::string("hud.ShowTip ") + c.sideTip});
  }
}

TEST_F(LayoutTest, EndlessWithABossShowsTheWaveAloneAtHeightZero) {
  manager->SetCurrentBossActor(MakeActor("Boss", BattleSide::Enemy));
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_ENDLESS_CHALLENGE);
  ui.RefreshContainerState();
  // The time is hidden through its alpha while the container stays active, because the wave label
  // in the same container still has to be seen.
  EXPECT_EQ(Alpha("BattleInfoContainer/leftTimeLabel"), 0.0f);
  const auto p = At("BattleInfoContainer/sectionLabel").GetTransform().LocalPosition();
  EXPECT_EQ(p.y, 0.0f);
  // The wave label of the endless challenge counts rounds.
  EXPECT_EQ(LabelText("BattleInfoContainer/sectionLabel").rfind("ui_battleMainUI_level(", 0), 0u);
}

TEST_F(LayoutTest, ChaosMatchAutoBattleRule) {
  for (float chaosMatchAuto : {1.0f, 0.0f}) {
    SCOPED_TRACE(chaosMatchAuto);
    hud->settings["chaosMatchAuto"] = chaosMatchAuto;
    BattleMainUI& ui = Open(BattleTypes::RPVP, M::PVP_Chaos);
    ui.RefreshContainerState();
    EXPECT_EQ(Active("AutoBattleContainer"), chaosMatchAuto != 1);
    // With the setting at 1 the container is off while the speed button inside it is on. Active
    // therefore reports an object's own switch, not whether its parents are shown.
    EXPECT_EQ(Active("AutoBattleContainer/TimeScale"), chaosMatchAuto == 1);
    EXPECT_FALSE(Active("AutoBattleContainer/Checkbox/Lock"));
    EXPECT_FALSE(ui.AutoBattleToggle()->Value());
  }
}

TEST_F(LayoutTest, GuidesHideTheSettingAndAutoBattle) {
  // Set before Open. Without the guide the same battle type and mode show both the setting button
  // and the auto-battle container.
  hud->firstBattleGuide = true;
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.RefreshContainerState();
  EXPECT_FALSE(Active("SettingButton"));
  EXPECT_FALSE(Active("AutoBattleContainer"));
}

TEST_F(LayoutTest, SidePanelOpenedOnEveryLayoutAndClosedWithThePanel) {
  BattleMainUI& ui = Open(BattleTypes::MPVE, M::MPVE_XP_Temple);
  calls.clear();
  ui.RefreshContainerState();
  ui.RefreshContainerState();
  ui.DeactiveBattleUI();
  // Two layouts give two open calls, so the panel does not skip a side panel that is already open.
  // Hiding closes it once, before the tips and the settings.
  EXPECT_EQ(CallsOf("hud."), (Calls{"hud.ShowTip BattleStatisticDataTipPanel", "hud.ShowTip BattleStatisticDataTipPanel",
                                    "hud.CloseTip BattleStatisticDataTipPanel", "hud.CloseTip SkillTipsPanel",
                                    "hud.CloseTip BattleSettingPanel"}));
  EXPECT_FALSE(ui.Object().ActiveSelf());
}

TEST_F(LayoutTest, StartEffectCallsBackAfterItsTimeOrAtOnceWithoutAPanel) {
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  int called = 0;
  // The effect lasts between 1.4 and 1.6 seconds: the counter is still 0 at the first mark and 1
  // at the second. The lambda holds the counter by reference, so it must be declared outside the
  // call.
  ui.PlayBattleStartEffect([&] { ++called; });
  EXPECT_TRUE(Active("BattleStartEffect"));
  EXPECT_EQ(CallsOf("hud.Sound"), Calls{"hud.Sound 2020"});
  Run(1.4);
  EXPECT_EQ(called, 0);
  Run(0.2);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(Active("BattleStartEffect"));

  // Hidden during the wait: the caller still goes on.
  ui.PlayNemesisIncomingEffect([&] { ++called; });
  // Hiding the panel cuts the wait short and calls back at once, so the counter is already 2
  // without any time passing.
  ui.DeactiveBattleUI();
  EXPECT_EQ(called, 2);
  // Played while hidden: called back at once.
  ui.PlayBattleStartEffect([&] { ++called; });
  EXPECT_EQ(called, 3);
  // Runs longer than the effect to show that neither of the callbacks made early comes a second
  // time.
  Run(2);
  EXPECT_EQ(called, 3);
}

TEST_F(LayoutTest, SmallHandlers) {
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.SetMaskState(true);
  // Switched on twice and off once: the mask is a plain flag and not a count, so one call is
  // enough to remove it.
  ui.SetMaskState(true);
  EXPECT_TRUE(Active("MaskContainer"));
  ui.SetMaskState(false);
  EXPECT_FALSE(Active("MaskContainer"));

  // The number selects the text, here skill_marked_3, and so has to match an existing text key.
  ui.SetMarkdeEffect(true, 3);
  EXPECT_TRUE(Active("MarkedTip"));
  EXPECT_EQ(LabelText("MarkedTip/Label"), "skill_marked_3()");
  ui.SetMarkdeEffect(false, 3);
  EXPECT_FALSE(Active("MarkedTip"));

  // The back key opens the setting panel, then resumes the battle and closes it.
  calls.clear();
  ui.OnClosePanelByDevice();
  // The same key press does the opposite the second time, so the panel has to know that the
  // settings are open. Closing them also turns the music back on.
  ui.OnClosePanelByDevice();
  EXPECT_EQ(CallsOf("hud."), (Calls{"hud.ShowTip BattleSettingPanel", "hud.CloseTip BattleSettingPanel"}));
  EXPECT_EQ(CallsOf("env.Music"), Calls{"env.Music on"});

  // The chat button of a multiplayer battle opens the chat panel.
  Open(BattleTypes::MPVE, M::None).RefreshContainerState();
  calls.clear();
  zarn::ui::SendToHandlers(At("MPVEButtonsContainer/chat_button"), [](zarn::ui::UIEventHandler& h) { h.OnClick(); });
  EXPECT_EQ(CallsOf("hud."), Calls{"hud.ShowPanel ChatPanel"});
}

TEST_F(LayoutTest, ForegroundReturnOpensTheSettingsOnlyInAClientBattleOutsideTheLoading) {
  struct Case {
    BattleTypes type;
    bool loading;
    bool opens;
  };
  for (const Case& c : {Case{BattleTypes::PVE, false, true}, Case{BattleTypes::PVE, true, false},
                        Case{BattleTypes::MPVE, false, false}}) {
    Open(c.type, M::None);
    // Set after Open, so the loading state has to be read when the event arrives and not when the
    // panel is laid out.
    hud->loading = c.loading;
    calls.clear();
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::GAME_ENTER_FOREGROUND);
    EXPECT_EQ(CallsOf("hud.ShowTip"), c.opens ? Calls{"hud.ShowTip BattleSettingPanel"} : Calls{});
  }
}

TEST_F(LayoutTest, HideAndShowEventsChangeOnlyTheWholePanelsAlpha) {
  Open(BattleTypes::PVE, M::PVE_Normal);
  // The mask serves as a witness: it must stay active through both events, which shows that hiding
  // does not touch the containers.
  panel->SetMaskState(true);
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.PostNotification(ZarnNotification::Events::HIDE_BATTLE_UI);
  EXPECT_EQ(panel->Object().GetComponent<zarn::ui::UIWidget>()->Alpha(), 0.0f);
  EXPECT_TRUE(Active("MaskContainer"));
  center.PostNotification(ZarnNotification::Events::SHOW_BATTLE_UI);
  EXPECT_EQ(panel->Object().GetComponent<zarn::ui::UIWidget>()->Alpha(), 1.0f);
  EXPECT_TRUE(Active("MaskContainer"));
  // A hidden panel no longer listens.
  panel->Object().SetActive(false);
  // The alpha was 1 before this event, so a panel that still listened would be at 0 afterwards.
  center.PostNotification(ZarnNotification::Events::HIDE_BATTLE_UI);
  EXPECT_EQ(panel->Object().GetComponent<zarn::ui::UIWidget>()->Alpha(), 1.0f);
}

}  // namespace
}  // namespace hud_test
