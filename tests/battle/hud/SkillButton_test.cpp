// The skill button made from its template, driven by the skill events of the
// bus and by taps: the state each event or tap leads to, charges, the server
// battle's wait for its cool-down, long presses, the chaos match's automatic
// play, and the revive prices.
#include "HudFixture.h"

#include "battle/hud/CountDownLabel.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/SkillButton.h"
#include "battle/skills/Skill.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "platform/engine/Asset.h"
#include "shell/AssetLoader.h"
#include "shell/Events.h"
#include "shell/PoolManager.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace hud_test {
namespace {

using ZarnGameUI::SkillButton;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using S = SkillButton::SkillStatus;

// Drives a SkillButton from outside as the battle would: events are posted on the notification
// bus, taps and presses are called on the button, and frames move its timers. The results are read
// from the button's status and widgets, and from a shared list of recorded calls to the HUD, the
// client battle and the bus. Each id below names a row of the skill table built in SetUp, and the
// row's fields decide which path the button takes. Tests that depend on the battle type, module or
// guide flags set them before they make the button.
constexpr int kSmall = 10, kBig = 11, kCharged = 12, kTrigger = 13, kChooser = 14, kInterrupter = 15, kCanceller = 16;

// Holds one owner and the skill of the button made last. Post speaks for that pair, so a test with
// several buttons addresses the newest one's skill.
class SkillButtonTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    // The tables are loaded before InitConfigData, which builds the configuration from them; in
    // the other order the skills made later would not find these rows.
    records_test::LoadTables(
        {{"skill_base", Json::array({Json{{"id", kSmall}, {"releaseType", 2}, {"icon", "Icons/small"}},
                                     Json{{"id", kBig}, {"releaseType", 3}, {"icon", "Icons/big"}},
                                     Json{{"id", kCharged}, {"releaseType", 2}, {"releaseCount", 3}},
                                     Json{{"id", kTrigger}, {"releaseType", 2}, {"operateTypes", Ints({2})}},
                                     Json{{"id", kChooser}, {"releaseType", 2}, {"operateTypes", Ints({1})}},
                                     Json{{"id", kInterrupter}, {"releaseType", 2}, {"strategy", Ints({4, 1})}},
                                     Json{{"id", kCanceller}, {"releaseType", 2}, {"operateTypes", Ints({3})}}})},
         {"skill_effect", Json::array()},
         {"buff_base", Json::array()},
         {"map_base", Json::array({Json{{"id", 1}, {"type", 1}, {"revivePrice", Ints({10, 5, 30, 20, 10, 50})}},
                                   Json{{"id", 2}, {"type", 1}, {"revivePrice", Ints({10, 5})}}})},
         {"map_general", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}});
    StaticConfigManager::GetInstance().InitConfigData();
    // A client battle is the default; tests of the server battle switch the type themselves.
    manager->SetCurrentBattleType(BattleTypes::PVE);
    owner = MakeActor("Player", BattleSide::Player);
    // Events carry only the actor's id, so the owner is registered under it for lookups through
    // the manager.
    manager->AllActors[owner->ActorId] = owner;
    // Writes each release into the call list as "released" and the skill's id, so that tests can
    // check both whether and what was released.
    ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
        Events::SKILL_RELEASED, ZarnNotification::EventHandler({this, "released"}, [this](const std::any*, ZarnNotification::ZarnEventArgs* e) {
          calls.push_back("released " + std::to_string(*e->Data().Get(ArgKeys::skillId)));
        }));
  }
  // Replaces the fixture's skill and returns a button made from the real panel template. No event
  // has been posted yet, so a test that needs a ready skill must post that itself.
  SkillButton& Button(int skillId) {
    skill = InstanceDataObject::Create<Skill>(skillId);
    skill->ActorId = owner->ActorId;
    auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("SkillButton"), nullptr)->GetComponent<SkillButton>();
    button->InitSkillData(skill);
    return *button;
  }
  // Sends an event for the current skill and owner. The two cool-down arguments go together:
  // without leftCD neither is added, and initCD is then ignored.
  void Post(std::string_view event, std::optional<float> leftCD = std::nullopt, bool initCD = false) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::skillId, skill->ItemID());
    args.Data().Add(ArgKeys::actorId, owner->ActorId);
    if (leftCD) {
      args.Data().Add(ArgKeys::leftCDTime, *leftCD);
      args.Data().Add(ArgKeys::isInitCD, initCD);
    }
    // The arguments live on this function's stack and are passed by address, so they are valid
    // only during the call.
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }
  // Calls the click handler alone, with no press or release around it; the long-press test adds
  // those itself.
  static void Tap(SkillButton& b) { b.OnClick(); }
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF.
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  Actor* owner = nullptr;
  // Shared with the button, so a test can change charges or cool-down times on it and the button
  // sees them.
  std::shared_ptr<Skill> skill;
};

TEST_F(SkillButtonTest, EventsLeadToTheirStates) {
  SkillButton& b = Button(kBig);
  EXPECT_EQ(b.Status(), S::None);
  struct Step {
    const char* what;
    std::function<void()> act;
    S expected;
    const char* icon;
  };
  // The steps run on one button and each starts from the state the one before left, so their order
  // is part of the test. The foreign event, for example, proves something only because the button
  // is in cool-down at that point.
  const Step steps[] = {
      {"initial cool-down", [&] { Post(Events::SKILL_IS_CD, 5.0f, true); }, S::InInitCD, ""},
      {"ready", [&] { Post(Events::SKILL_IS_READY); }, S::Ready, "Icons/big"},
      {"cool-down", [&] { Post(Events::SKILL_IS_CD, 8.0f); }, S::InCD, ""},
      {"another skill's ready is ignored",
       [&] {
         ZarnNotification::ZarnEventArgs args;
         // The actor is the right one and only the skill id differs, so it is the skill id that
         // must keep the event out.
         args.Data().Add(ArgKeys::skillId, 999);
         args.Data().Add(ArgKeys::actorId, owner->ActorId);
         ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::SKILL_IS_READY, nullptr, &args);
       },
       S::InCD, ""},
      {"death", [&] { Post(Events::ACTOR_IS_DEAD); }, S::Disable, ""},
      {"birth keeps the state", [&] { Post(Events::ACTOR_IS_BIRTH); }, S::Disable, ""},
      {"the revived skill's ready", [&] { Post(Events::SKILL_IS_READY); }, S::Ready, "Icons/big"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(b.Status(), step.expected) << step.what;
    if (*step.icon) {
      EXPECT_EQ(b.SkillIcon->texture, step.icon) << step.what;
    }
  }
  // The cover belongs to death, and the last ready event must have taken it away.
  EXPECT_EQ(b.DisableCover->Alpha(), 0.0f);
}

TEST_F(SkillButtonTest, ASpentChargeLocksForHalfASecondThenTheButtonIsReadyAgain) {
  SkillButton& b = Button(kCharged);
  EXPECT_TRUE(b.ChargeUI->ActiveSelf());
  // The count is set before the event because it decides the outcome: with 2 left the button goes
  // to InChargeCD, with 0 to InCD.
  skill->ReleaseCount = 2;
  Post(Events::SKILL_IS_CD, 6.0f);
  EXPECT_EQ(b.Status(), S::InChargeCD);
  EXPECT_EQ(b.ReleaseCount->Text(), "2");
  // The event said 6 seconds, but the lock counts down from its own half second.
  EXPECT_FLOAT_EQ(b.CountDownWidget->Object().GetComponent<ZarnGameUI::CountDownLabel>()->_leftTime, 0.5f);
  Run(0.2, 0.1);
  EXPECT_NEAR(b.ChargeCDCover->FillAmount(), 0.8f, 1e-4f) << "the lock's sweep at the second frame: (0.5 - 0.1) × 2";
  // Four frames make 0.4 s, still inside the lock; the next two pass 0.5 s.
  Run(0.2, 0.1);
  EXPECT_EQ(b.Status(), S::InChargeCD);
  Run(0.2, 0.1);
  EXPECT_EQ(b.Status(), S::Ready);
  // The last charge spent: a real cool-down.
  skill->ReleaseCount = 0;
  Post(Events::SKILL_IS_CD, 6.0f);
  EXPECT_EQ(b.Status(), S::InCD);
}

TEST_F(SkillButtonTest, ATapReleasesAReadySkillAndNothingElse) {
  SkillButton& b = Button(kSmall);
  // The button has had no ready event yet, so this tap must be lost.
  Tap(b);
  EXPECT_EQ(CallsOf("released"), Calls{});
  Post(Events::SKILL_IS_READY);
  calls.clear();
  Tap(b);
  EXPECT_EQ(CallsOf("released"), Calls{"released 10"});
  EXPECT_EQ(CallsOf("hud.Sound"), Calls{"hud.Sound 2080"});
  EXPECT_EQ(b.Status(), S::Ready);  // a client battle waits for the skill's own events
  b.CanClick = false;
  Tap(b);
  // The list was not cleared since the last release, so a count still at one means the blocked tap
  // added nothing.
  EXPECT_EQ(CallsOf("released").size(), 1u);
}

TEST_F(SkillButtonTest, AServerBattleReleaseWithoutAnAnswerIsReadyAgainAfterTwoSeconds) {
  manager->SetCurrentBattleType(BattleTypes::MPVE);
  SkillButton& b = Button(kSmall);
  Post(Events::SKILL_IS_READY);
  Tap(b);
  EXPECT_EQ(b.Status(), S::WaitingToCD);
  // Stops at 1.9 s and then goes on to 2.1 s, so the return to ready must fall between the two. No
  // cool-down event is posted, which stands for the room's silence.
  Run(1.9, 0.1);
  EXPECT_EQ(b.Status(), S::WaitingToCD);
  Run(0.2, 0.1);
  EXPECT_EQ(b.Status(), S::Ready);
}

TEST_F(SkillButtonTest, TwoStageSkillDetonatesOnTheSecondTap) {
  SkillButton& b = Button(kTrigger);
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      Events::START_DETONATE_WARHEAD,
      ZarnNotification::EventHandler({this, "detonate"}, [this](const std::any*, ZarnNotification::ZarnEventArgs*) { calls.push_back("detonate"); }));
  // The same event that puts a plain skill into InCD leads here to InTrigger, because this row has
  // operate type 2.
  Post(Events::SKILL_IS_CD, 4.0f);
  EXPECT_EQ(b.Status(), S::InTrigger);
  EXPECT_TRUE(b.TriggerParticleFx->ActiveSelf());
  Tap(b);
  EXPECT_EQ(CallsOf("detonate"), Calls{"detonate"});
  // The tap only asks for the detonation; the test then posts the event that reports it, and that
  // one starts the cool-down.
  Post(Events::WARHEAD_WAS_DETONATED);
  EXPECT_EQ(b.Status(), S::InCD);
  EXPECT_FALSE(b.TriggerParticleFx->ActiveSelf());
}

TEST_F(SkillButtonTest, LongPressOpensTheTipsAndTheLiftingTapReleasesNothing) {
  SkillButton& b = Button(kSmall);
  Post(Events::SKILL_IS_READY);
  // A short hold still releases.
  b.OnPress(true);
  // Long enough for the fill to show, too short for it to finish.
  Run(0.4, 0.1);
  EXPECT_TRUE(b.TweenFillPress->Object().ActiveSelf());
  b.OnPress(false);
  Tap(b);
  EXPECT_EQ(CallsOf("released").size(), 1u);
  // A hold to the end of the fill opens the tips.
  calls.clear();
  b.OnPress(true);
  Run(1.0, 0.1);
  EXPECT_EQ(CallsOf("hud.ShowTip SkillTipsPanel").size(), 1u);
  b.OnPress(false);
  // The click that follows the lifted finger must be swallowed, although the skill is still ready.
  Tap(b);
  EXPECT_EQ(CallsOf("released"), Calls{});
  EXPECT_EQ(CallsOf("hud.CloseTip"), Calls{"hud.CloseTip SkillTipsPanel"});
}

TEST_F(SkillButtonTest, ChaosMatchPlayedByTheServerExplainsAndStillReleasesAReadySkill) {
  const Calls tip{"hud.ShowTip TextTipsPanel ui_skillButton_notReleaseSkillTip()"};
  struct Case {
    int chaosMatchAuto;
    BattleModules module;
    bool ready;
    Calls tips, released;
  };
  const Case cases[] = {
      {1, BattleModules::PVP_Chaos, true, tip, {"released 10"}},  // the tip, and the tap goes on
      {1, BattleModules::PVP_Chaos, false, tip, {}},              // a skill in cool-down: only the tip
      {0, BattleModules::PVP_Chaos, true, {}, {"released 10"}},
      {1, BattleModules::PVP_Alliance, true, {}, {"released 10"}},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: the setting times 100, the module
    // times 10, then 1 if ready.
    SCOPED_TRACE(c.chaosMatchAuto * 100 + static_cast<int>(c.module) * 10 + c.ready);
    calls.clear();
    hud->settings["chaosMatchAuto"] = c.chaosMatchAuto;
    manager->SetCurrentBattleType(BattleTypes::RPVP);
    manager->SetCurrentBattleModule(c.module);
    // Made after the setting, type and module are in place, and anew for each case, so no state is
    // carried over.
    SkillButton& b = Button(kSmall);
    if (c.ready) Post(Events::SKILL_IS_READY);
    else Post(Events::SKILL_IS_CD, 6.0f);
    Tap(b);
    EXPECT_EQ(CallsOf("hud.ShowTip"), c.tips);
    EXPECT_EQ(CallsOf("released"), c.released);
    // The next case's events carry the same skill and actor ids, so this button is removed before
    // they are posted.
    zarn::engine::SceneObject::Destroy(&b.Object());
  }
}

// The room messages the HUD sends, as text.
struct RecordingRoom : ZarnGameUI::HudServerBattle {
  std::vector<std::string> sent;
  // Kept as dumped text, so the comparison below depends on the key order and spacing of the dump
  // as well as on the values.
  void SendAct(const Json& message) override { sent.push_back(message.dump()); }
};

TEST_F(SkillButtonTest, ACancelTapAsksTheRoomInAServerBattleAndInterruptsTheSkillInAClientBattle) {
  auto room = std::make_shared<RecordingRoom>();
  ZarnGameUI::HudServices services;
  services.Server = room;
  ZarnGameUI::Hud::SetServices(services);
  struct Case {
    BattleTypes type;
    std::vector<std::string> sent;
  };
  const std::string cancel = R"({"act":14,"cid":)" + std::to_string(owner->ActorId) + R"(,"skillId":16})";
  // Both server types expect the one cancel message; PVE expects an empty list, so nothing may
  // reach the room there.
  for (const Case& c : {Case{BattleTypes::MPVE, {cancel}}, Case{BattleTypes::RPVP, {cancel}}, Case{BattleTypes::PVE, {}}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    room->sent.clear();
    manager->SetCurrentBattleType(c.type);
    SkillButton& b = Button(kCanceller);
    // Set before the cool-down event: the button is to see its skill as the one being cast, and
    // the assertion below makes sure it went to InCancel.
    owner->CurrentSkill = skill;
    Post(Events::SKILL_IS_CD, 6.0f);
    ASSERT_EQ(b.Status(), S::InCancel);
    Tap(b);
    EXPECT_EQ(room->sent, c.sent);
  }
  // The services are global, so the recording room is taken out again and not left for other
  // tests.
  ZarnGameUI::Hud::SetServices({});
}

TEST_F(SkillButtonTest, TheCoolDownSweepShowsTheTimeLeftOverTheWhole) {
  SkillButton& b = Button(kSmall);
  skill->CurrentCD = 8;
  skill->LeftCD = 6;
  Post(Events::SKILL_IS_CD, 6.0f);
  ASSERT_EQ(b.Status(), S::InCD);
  // Full right after the event; the true share appears with the first frame.
  EXPECT_FLOAT_EQ(b.SkillCDCircle->FillAmount(), 1);
  Run(0.1, 0.1);
  // 6 of 8 seconds left gives 0.75, and 2 of 8 below gives 0.25. The frame's own 0.1 s does not
  // show, so the sweep follows the skill's LeftCD and not a clock of its own.
  EXPECT_FLOAT_EQ(b.SkillCDCircle->FillAmount(), 0.75f);
  skill->LeftCD = 2;
  Run(0.1, 0.1);
  EXPECT_FLOAT_EQ(b.SkillCDCircle->FillAmount(), 0.25f);
}

TEST_F(SkillButtonTest, ACancellableCastHoldsTheButtonForItsCastTimeWithTheBanForHalfASecond) {
  SkillButton& b = Button(kCanceller);
  owner->CurrentSkill = skill;
  // The length of the window: the fill expected at 0.4 s is (2 - 0.4) / 2 = 0.8, and at 1.9 s it
  // is 0.05.
  skill->ActionDuration = 2;
  skill->IsReady = false;
  Post(Events::SKILL_IS_CD, 6.0f);
  ASSERT_EQ(b.Status(), S::InCancel);
  EXPECT_TRUE(b.BanSceneObject->ActiveSelf());
  // Each pair of rows closes in on a change: the ban goes between 0.4 and 0.6 s, the window ends
  // between 1.9 and 2.1 s.
  const struct {
    double until;  // seconds into the window
    bool ban;
    S status;
    float fill;
  } steps[] = {
      {0.4, true, S::InCancel, 0.8f},
      {0.6, false, S::InCancel, 0.7f},
      {1.9, false, S::InCancel, 0.05f},
      {2.1, false, S::InCD, 0},
  };
  double at = 0;
  for (const auto& step : steps) {
    // The times are counted from the start of the window, so only the difference is run: 0.2 s
    // from 0.4 to 0.6.
    Run(step.until - at, 0.1);
    at = step.until;
    SCOPED_TRACE(at);
    EXPECT_EQ(b.Status(), step.status);
    EXPECT_EQ(b.BanSceneObject->ActiveSelf(), step.ban);
    // Outside the window the ring is not compared, so the last row's fill is unused.
    if (step.status == S::InCancel) {
      EXPECT_NEAR(b.CancelCDCircle->FillAmount(), step.fill, 1e-3f);
    }
  }
}

TEST_F(SkillButtonTest, TheSkillsOwnTargetChoiceStartsAndASecondTapReleasesWithoutATarget) {
  SkillButton& b = Button(kChooser);
  Post(Events::SKILL_IS_READY);
  // On a ready skill of this kind the first tap only begins the choice. The second ends it and
  // releases, with a different sound from the plain release's 2080.
  Tap(b);
  EXPECT_TRUE(manager->IsChoosingTarget);
  EXPECT_EQ(CallsOf("released"), Calls{});
  calls.clear();
  Tap(b);
  EXPECT_FALSE(manager->IsChoosingTarget);
  EXPECT_EQ(CallsOf("released"), Calls{"released 14"});
  EXPECT_EQ(CallsOf("hud.Sound"), Calls{"hud.Sound 2081"});
}

TEST_F(SkillButtonTest, RevivePrices) {
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  SkillButton& b = Button(kBig);
  // The prices fit a base plus a step for each earlier revive, up to a limit. With the row 10, 5,
  // 30, 20, 10, 50 and one revive that is 10 + 5 = 15 coins and 20 + 10 = 30 diamonds; with five,
  // 35 and 70 are held at 30 and 50.
  for (auto [count, coin, diamond] : {std::tuple{0, 10, 20}, {1, 15, 30}, {4, 30, 50}, {5, 30, 50}}) {
    manager->ReviveCount = count;
    EXPECT_EQ(b.GetRevivePrice(true), coin) << count;
    EXPECT_EQ(b.GetRevivePrice(false), diamond) << count;
  }
  // A list shorter than six entries reads its last one.
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(2));
  manager->ReviveCount = 3;
  // Both kinds cost the same 5, and the three earlier revives add nothing.
  EXPECT_EQ(b.GetRevivePrice(true), 5);
  EXPECT_EQ(b.GetRevivePrice(false), 5);
}

TEST_F(SkillButtonTest, AChargedButtonHidesItsChargeRingsAtDeathAndShowsTheCountRingWithoutTheLockAtBirth) {
  SkillButton& b = Button(kCharged);
  skill->ReleaseCount = 2;
  Post(Events::SKILL_IS_CD, 6.0f);
  // Starts inside the lock, so both rings have something to lose at death and the lock's sweep has
  // a chance to come back wrongly at birth.
  ASSERT_EQ(b.Status(), S::InChargeCD);
  ASSERT_EQ(b.ChargeCDCover->Alpha(), 1.0f) << "the lock's sweep shows";
  Post(Events::ACTOR_IS_DEAD);
  EXPECT_EQ(b.ChargeCDCircle->Alpha(), 0.0f);
  EXPECT_EQ(b.ChargeCDCover->Alpha(), 0.0f);
  Post(Events::ACTOR_IS_BIRTH);
  EXPECT_EQ(b.ChargeCDCircle->Alpha(), 1.0f) << "the charges' cool-down ring is back";
  EXPECT_EQ(b.ChargeCDCover->Alpha(), 0.0f) << "no lock-out sweep after a revive";
  EXPECT_EQ(b.SkillCDCircle->Alpha(), 1.0f);
  EXPECT_EQ(b.DisableCover->Alpha(), 0.0f);
}

TEST_F(SkillButtonTest, ADeadHeroIsRevivedForCoinsOrAfterADiamondConfirmation) {
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  manager->IsCanRevive = true;
  // The first revive on this map costs 10 coins or 20 diamonds. Five coins are too few, so the
  // button must offer the diamond price.
  manager->ReviveCoinBeforeBattle = 5;
  manager->DiamondBeforeBattle = 100;
  SkillButton& b = Button(kBig);
  Post(Events::ACTOR_IS_DEAD);
  EXPECT_EQ(b.ReviveBtn->Alpha(), 1.0f);
  EXPECT_EQ(b.ReviveCostLabel->Text(), "ui_xNumber(20)");
  EXPECT_TRUE(b.ReviveCostDiamond->Object().ActiveSelf());
  calls.clear();
  b.OnClickReviveBtn();
  EXPECT_EQ(CallsOf("hud.Confirm"), Calls{"hud.Confirm ui_costDiamondRevive_tip(20)"});
  // Asking is not paying: the state changes only once the confirmation is answered.
  EXPECT_EQ(b.Status(), S::Disable);
  // Plays the player's yes by running the callback the HUD was given.
  hud->confirm();
  EXPECT_EQ(b.Status(), S::WaitingToRevive);
  EXPECT_EQ(manager->ReviveCount, 1);
  // 100 less the price of 20, taken once.
  EXPECT_EQ(manager->DiamondBeforeBattle, 80);
}

TEST_F(SkillButtonTest, TheRaceChallengeRevivesADeadHeroByItselfAfterThreeSeconds) {
  manager->SetCurrentBattleModule(BattleModules::PVE_RaceChallenge);
  // The ordinary revive is off, so what follows comes from the race challenge's own count of
  // revives.
  manager->IsCanRevive = false;
  clientBattle->LeftReviveTimes = 1;
  SkillButton& small = Button(kSmall);
  SkillButton& big = Button(kBig);
  // Posted with the big skill's id, as that button was made last, yet the small one reacts too:
  // death goes by the actor.
  Post(Events::ACTOR_IS_DEAD);
  // The small skill's button only shows its owner dead.
  EXPECT_FALSE(small.IsWaitingAutoRevive());
  EXPECT_EQ(small.DisableCover->Alpha(), 1.0f);
  ASSERT_TRUE(big.IsWaitingAutoRevive());
  // The one revive is spent as soon as the wait begins, not when the hero stands up.
  EXPECT_EQ(clientBattle->LeftReviveTimes, 0);
  EXPECT_TRUE(big.AutoReviveSceneObj->ActiveSelf());
  EXPECT_EQ(big.AutoReviveLeftTime->Text(), "3");
  Run(1.5, 0.1);
  // 1.5 s are left and the label shows whole seconds, rounded down.
  EXPECT_EQ(big.AutoReviveLeftTime->Text(), "1");
  EXPECT_EQ(CallsOf("client.ReviveActor"), Calls{});
  // Brings the total to 3.1 s, just past the wait; the revive must have been asked for exactly
  // once.
  Run(1.6, 0.1);
  EXPECT_EQ(big.AutoReviveLeftTime->Text(), "0");
  EXPECT_EQ(big.Status(), S::WaitingToRevive);
  EXPECT_EQ(CallsOf("client.ReviveActor"), Calls{"client.ReviveActor " + std::to_string(owner->ActorId)});
  Post(Events::ACTOR_IS_BIRTH);
  EXPECT_FALSE(big.AutoReviveSceneObj->ActiveSelf());
  // No revives left: the next death only shows the disabled look.
  Post(Events::ACTOR_IS_DEAD);
  EXPECT_FALSE(big.IsWaitingAutoRevive());
  EXPECT_EQ(big.DisableCover->Alpha(), 1.0f);
}

TEST_F(SkillButtonTest, TapsRunTheGuideHooksFirst) {
  SkillButton& b = Button(kSmall);
  Post(Events::SKILL_IS_READY);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Calls guides;
  };
  // One button goes through all the cases in order. The point-avatar guide set in the second must
  // be used up by its tap, or it would turn up again in the third.
  const Case cases[] = {
      {"no guide", [] {}, {}},
      {"a point-avatar guide, once", [&] { b.SetPointAvatarGuide({7, 1, 4, 0}); }, {"hud.Guide TriggerPointAvatarGuide 7 1 4 0"}},
      {"the teaching battle's guide",
       [&] {
         manager->SetCurrentBattleModule(BattleModules::PVE_Teach);
         clientBattle->IsInTeachGuide = true;
       },
       {"hud.Guide TeacherBattleToGuideMode"}},
  };
  for (const Case& c : cases) {
    c.arrange();
    calls.clear();
    Tap(b);
    EXPECT_EQ(CallsOf("hud.Guide"), c.guides) << c.what;
    // A guide does not take the tap away: the skill is released each time.
    EXPECT_EQ(CallsOf("released").size(), 1u) << c.what;
  }
  // A point-avatar guide of kind 2 lapses after its time.
  b.SetPointAvatarGuide({7, 2, 0, 1.5f});
  Run(1.6, 0.1);
  calls.clear();
  Tap(b);
  // Filtered by the full name of the guide, because the teaching module is still set from the last
  // case and its own guide may still be called.
  EXPECT_EQ(CallsOf("hud.Guide TriggerPointAvatarGuide"), Calls{});
}

TEST_F(SkillButtonTest, TheFirstBattlesGuideIsEnteredByATapWhileTheScriptsGuide) {
  // Both flags are set before the button is made, since the button takes note of them at that
  // moment.
  hud->guide = true;
  hud->firstBattleGuide = true;
  SkillButton& b = Button(kSmall);  // made while the scripts guide
  // No ready event was posted, so entering the guide does not depend on the skill being ready.
  Tap(b);
  EXPECT_EQ(CallsOf("hud.Guide"), Calls{"hud.Guide IntoFirstBattleGuideMode"});
}

TEST_F(SkillButtonTest, OperateHintsStayWhileAnyBossCastAsksForThem) {
  // The pool holds the hint effect's template, as the game preloads it.
  auto* pool = SceneObject::Create("pool").AddComponent<ZarnGamePlay::PoolManager>();
  ZarnGamePlay::PoolManager::Instance = pool;
  // The pool's key is the prefixed path in lower case, so it is built here the same way.
  const std::string key = Lower(std::string(AssetBundleManagement::AssetLoader::PATH_URL_PREFIX) +
                                                 "ZarnTemplates/UI/BattleUI/SkillButton_operate_hint");
  pool->PreLoadingBattleTemplate(zarn::engine::TemplateAsset(key, zarn::engine::Template::Parse(R"({"name": "hint"})", "hint")), 2,
                                 nullptr);
  // This skill's strategies are 4 and 1; a hint concerns it when the cast's list shares one of
  // them.
  SkillButton& b = Button(kInterrupter);
  Post(Events::SKILL_IS_READY);
  // Carries neither a skill nor an actor id: the strategy list alone decides which buttons answer.
  auto hint = [](std::vector<int> strategy, bool start) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::strategy, std::move(strategy));
    args.Data().Add(ArgKeys::isHintStart, start);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::SKILLBUTTON_OPERATE_HINT, nullptr, &args);
  };
  hint({2}, true);  // a cast this skill does not counter
  EXPECT_EQ(b.OperateHint(), nullptr);
  hint({1}, true);
  // Overlaps in 1 only, which is enough, so the counter reaches 2 while one effect is shown.
  hint({1, 3}, true);
  ASSERT_NE(b.OperateHint(), nullptr);
  EXPECT_EQ(b.OperateHint()->Parent(), &b.Object());
  EXPECT_EQ(b.OperateHintCounter(), 2);
  // One of the two casts ends and the counter falls to 1, so the effect has to stay.
  hint({1}, false);
  EXPECT_NE(b.OperateHint(), nullptr);
  hint({1, 3}, false);
  EXPECT_EQ(b.OperateHint(), nullptr);
  EXPECT_EQ(b.OperateHintCounter(), 0);
  hint({1}, false);
  EXPECT_EQ(b.OperateHintCounter(), 0);  // never below 0
  // The static pointer is cleared because the pool belongs to this test's scene.
  ZarnGamePlay::PoolManager::Instance = nullptr;
}

}  // namespace
}  // namespace hud_test
