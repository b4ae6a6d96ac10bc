// The abnormal and gain states a buff puts on its carrier, with their
// bookkeeping (counts, clamps, the silence events, the team stop), the skill
// interruptions and the rows that control targeting.
#include "BuffFixture.h"

#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace {

using namespace buffs_test;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;
using Strings = std::vector<std::string>;

// The silence events posted, as "silence:<actor id>" and "end:<actor id>".
struct SilenceEvents {
  // Both handlers write to one list, so the order of silence and end can be checked too.
  Strings posted;
  void OnSilence(const std::any*, ZarnEventArgs* e) { posted.push_back("silence:" + std::to_string(*e->Data().Get(ArgKeys::actorId))); }
  void OnEnd(const std::any*, ZarnEventArgs* e) { posted.push_back("end:" + std::to_string(*e->Data().Get(ArgKeys::actorId))); }
};

class BuffControlTest : public BuffTest {
protected:
  // The handlers are added before the actors are made and before a buff is offered, so no silence
  // event of a test is missed.
  void SetUp() override {
    BuffTest::SetUp();
    auto& bus = NotificationCenter::GetInstance();
    bus.AddEventHandler(Events::SKILL_IS_SILENCE, EventHandler::Bind<&SilenceEvents::OnSilence>(silence));
    bus.AddEventHandler(Events::SKILL_SILENCE_END, EventHandler::Bind<&SilenceEvents::OnEnd>(silence));
    giver = &Actor(1);
    carrier = &Actor(2, 2);
  }
  // The center is a single instance that lives on after the test, so handlers left in it would go
  // on receiving the events of later tests.
  void TearDown() override {
    auto& bus = NotificationCenter::GetInstance();
    bus.RemoveEventHandler(Events::SKILL_IS_SILENCE, EventHandler::Bind<&SilenceEvents::OnSilence>(silence));
    bus.RemoveEventHandler(Events::SKILL_SILENCE_END, EventHandler::Bind<&SilenceEvents::OnEnd>(silence));
    BuffTest::TearDown();
  }
  BuffManager& M() { return *carrier->manager; }
  // Find returns null for a type without an entry, which counts as 0 here.
  int Count(BuffEffectType type) {
    const int* count = M().AbnormalBuffs.Find(type);
    return count ? *count : 0;
  }

  std::shared_ptr<SilenceEvents> silence = std::make_shared<SilenceEvents>();
  FakeActor* giver = nullptr;
  FakeActor* carrier = nullptr;
};

// The two stuns have different givers and ids, so they run side by side and each raises the
// counters. The events follow the change from 0 to 1 and back to 0, not every stun.
TEST_F(BuffControlTest, StackedStunsHoldUntilTheLastEndsAndSilenceIsPostedOnceEachWay) {
  FakeActor& second = Actor(3);
  LoadBuffs({Lasting(10, {{301}}, {{"buffDuration", 3}}), Lasting(11, {{301}}, {{"buffDuration", 5}})});
  Offer(*carrier, *giver, 10);
  Offer(*carrier, second, 11);
  EXPECT_EQ(M().CanNotMove_Counter, 2);
  EXPECT_EQ(Count(BuffEffectType::Stun), 2);
  EXPECT_EQ(silence->posted, Strings{"silence:2"}) << "the second stun does not post again";
  EXPECT_TRUE(carrier->CanNotCastSkill());
  // After 8 frames the buff with duration 3 is gone and the one with 5 still runs; 4 more frames
  // end that one too.
  Frames(8);  // the first has ended
  ASSERT_EQ(Live(*carrier, *giver, 10), nullptr);
  EXPECT_TRUE(M().CanNotMove());
  EXPECT_EQ(M().CanNotCast_Counter, 1);
  EXPECT_EQ(silence->posted, Strings{"silence:2"});
  Frames(4);
  ASSERT_EQ(Live(*carrier, second, 11), nullptr);
  EXPECT_EQ(M().CanNotMove_Counter, 0);
  EXPECT_EQ(M().CanNotAttack_Counter, 0);
  EXPECT_EQ(Count(BuffEffectType::Stun), 0);
  EXPECT_FALSE(carrier->CanNotCastSkill());
  EXPECT_EQ(silence->posted, (Strings{"silence:2", "end:2"}));
  // The look is asked for once per stun at start and end, unlike the silence events.
  EXPECT_EQ(carrier->Calls("state"), (Strings{"state:BeStun", "state:BeStun", "state-", "state-"}));
}

// What one buff of each abnormal or gain code does while it runs.
TEST_F(BuffControlTest, EachStateRaisesItsCountersAndAsksTheActorForItsLook) {
  struct Case {
    std::vector<double> row;
    // Expected values while the buff runs: 1 for a counter it raises and 0 for one it leaves
    // alone.
    int attack, move, cast, freeze, other;  // other: the code's own counter
    // The whole list is compared, so the order of the calls counts as well: 304 asks for the
    // colour before the state, 321 the other way round.
    Strings calls;
  };
  const std::vector<Case> cases = {
      {{301}, 1, 1, 1, 0, 0, {"state:BeStun"}},
      {{319}, 1, 1, 1, 0, 0, {"state:BeStun"}},
      {{302, 7}, 1, 1, 1, 0, 0, {"sheep:7", "state:"}},
      {{302, -1}, 1, 1, 1, 0, 0, {"sheep-", "state:"}},
      {{303}, 1, 0, 0, 0, 0, {"state:"}},
      {{304}, 1, 1, 1, 1, 0, {"color:14", "state:"}},
      {{305}, 1, 1, 1, 0, 0, {"state:BeStun"}},
      {{306}, 1, 1, 1, 0, 1, {"wind:1", "soar", "state:"}},
      {{307}, 0, 0, 0, 0, 0, {}},
      {{308}, 0, 0, 1, 0, 0, {"state:"}},
      {{310}, 0, 1, 0, 0, 0, {"state:"}},
      {{313}, 0, 0, 0, 0, 0, {}},
      {{314}, 0, 0, 1, 0, 1, {"state:", "confirm-target"}},
      {{315}, 1, 0, 0, 0, 0, {"state:"}},
      {{316}, 1, 1, 1, 0, 0, {"soar", "state:"}},
      {{317}, 1, 1, 1, 1, 0, {"state:"}},
      {{318}, 1, 1, 1, 0, 0, {"soar", "state:BeStun"}},
      {{320}, 0, 0, 0, 0, 0, {}},
      {{321}, 1, 1, 1, 1, 0, {"state:", "color:12"}},
      {{401}, 0, 0, 0, 0, 1, {}},
      {{402}, 0, 0, 0, 0, 0, {}},
      {{403}, 0, 0, 0, 0, 1, {}},
  };
  std::vector<std::vector<double>> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  LoadOnePerRow(rows);
  int id = 100;
  for (const Case& c : cases) {
    const int code = static_cast<int>(c.row[0]);
    SCOPED_TRACE(code);
    // Drops the calls made when the previous buff ended, which would otherwise stand in front of
    // this buff's.
    carrier->calls.clear();
    Offer(*carrier, *giver, id);
    const BuffManager& m = M();
    // Code 306 raises two immunity counters; the smaller of them is 1 only when both were raised.
    const int other = code == 306   ? std::min(m.Immune_All_Effect_Counter, m.Immune_All_Buff_Counter)
                      : code == 314 ? m.BeCharmed_Counter
                      : code == 401 ? m.Invincible_Counter
                      : code == 403 ? m.NotDie_Counter
                                    : 0;
    EXPECT_EQ((std::array{m.CanNotAttack_Counter, m.CanNotMove_Counter, m.CanNotCast_Counter, m.Freeze_Counter, other}),
              (std::array{c.attack, c.move, c.cast, c.freeze, c.other}));
    EXPECT_EQ(carrier->calls, c.calls);
    EXPECT_EQ(Count(static_cast<BuffEffectType>(code)), 1) << "counted even when it does nothing else";
    // The buff must end before the next case, as the counters are expected at 1 and not at a
    // running sum.
    Live(*carrier, *giver, id++)->StopWork();
  }
  // Both 302 rows show the floating text, also the one with -1.
  EXPECT_EQ(carrier->floating, Strings({"sheep", "sheep"}));
}

TEST_F(BuffControlTest, AStunStopsThePlayerTeamOnlyInModeBWhenNoPlayerHeroCanMove) {
  struct Case {
    bool modeB;
    const char* tag;
    bool teamCanMove;
    int stops;
  };
  LoadBuffs({Lasting(10, {{301}}), Lasting(11, {{303}})});
  // The first case meets all three conditions; each of the others changes one of them and must
  // give no stop.
  for (const Case c : {Case{true, "Player", false, 1}, Case{false, "Player", false, 0}, Case{true, "Enemy", false, 0},
                       Case{true, "Player", true, 0}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.modeB ? " B" : " A") + (c.teamCanMove ? " can move" : ""));
    services->modeB = c.modeB;
    services->teamCanMove = c.teamCanMove;
    services->teamStops = 0;
    carrier->tag = c.tag;
    // Code 303 blocks attacks but not movement. It goes first, so a stop made by it would turn the
    // expected 1 into 2.
    Offer(*carrier, *giver, 11);  // no movement counter: never a stop
    Offer(*carrier, *giver, 10);
    EXPECT_EQ(services->teamStops, c.stops);
    // Ends both buffs, which checks the end and also leaves the carrier free for the next case.
    M().ClearAllBuffs();
    EXPECT_EQ(services->teamStops, c.stops) << "the end stops nothing";
  }
}

TEST_F(BuffControlTest, AFreezeWhoseConditionsNeverHeldIsNotUndone) {
  LoadBuffs({Lasting(10, {{304}}, {{"effectConditions", records_test::IntRows({{1}, {5}})}})});
  // The condition is never met while the buff lasts, so it runs out without having applied its
  // row.
  services->conditionReady = false;
  Offer(*carrier, *giver, 10);
  Frames(12);
  EXPECT_EQ(Live(*carrier, *giver, 10), nullptr);
  EXPECT_EQ(M().CanNotMove_Counter, 0);
  // A wrongly undone freeze would show here, since this counter can go below 0, while the movement
  // counter is held at 0.
  EXPECT_EQ(M().Freeze_Counter, 0);
  EXPECT_TRUE(carrier->calls.empty()) << "no colour reset for a freeze never applied";
  EXPECT_TRUE(M().AbnormalBuffs.empty());
}

TEST_F(BuffControlTest, TheServerDrivenBattleCountsNothingAndOnlyTheFourCountersAreClamped) {
  services->clientBattle = false;
  LoadBuffs({Lasting(10, {{501, 0, 0, 0, 0, 0, 0, 0}})});  // any running buff to call on
  Offer(*carrier, *giver, 10);
  SingleBuff& buff = *Live(*carrier, *giver, 10);
  // The handler is called directly, so that an end can come without a start. Attack, movement and
  // cast stay at 0, while the freeze counter drops to -1.
  buff.HandleAbnormalBuffEffect({304}, false);  // an end the reports send without its start
  EXPECT_EQ(M().CanNotMove_Counter, 0);
  EXPECT_EQ(M().CanNotAttack_Counter, 0);
  EXPECT_EQ(M().CanNotCast_Counter, 0);
  EXPECT_EQ(M().Freeze_Counter, -1) << "not clamped";
  // Invincible is the fourth counter held at 0; NotDie, right after it, goes to -1.
  buff.HandleAbnormalBuffEffect({401}, false);
  EXPECT_EQ(M().Invincible_Counter, 0);
  buff.HandleAbnormalBuffEffect({403}, false);
  EXPECT_EQ(M().NotDie_Counter, -1);
  // The cast counter starts from the clamped 0, so one silence brings it to 1 and is posted. From
  // -1 it would only have reached 0.
  buff.HandleAbnormalBuffEffect({308}, true);
  EXPECT_EQ(M().CanNotCast_Counter, 1);
  EXPECT_TRUE(M().AbnormalBuffs.empty()) << "no count outside client battles";
  EXPECT_EQ(silence->posted, Strings{"silence:2"});
}

TEST_F(BuffControlTest, InterruptionsNeedACurrentSkillAndTheIdRowItsId) {
  struct Case {
    int code;
    int currentSkill;
    Strings calls;
  };
  std::vector<Json> rows;
  // The code serves as the buff id too, so the loop below can offer a buff by its code. All three
  // rows name skill 20101, but only 141 compares it with the current skill.
  for (int code : {109, 136, 141}) rows.push_back(Json{{"id", code}, {"effects", FloatRows({{static_cast<double>(code), 20101}})}});
  LoadBuffs(rows);
  // A current skill of 0 means that none is running, and then no code interrupts. 136 asks for the
  // interruption in another form than 109 and 141, which the "!" shows.
  for (const Case& c : {Case{109, 0, {}}, Case{109, 5, {"interrupt"}}, Case{136, 0, {}}, Case{136, 5, {"interrupt!"}},
                        Case{141, 5, {}}, Case{141, 20101, {"interrupt"}}, Case{141, 0, {}}}) {
    SCOPED_TRACE(std::to_string(c.code) + " with skill " + std::to_string(c.currentSkill));
    carrier->calls.clear();
    carrier->currentSkill = c.currentSkill;
    Offer(*carrier, *giver, c.code);
    EXPECT_EQ(carrier->Calls("interrupt"), c.calls);
  }
}

TEST_F(BuffControlTest, TauntAndTheNormalAttackResetAskTheActor) {
  // Both rows belong to one buff and act in row order. The taunt names the giver, actor 1, as the
  // target.
  LoadBuffs({Json{{"id", 10}, {"effects", FloatRows({{121}, {115}})}}});
  Offer(*carrier, *giver, 10);
  EXPECT_EQ(carrier->calls, (Strings{"target:1", "reset-attack"}));
}

TEST_F(BuffControlTest, SelectionBlocksAndSkillFiltersPickTheirCounterByElementOne) {
  struct Case {
    std::vector<double> row;
    // A pointer to member lets one loop read whichever counter a row should raise.
    int BuffManager::*counter;  // null: no counter changes
  };
  using B = BuffManager;
  const std::vector<Case> cases = {
      {{553, 1}, &B::CanNot_BeSelected_Except_Self_Counter}, {{553, 2}, &B::CanNot_BeSelected_By_Allies_Counter},
      {{553, 3}, &B::CanNot_BeSelected_By_Enemy_Counter},    {{553, 4}, &B::CanNot_BeSelected_Counter},
      {{553, 5}, nullptr},                                   {{534, 1}, &B::Filter_Initiative_Skill_Counter},
      {{534, 2}, &B::Filter_Passivity_Skill_Counter},        {{534, 3}, nullptr},
      {{551}, &B::CanNot_Selected_By_Auto_Release},          {{555}, &B::CanNot_BeSelected_By_Random_Counter},
  };
  // Holds every counter named in the cases, so that a row which raises a second one by mistake is
  // noticed.
  const std::vector<int B::*> all = {&B::CanNot_BeSelected_Except_Self_Counter, &B::CanNot_BeSelected_By_Allies_Counter,
                                     &B::CanNot_BeSelected_By_Enemy_Counter,    &B::CanNot_BeSelected_Counter,
                                     &B::Filter_Initiative_Skill_Counter,       &B::Filter_Passivity_Skill_Counter,
                                     &B::CanNot_Selected_By_Auto_Release,       &B::CanNot_BeSelected_By_Random_Counter};
  std::vector<std::vector<double>> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  LoadOnePerRow(rows);
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.row));
    Offer(*carrier, *giver, id);
    // For a row with a null counter the comparison is false throughout, so all eight have to stay
    // at 0.
    for (int B::*counter : all) EXPECT_EQ(M().*counter, counter == c.counter ? 1 : 0);
    Live(*carrier, *giver, id++)->StopWork();
    for (int B::*counter : all) EXPECT_EQ(M().*counter, 0);
  }
}

TEST_F(BuffControlTest, APrecedenceRowPutsTheCarrierOnTheListWhileItRuns) {
  LoadBuffs({Lasting(10, {{533}}), Lasting(11, {{533}})});
  FakeActor& other = Actor(3, 2);
  Offer(*carrier, *giver, 10);
  Offer(other, *giver, 11);
  // The list has the carriers' ids in the order they were added. Ending one buff removes its own
  // carrier and leaves the other.
  EXPECT_EQ(services->PrecedenceCampTargetIds(), (std::vector<int>{2, 3}));
  Live(*carrier, *giver, 10)->StopWork();
  EXPECT_EQ(services->PrecedenceCampTargetIds(), (std::vector<int>{3}));
}

}  // namespace
