// The boss's cast bar in the battle panel: sing and channel phases with their
// count-down, the bar chosen by the skill's operation hint, interrupt
// segments taken away hit by hit, and the interrupted look with its delayed
// hide that a new cast cancels.
#include "HudFixture.h"

#include "battle/hud/CountDownLabel.h"
#include "battle/hud/SkillProgresBar.h"
#include "battle/skills/Skill.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace hud_test {
namespace {

using ZarnGameUI::SkillProgresBar;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using Mode = SkillProgresBar::ProgressMode;

// Every test starts from a fresh panel with the boss already set as the current boss actor. A test
// drives the bar in two ways, by Cast for a new skill and by Post for an event about the running
// one, and then moves time on with Run.
class CastBarTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    // 1: sing 2 s, then channel 1 s; 2: channel 1.5 s only, four interrupting
    // hits; 3: sing 1 s with an operation hint (interrupt) on the boss bar.
    records_test::LoadTables(
        {{"skill_base", Json::array({Json{{"id", 1}, {"singDuration", 2}, {"guideDuration", 1}, {"canBeInterrupt", 1}},
                                     Json{{"id", 2}, {"guideDuration", 1.5}, {"canBeInterrupt", 4}},
                                     Json{{"id", 3}, {"singDuration", 1}, {"operationHint", records_test::IntRows({{1, 1}})}}})},
         {"skill_effect", Json::array()},
         {"buff_base", Json::array()}});
    Cache().InitConfigData();
    boss = MakeActor("Boss", BattleSide::Enemy);
    manager->SetCurrentBossActor(boss);
    SetLeftTime(100);
    Open(BattleTypes::PVE, BattleModules::PVE_Normal)
        .RefreshBattleMainUI(BattleTypes::PVE, ZarnGamePlay::BattleStates::CheckPointBattle, true);
    // The two bars are looked up once the panel is open and refreshed. Keeping both lets a test
    // check that a cast on one leaves the other in mode None.
    plain = At("BossInfoContainer/BossSkillBarWidget").GetComponent<SkillProgresBar>();
    hinted = At("BossInfoContainer/BossSickSkillBarWidget").GetComponent<SkillProgresBar>();
    // The handler writes the start flag of each hint event into the call list as "hint start" or
    // "hint end", so that a test can compare their order as well as their number.
    ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
        Events::SKILLBUTTON_OPERATE_HINT,
        ZarnNotification::EventHandler({this, "hint"}, [this](const std::any*, ZarnNotification::ZarnEventArgs* e) {
          calls.push_back(std::string("hint ") + (*e->Data().Get(ArgKeys::isHintStart) ? "start" : "end"));
        }));
  }
  static StaticConfigManager& Cache() { return StaticConfigManager::GetInstance(); }
  // Builds a new Skill on each call, so a second Cast is a new cast even for the same id. The
  // times are worked out before the panel call, since the bar runs on them.
  void Cast(int skillId) {
    boss->CurrentSkill = InstanceDataObject::Create<Skill>(skillId);
    boss->CurrentSkill->ActorId = boss->ActorId;
    // As the actor does when it starts the skill.
    boss->CurrentSkill->CalculateSingTime();
    boss->CurrentSkill->CalculateGuideTime();
    panel->ShowPlayerSkillBar(*boss);
  }
  // Sends the boss's actor id with the event. A skillId of 0 leaves the skill key out altogether,
  // which is how the interruption event is posted here.
  void Post(std::string_view event, int skillId = 0) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::actorId, boss->ActorId);
    if (skillId) args.Data().Add(ArgKeys::skillId, skillId);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }
  int ShownSegments(const SkillProgresBar& bar) const {
    int n = 0;
    for (auto* s : bar.MultistageInterruptList) n += s->Object().ActiveSelf() ? 1 : 0;
    return n;
  }

  Actor* boss = nullptr;
  SkillProgresBar* plain = nullptr;
  SkillProgresBar* hinted = nullptr;
};

TEST_F(CastBarTest, SingFillsThenTheChannelDrainsThenTheBarHides) {
  Cast(1);
  EXPECT_EQ(plain->Mode(), Mode::SingMode);
  EXPECT_EQ(plain->Widget->Alpha(), 1.0f);
  EXPECT_EQ(SpriteName("BossInfoContainer/BossSkillBarWidget/ProgressBar/NormalSlider/Foreground"), "skill_bar_boss_yellow");
  // Half of the 2 s sing gives a slider of 0.5 and leaves 1 s on the count-down.
  Run(1.0, 0.1);
  EXPECT_NEAR(plain->Slider()->Value(), 0.5f, 1e-4);
  EXPECT_NEAR(plain->CountDown()->_leftTime, 1.0f, 1e-4);
  // The total is now 2.05 s, just past the sing, so the channel has begun. The 1.1 s that follow
  // outlast its 1 s.
  Run(1.05, 0.1);
  EXPECT_EQ(plain->Mode(), Mode::OutputMode);
  Run(1.1, 0.1);
  EXPECT_EQ(plain->Mode(), Mode::None);
  EXPECT_EQ(plain->Widget->Alpha(), 0.0f);
}

TEST_F(CastBarTest, AnOperationHintUsesTheHintBarAndAsksTheButtons) {
  Cast(3);
  EXPECT_EQ(hinted->Mode(), Mode::SingMode);
  EXPECT_EQ(plain->Mode(), Mode::None);
  EXPECT_EQ(LabelText("BossInfoContainer/BossSickSkillBarWidget/OP_Hint"), "skill_operationHint_1()");
  // Skill 3 sings for 1 s and has no channel, so 1.2 s cover the whole cast and the end hint must
  // have come.
  Run(1.2, 0.1);
  EXPECT_EQ(CallsOf("hint"), (Calls{"hint start", "hint end"}));
}

TEST_F(CastBarTest, InterruptSegmentsGoHitByHitAndAnIndexBeyondThemTakesTheLast) {
  Cast(2);
  EXPECT_EQ(plain->Mode(), Mode::OutputMode);
  ASSERT_EQ(plain->MultistageInterruptList.size(), 4u);
  EXPECT_EQ(plain->MultistageInterruptList[0]->Width(), 148);
  EXPECT_EQ(ShownSegments(*plain), 4);
  // The event carries no count, so InterruptCount has to be set on the skill first. The remaining
  // count is also the index of the segment that goes: 3 hides entry 3, then 2 hides entry 2.
  for (int remaining : {3, 2}) {
    boss->CurrentSkill->InterruptCount = remaining;
    Post(Events::SKILL_ADD_INTERRUPT_COUNT, 2);
  }
  EXPECT_FALSE(plain->MultistageInterruptList[3]->Object().ActiveSelf());
  EXPECT_FALSE(plain->MultistageInterruptList[2]->Object().ActiveSelf());
  EXPECT_EQ(ShownSegments(*plain), 2);
  // 9 lies past the four entries and is taken as the last index, 3.
  boss->CurrentSkill->InterruptCount = 9;
  Post(Events::SKILL_ADD_INTERRUPT_COUNT, 2);
  EXPECT_EQ(ShownSegments(*plain), 2);  // the last was already gone
  Post(Events::SKILL_ADD_INTERRUPT_COUNT, 77);  // another skill
  EXPECT_EQ(ShownSegments(*plain), 2);
}

TEST_F(CastBarTest, AnInterruptionFreezesThenHidesUnlessANewCastComes) {
  Cast(1);
  Run(0.5, 0.1);
  Post(Events::SKILL_IS_INTERRUPTING);
  EXPECT_EQ(plain->Mode(), Mode::None);
  EXPECT_EQ(SpriteName("BossInfoContainer/BossSkillBarWidget/ProgressBar/NormalSlider/Foreground"), "skill_bar_beInterrupt");
  const float frozen = plain->Slider()->Value();
  Run(0.3, 0.1);
  EXPECT_EQ(plain->Slider()->Value(), frozen);
  EXPECT_EQ(plain->Widget->Alpha(), 1.0f);
  Run(0.3, 0.1);
  EXPECT_EQ(plain->Widget->Alpha(), 0.0f);

  // A new cast within the half second keeps the bar.
  Cast(1);
  Post(Events::SKILL_IS_INTERRUPTING);
  Cast(1);
  // 0.7 s is longer than the delay of the hide but shorter than the 2 s sing. A hide left over
  // from the interruption would show here as alpha 0.
  Run(0.7, 0.1);
  EXPECT_EQ(plain->Widget->Alpha(), 1.0f);
  EXPECT_EQ(plain->Mode(), Mode::SingMode);
}

TEST_F(CastBarTest, TheBarStandsStillDuringAStory) {
  Cast(1);
  // Outside a story the same second would bring the 2 s sing to 0.5.
  clientBattle->CurrentState = ZarnGamePlay::BattleStates::StoryMode;
  Run(1, 0.1);
  EXPECT_EQ(plain->Slider()->Value(), 0.0f);
}

}  // namespace
}  // namespace hud_test
