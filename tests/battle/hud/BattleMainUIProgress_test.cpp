// The battle panel's progress displays: the time left and its last ten
// seconds, the replay skip count-down, the stars, the escort progress and the
// ping of multiplayer battles.
#include "HudFixture.h"

namespace hud_test {
namespace {

using M = BattleModules;

class ProgressTest : public HudTest {};

TEST_F(ProgressTest, TheDefaultServicesReadTheSectionsOfTheClientBattle) {
  // The level row holds two sections, which is where the expected count of 2 comes from. The
  // tables are loaded first, then the config is built from them, and the level is looked up last;
  // another order would look up a level that does not exist yet.
  records_test::LoadTables({{"map_base", Json::array({Json{{"id", 1}, {"type", 1}}})},
                            {"map_general", Json::array({Json{{"id", 1}, {"sections", records_test::FloatRows({{1, 1, 0}, {2, 1, 0}})}}})}});
  StaticConfigManager::GetInstance().InitConfigData();
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  const ZarnGameUI::BattleHudServices defaults;
  EXPECT_EQ(defaults.BattleSectionsCount(), 2);
  EXPECT_EQ(defaults.CurrentBattleSection(), 1) << "the first section, counted from 1";
  // Without an instance both getters have to answer 0 instead of reaching through the null
  // pointer.
  ZarnGamePlay::ClientBattleManager::Instance = nullptr;
  EXPECT_EQ(defaults.BattleSectionsCount(), 0) << "no client battle, no sections";
  EXPECT_EQ(defaults.CurrentBattleSection(), 0);
}

TEST_F(ProgressTest, TimeLeftText) {
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.RefreshContainerState();
  // The hours appear once there are some: 3725 s is 3600 + 2 * 60 + 5, so "01:02:05", while 75 s
  // stays at "01:15". Fractions are cut, not rounded: 59.9 s reads "00:59", not "01:00".
  for (auto [seconds, text] : {std::pair{75.0f, "01:15"}, {3725.0f, "01:02:05"}, {59.9f, "00:59"}}) {
    SetLeftTime(seconds);
    // The label is written during a frame, so the new time needs one before it can be read.
    engine->Frame(kDt);
    EXPECT_EQ(LabelText("BattleInfoContainer/leftTimeLabel"), text) << seconds;
  }
}

TEST_F(ProgressTest, LastTenSecondsPulseOncePerSecondAndTheEndReplaysOnce) {
  Open(BattleTypes::PVE, M::PVE_Normal);
  // From 11 s down to 0, the same second seen on many frames.
  SetLeftTime(11);
  calls.clear();
  std::vector<std::string> shown;
  int endReplays = 0;
  // The effect is switched off by hand so that its activation at the end of the count can be seen
  // as a change.
  At("TimeEndEffect").SetActive(false);
  // Steps of a quarter second are exact in a float, so whole seconds are hit precisely. The loop
  // runs on to -0.25, which also covers frames after the time is up.
  for (float left = 11; left > -0.5f; left -= 0.25f) {
    manager->BattleUsedTime = 11 - left;
    // The state before the frame is kept, so a replay is counted when the effect turns on and not
    // for each frame it stays on.
    const bool endWasActive = Active("TimeEndEffect");
    engine->Frame(kDt);
    if (!endWasActive && Active("TimeEndEffect")) ++endReplays;
    // A text is recorded when it differs from the last one, so the four frames from 10.75 to 10
    // give a single "10". A "0" would be recorded too if the label showed it, and the expected
    // list has none.
    if (Active("TenSecondsCountDown") && (shown.empty() || shown.back() != LabelText("TenSecondsCountDown")))
      shown.push_back(LabelText("TenSecondsCountDown"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  // One sound for each of the ten numbers, although each number is seen on several frames.
  EXPECT_EQ(CallsOf("hud.Sound").size(), 10u);
  EXPECT_FALSE(Active("TenSecondsCountDown"));
  EXPECT_EQ(endReplays, 1);
  // Time added: the count runs again, 10.9 s counting as 10.
  SetLeftTime(10.9f);
  engine->Frame(kDt);
  EXPECT_TRUE(Active("TenSecondsCountDown"));
  EXPECT_EQ(LabelText("TenSecondsCountDown"), "10");
}

TEST_F(ProgressTest, AllianceBossLeavesWhenTheTimeRunsOut) {
  Open(BattleTypes::MPVE, M::MPVE_ALLIANCEBOSS);
  SetLeftTime(0.5f);
  engine->Frame(kDt);
  // A second frame runs with the time still out, yet exactly one quit call is expected, so leaving
  // must not repeat.
  engine->Frame(kDt);
  EXPECT_EQ(CallsOf("hud.Quit"), Calls{"hud.QuitAllianceBoss normal"});
  EXPECT_FALSE(panel->Object().ActiveSelf());
}

TEST_F(ProgressTest, ReplaySkipCountsSixSecondsOnEveryReplay) {
  BattleMainUI& ui = Open(BattleTypes::PVP, M::None);
  // The second round proves that showing the container starts over: the count is back at 6 and the
  // skip button hidden again, although the first round ended with it visible.
  for (int replay = 0; replay < 2; ++replay) {
    SCOPED_TRACE(replay);
    ui.ShowPVPContaier();
    // The text right after the show is the first entry and each second adds one, which makes seven
    // entries from 6 to 0.
    std::vector<std::string> counts{LabelText("PVPContainer/CountDownLabel")};
    for (int s = 0; s < 6; ++s) {
      EXPECT_FALSE(Active("PVPContainer/SkipButton")) << s;
      Run(1.0);
      counts.push_back(LabelText("PVPContainer/CountDownLabel"));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"ui_pvp_skip_countDown(6)", "ui_pvp_skip_countDown(5)",
                                                "ui_pvp_skip_countDown(4)", "ui_pvp_skip_countDown(3)",
                                                "ui_pvp_skip_countDown(2)", "ui_pvp_skip_countDown(1)",
                                                "ui_pvp_skip_countDown(0)"}));
    EXPECT_TRUE(Active("PVPContainer/SkipButton"));
    // The label is hidden through its alpha, so its last text, the one with 0, can still be read.
    EXPECT_EQ(Alpha("PVPContainer/CountDownLabel"), 0.0f);
  }
  calls.clear();
  // The click is sent by the name of its handler, so renaming that method breaks this without a
  // compile error.
  zarn::ui::SendUIMessage(panel->Object(), "OnClickSkipPVPBattle");
  EXPECT_EQ(CallsOf("hud.Skip"), Calls{"hud.SkipPVP"});
}

TEST_F(ProgressTest, StarsFollowTheBattlesStarStates) {
  // The list at the end of the row holds the star rules: two here, matching the two star states
  // set below.
  LoadLevels({{1001, 1, 60, {11, 12}}});
  manager->SetCurrentMapLevelItem(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1001));
  using Star = BattleManager::BattleStarLevelState;
  // The battle shares this vector, so a later change to an element reaches it without setting the
  // list again.
  manager->CurrentBattleStar = std::make_shared<std::vector<Star>>(std::vector<Star>{{}, {}});
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  EXPECT_FALSE(Active("StarRuleContainer"));
  ui.RefreshContainerState();
  EXPECT_TRUE(Active("StarRuleContainer"));
  (*manager->CurrentBattleStar)[1].IsCompleted = true;
  // The state at index 1 is drawn by star2, as the sprites count from 1 and the states from 0.
  ui.RefreshBattleStar();
  EXPECT_EQ(SpriteName("StarRuleContainer/star1"), "star_off");
  EXPECT_EQ(SpriteName("StarRuleContainer/star2"), "star_on");

  // A level without star rules never shows them.
  LoadLevels({{1002, 1, 60, {}}});
  manager->SetCurrentMapLevelItem(ZarnGamePlay::StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1002));
  Open(BattleTypes::PVE, M::PVE_Normal).RefreshContainerState();
  EXPECT_FALSE(Active("StarRuleContainer"));
}

TEST_F(ProgressTest, WaveTexts) {
  // The battle reports section 2, yet the label starts at wave 1 when the panel opens; the refresh
  // for the check point battle brings it to 2.
  hud->section = 2;
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  EXPECT_EQ(LabelText("BattleInfoContainer/sectionLabel"), "ui_battleMainUI_wave(1,3)");
  ui.RefreshBattleMainUI(BattleTypes::PVE, ZarnGamePlay::BattleStates::CheckPointBattle, false);
  EXPECT_EQ(LabelText("BattleInfoContainer/sectionLabel"), "ui_battleMainUI_wave(2,3)");

  // The bounty mode writes to a label in its own container, and shows section 2 at once with a
  // total of 0.
  Open(BattleTypes::MPVE, M::MPVE_Bounty);
  EXPECT_EQ(LabelText("BountyInfoContainer/sectionLabel"), "ui_battleMainUI_wave(2,0)");
}

// One panel shown in turn for modes whose section label counts rounds (one
// argument) or waves (two): each label has exactly its own arguments.
TEST_F(ProgressTest, TheSectionLabelOfEachModeShownInTurnHasItsOwnArguments) {
  hud->section = 2;
  // The round is read from the manager, so the expected text follows whatever round it starts
  // with.
  const std::string round = "ui_battleMainUI_level(" + std::to_string(manager->GetEndlessChallengeRound()) + ")";
  const struct {
    M mode;
    std::string label;
  } shown[] = {{M::PVE_ENDLESS_CHALLENGE, round},
               {M::PVE_Normal, "ui_battleMainUI_wave(1,3)"},
               {M::PVE_ENDLESS_CHALLENGE, round},
               {M::PVE_Normal, "ui_battleMainUI_wave(1,3)"}};
  // Going back and forth between the modes catches arguments left over from the previous text,
  // such as a wave total that stays behind when the label counts rounds.
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    Open(BattleTypes::PVE, shown[i].mode);
    EXPECT_EQ(LabelText("BattleInfoContainer/sectionLabel"), shown[i].label) << "showing " << i;
  }
}

// The default services fill a text's placeholders from its arguments, as
// many as are given; the placeholders beyond them stay as they are.
TEST_F(ProgressTest, TheDefaultServicesFillAsManyPlaceholdersAsTheTextHasArguments) {
  // Placeholders count from 1 and take the arguments in order: with one argument "a", just {1} is
  // replaced. The cases run from no argument to seven, one more than the text can take, and the
  // seventh is dropped.
  records_test::LoadTexts({{"hud_test_six", "{1}-{2}-{3}-{4}-{5}-{6}"}});
  const ZarnGameUI::BattleHudServices defaults;
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {{{}, "{1}-{2}-{3}-{4}-{5}-{6}"},
               {{"a"}, "a-{2}-{3}-{4}-{5}-{6}"},
               {{"a", "b", "c", "d"}, "a-b-c-d-{5}-{6}"},
               {{"a", "b", "c", "d", "e"}, "a-b-c-d-e-{6}"},
               {{"a", "b", "c", "d", "e", "f"}, "a-b-c-d-e-f"},
               {{"a", "b", "c", "d", "e", "f", "g"}, "a-b-c-d-e-f"}};
  for (const auto& c : cases) {
    EXPECT_EQ(defaults.Text("hud_test_six", c.args), c.text) << c.args.size() << " arguments";
  }
}

TEST_F(ProgressTest, EscortProgressEveryTenthOfASecondAndEmptyForAPathOfNoLength) {
  hud->stratagems = 1;
  // The escort bar is 25 of 100, so 0.25. The player's bar stands at 0.5, which is 25 + 25 of 100.
  hud->escort = {25, 100, 25};
  BattleMainUI& ui = Open(BattleTypes::PVE, M::PVE_Normal);
  ui.RefreshContainerState();
  EXPECT_TRUE(Active("StratagemProgressContainer"));
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/StratagemProgress"), 0.25f);
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/PlayerProgress"), 0.5f);
  hud->escort = {50, 100, 25};
  // After 0.05 s the tenth of a second is not full and the old value stays; the next 0.06 s bring
  // the sum to 0.11 and the bar moves to 50 / 100.
  engine->Frame(0.05);
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/StratagemProgress"), 0.25f);
  engine->Frame(0.06);
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/StratagemProgress"), 0.5f);
  // A length of 0 cannot be divided by, so both bars have to come out as 0. The frame of 0.11 s
  // makes sure an update falls due.
  hud->escort = {0, 0, 0};
  engine->Frame(0.11);
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/StratagemProgress"), 0.0f);
  EXPECT_FLOAT_EQ(BarValue("StratagemProgressContainer/PlayerProgress"), 0.0f);
}

TEST_F(ProgressTest, PingQualityByValue) {
  struct Case {
    int ping;
    const char* sprite;
    const char* text;
    zarn::engine::Color colour;
  };
  const zarn::engine::Color red{1, 0, 0, 1}, yellow{1, 235.0f / 255, 4.0f / 255, 1}, green{0, 1, 0, 1};
  // The values sit on both sides of the limits: green up to 59, yellow from 60 to 149, red from
  // 150. Red shows a fixed "500ms" whatever the value, and a negative ping is treated as red too.
  const Case cases[] = {{0, "ping_green", "0ms", green},     {59, "ping_green", "59ms", green},
                        {60, "ping_yellow", "60ms", yellow}, {149, "ping_yellow", "149ms", yellow},
                        {150, "ping_red", "500ms", red},     {300, "ping_red", "500ms", red},
                        {-1, "ping_red", "500ms", red}};
  Open(BattleTypes::MPVE, M::None);
  EXPECT_EQ(panel->PingNumberString().size(), 302u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ping);
    hud->ping = c.ping;
    // A run shorter than the interval would leave the previous case's sprite and text on the
    // display.
    Run(5.1, 0.1);  // the display refreshes every 5 s
    EXPECT_EQ(SpriteName("NetworkSignal"), c.sprite);
    EXPECT_EQ(LabelText("NetworkPing"), c.text);
    EXPECT_EQ(At("NetworkPing").GetComponent<zarn::ui::UILabel>()->GetColor(), c.colour);
  }
}

}  // namespace
}  // namespace hud_test
