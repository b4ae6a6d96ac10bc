/*
 * Checks two boss mechanics: a ranged action whose bullets are aimed by dice, and a shield that is
 * broken by tapping a button. In the dice half, a skill record supplies the dice settings,
 * StartPerforming rolls them, ApplyRoll can replace the roll with a known one, and the resulting
 * bullet direction is read directly or from a recorded launch. In the shield half, a carrier with
 * an avatar shows a button, and taps on it change the bar and the carrier's HP until a
 * notification reports the shield's end. The config tables, actor services and notification center
 * are shared beyond a single object, so each fixture sets up what it needs before anything
 * performs, and the shield fixture removes its handler afterwards.
 */
#include "ActorFixture.h"

#include "battle/actors/BossSkillBehaviour.h"
#include "battle/actors/ClickButtonSkillBehaviour.h"
#include "battle/actors/LongRangeSkill.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIProgressBar.h"
#include "records/StaticConfigManager.h"
#include "records/vocabulary/InterruptBuffType.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace actors_test {
namespace {

using records_test::Json;
using namespace ZarnNotification;

// Yaw is measured from +z toward +x, hence atan2(x, z) and not the usual (y, x) order. Adding 720
// before fmod keeps the result positive: -60 degrees becomes 660 and then 300.
float YawOf(const Vector3& direction) {
  const float yaw = std::atan2(direction.x, direction.z) * 180.0f / 3.14159265f;
  return std::fmod(yaw + 720.0f, 360.0f);
}

struct DiceHud : ActorHud {
  std::vector<std::string> dice;  // "template pips fake x"
  // Writes each die down as one string, so a single comparison covers template, value, mark and
  // place. The position is read during the call, so a container must already be placed when its
  // die starts rolling; the x value is cut to a whole number.
  void StartRollingDice(SceneObject& container, int pips, bool needFake) override {
    dice.push_back(container.Name() + " " + std::to_string(pips) + (needFake ? " fake " : " real ") +
                   std::to_string(static_cast<int>(container.GetTransform().LocalPosition().x)));
  }
};

// A ranged boss action with the dice behaviour beside it, on a record whose
// special arguments give the dice count, type and fake flag.
class GamblerTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    hud = std::make_shared<DiceHud>();
    // The services are copied, two members are replaced and the whole set is put back, so whatever
    // ActorTest::SetUp installed stays in use for the rest.
    ActorServices services = Actor::Services();
    services.Hud = hud;
    services.Warheads = warheads;
    Actor::SetServices(services);
    boss = Make(BattleSide::Enemy, 0, 0, 10, "Boss");
    target = Make(BattleSide::Player, 0, 6);
    SceneObject& object = SceneObject::Create("dice action");
    action = object.AddComponent<LongRangeSkill>();
    action->WarHeadTemplates = {"bolt"};
    gambler = object.AddComponent<GamblerSkillBehaviour>();
    action->InitAttackerData(boss->Object());
    Steps(1);  // the first frame binds the boss behaviour
  }
  // Loads a complete set of tables for one skill and returns that skill. The rows of specialArgs
  // after the first carry count, type and fake flag, so DiceSkill(3, 0, 1) means three signed dice
  // with one of them fake.
  std::shared_ptr<Skill> DiceSkill(int count, int type, int fake) {
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                              {"skill_base", Json::array({Json{{"id", 1}, {"specialArgs", records_test::FloatRows({{4}, {double(count)}, {double(type)}, {double(fake)}})}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    // The cache is filled from the tables just loaded, so this must come before the lookup of the
    // skill item; otherwise the lookup would not see this test's record.
    Cache().InitConfigData();
    auto skill = InstanceDataObject::Create<Skill>(1);
    skill->Item = Cache().GetSkillItemByItemID(1);
    return skill;
  }
  struct RecordingWarheads : ActorWarheads {
    std::vector<WarheadLaunch> launches;
    // Keeps a copy of every launch instead of firing it, so a test can inspect the rotation
    // afterwards.
    void Launch(const WarheadLaunch& launch) override { launches.push_back(launch); }
  };
  std::shared_ptr<DiceHud> hud;
  std::shared_ptr<RecordingWarheads> warheads = std::make_shared<RecordingWarheads>();
  Actor* boss = nullptr;
  Actor* target = nullptr;
  LongRangeSkill* action = nullptr;
  GamblerSkillBehaviour* gambler = nullptr;
};

// The dial goes round in twelve steps of 30 degrees, and flag 1 points along the world's forward.
// The dice sum moves it: 3 - 5 = -2 takes flag 1 to -1, which wraps to 11, and (11 - 1) * 30 = 300
// degrees. The rows depend on their order, since each starts from the flag the previous one left.
TEST_F(GamblerTest, TheDiceMoveTheDialAndTheBulletsFollowItFromTheWorldForward) {
  action->StartPerforming(DiceSkill(2, 0, 0), {target});  // a signed roll
  const struct {
    std::vector<int> dice;
    int flag;     // the dial after the roll
    float yaw;    // of the first bullet, degrees in [0, 360)
  } rolls[] = {
      {{3, -5}, 11, 300},  // from 1: -60 degrees
      {{6, 6}, 11, 300},   // from 11: 300 + 360 degrees
      {{-1}, 10, 270},     // from 11: 300 - 30
  };
  for (const auto& roll : rolls) {
    SCOPED_TRACE(roll.flag);
    // Replaces the random roll that StartPerforming made, which is what makes the expected flags
    // fixed numbers.
    gambler->ApplyRoll(roll.dice);
    EXPECT_EQ(gambler->CurrentDiceFlag(), roll.flag);
    const Vector3 at(2, 0, 3);
    // GetBulletPos returns a point, so the starting point is subtracted to leave the direction
    // alone. Starting away from the world's origin shows that the offset is added to the given
    // position.
    EXPECT_NEAR(YawOf(gambler->GetBulletPos(at) - at), roll.yaw, 1e-3f);
    EXPECT_EQ(gambler->LastDiceFlag(), roll.flag) << "the next cast starts where this one left the dial";
  }
}

TEST_F(GamblerTest, PositiveDiceFanByTheParityOfTheirSumAndLeaveTheDialAlone) {
  action->StartPerforming(DiceSkill(2, 1, 0), {target});
  for (int pips : gambler->DiceList()) EXPECT_GE(pips, 1);
  // With type 1 only the parity of the sum matters: 2 + 4 = 6 is even and goes straight ahead, 1 +
  // 2 = 3 is odd and goes 30 degrees aside. The last flag is read before and after GetBulletPos,
  // because in the signed type that flag follows the roll.
  for (const auto& [dice, yaw] : {std::pair{std::vector<int>{2, 4}, 0.0f}, std::pair{std::vector<int>{1, 2}, 30.0f}}) {
    gambler->ApplyRoll(dice);
    const int last = gambler->LastDiceFlag();
    EXPECT_NEAR(YawOf(gambler->GetBulletPos(Vector3())), yaw, 1e-3f);
    EXPECT_EQ(gambler->LastDiceFlag(), last);
  }
}

// The roll stays random here, so the test derives its expectation from the dice actually drawn. A
// die may be negative but never zero.
TEST_F(GamblerTest, ARollDrawsTheRecordsDiceAndTheRangedActionAimsItsFirstBulletByTheDial) {
  action->StartPerforming(DiceSkill(3, 0, 0), {target});
  ASSERT_EQ(gambler->DiceCount(), 3);
  int sum = 0;
  for (int pips : gambler->DiceList()) {
    EXPECT_TRUE((pips >= 1 && pips <= 6) || (pips >= -6 && pips <= -1)) << pips;
    sum += pips;
  }
  EXPECT_EQ(gambler->DiceValue(), sum);
  // Three dice sum to between -18 and 18, which is -540 to 540 degrees; adding 3600 makes the
  // value positive before fmod. A sum of -4 gives -120, then 3480, then 240.
  const float expected = std::fmod(static_cast<float>(sum) * 30.0f + 3600.0f, 360.0f);  // from dial 1
  action->StartSkillAttack();
  ASSERT_FALSE(warheads->launches.empty());
  EXPECT_NEAR(std::fmod(warheads->launches.front().Rotation.EulerAngles().y + 360.0f, 360.0f), expected, 1e-2f);
}

// The record holds only the first row, so count, type and fake flag are all missing. That must
// count as zero dice, with the dial left at its starting flag 1, and not as a read past the end.
TEST_F(GamblerTest, MissingDiceRowsRollNoDice) {
  records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                            {"skill_base", Json::array({Json{{"id", 1}, {"specialArgs", records_test::FloatRows({{0}})}}})},
                            {"skill_effect", Json::array()},
                            {"buff_base", Json::array()}});
  Cache().InitConfigData();
  auto skill = InstanceDataObject::Create<Skill>(1);
  skill->Item = Cache().GetSkillItemByItemID(1);
  action->StartPerforming(skill, {target});
  EXPECT_EQ(gambler->DiceCount(), 0);
  EXPECT_EQ(gambler->CurrentDiceFlag(), 1);
}

TEST_F(GamblerTest, TheDiceShowTwoAndAHalfSecondsLaterSpacedAroundTheMiddle) {
  action->StartPerforming(DiceSkill(3, 0, 1), {target});
  gambler->ApplyRoll({4, -2, 6});
  // 120 frames of 0.02 s stop just short of the 2.5 s delay, and the ten frames that follow reach
  // 2.6 s, so the dice must appear between the two checks.
  for (int i = 0; i < 120; ++i) engine->Frame(0.02);  // 2.4 s
  EXPECT_TRUE(hud->dice.empty());
  for (int i = 0; i < 10; ++i) engine->Frame(0.02);
  ASSERT_EQ(hud->dice.size(), 3u);
  const std::string plus = GamblerSkillBehaviour::kPlusDiceTemplate, minus = GamblerSkillBehaviour::kMinusDiceTemplate;
  // Exactly one die is fake, but the test does not fix which. Each entry's own mark is therefore
  // built into its expected string, and only the total is compared with 1.
  int fakes = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const bool fake = hud->dice[i].find(" fake ") != std::string::npos;
    fakes += fake ? 1 : 0;
    const std::string side = fake ? " fake " : " real ";
    const std::string expected[] = {plus + " 4" + side + "0", minus + " -2" + side + "-300", plus + " 6" + side + "300"};
    EXPECT_EQ(hud->dice[i], expected[i]);
  }
  EXPECT_EQ(fakes, 1);
}

// An odd count puts its first die in the middle and the next ones to either side. An even count
// leaves the middle free: two dice stand half a spacing away, at 150 and -150, and four add 300
// and -300.
TEST(GamblerLayout, DiceStandSymmetricallyByTheirCount) {
  const struct {
    int count;
    std::vector<float> x;
  } cases[] = {{3, {0, -300, 300}}, {2, {150, -150}}, {4, {150, -150, 300, -300}}, {1, {0}}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.count; ++i) {
      const Vector3 p = GamblerSkillBehaviour::DicePosition(i, c.count, 300);
      EXPECT_FLOAT_EQ(p.x, c.x[static_cast<std::size_t>(i)]) << c.count << " dice, die " << i;
      EXPECT_FLOAT_EQ(p.y, GamblerSkillBehaviour::DICE_POS_Y);
    }
  }
}

// --- the click shield

struct InterruptLog {
  std::vector<int> types;
  // The cast accepts only an argument stored as InterruptBuffType; one stored as a plain int would
  // throw, so sender and listener must agree on the exact type.
  void OnInterrupt(const std::any*, ZarnEventArgs* e) {
    types.push_back(static_cast<int>(std::any_cast<InterruptBuffType>(*e->Data().Get(ArgKeys::interruptType))));
  }
};

class ClickShieldTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    NotificationCenter::GetInstance().AddEventHandler(Events::BUFF_INTERRUPT_BY_TYPE, EventHandler::Bind<&InterruptLog::OnInterrupt>(log));
    // Gives the click button's copy the behaviour and the child progress bar that the tests read,
    // and leaves copies of other templates alone. It must be set before a button is requested,
    // since it acts on the copy as it is made.
    avatars->decorate = [](const std::string& url, SceneObject& copy) {
      if (url != Actor::kClickButtonTemplate) return;
      copy.AddComponent<ClickButtonSkillBehaviour>();
      SceneObject::Create("bar", &copy).AddComponent<zarn::ui::UIProgressBar>();
    };
    // A boss with its own buff manager (no stand-in counters) and an avatar.
    SceneObject& object = SceneObject::Create("boss");
    object.SetTag("Boss");
    object.AddComponent<zarn::engine::CharacterController>();
    carrier = object.AddComponent<Actor>();
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    hero->CharacterItem = HeroCharacterItem(10);
    carrier->SetHero(hero);
    carrier->Side = BattleSide::Enemy;
    carrier->ActorId = nextId++;
    carrier->Type = ActorType::Actor;
    carrier->InstantiateAvatar(1, true, nullptr, false);
    attacker = Make(BattleSide::Player, 0, 4);
    (*hero->BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = 1000;
    hero->SetHP(1000);
    carrier->State = Actor::States::InCheckPointBattle;
  }
  void TearDown() override {
    // The notification center outlives the test, so the handler has to go, or it would keep
    // receiving interrupts in later tests. Binding the same method and the same log again is what
    // identifies the handler to remove.
    NotificationCenter::GetInstance().RemoveEventHandler(Events::BUFF_INTERRUPT_BY_TYPE, EventHandler::Bind<&InterruptLog::OnInterrupt>(log));
    ActorTest::TearDown();
  }
  ClickButtonSkillBehaviour* Button() const {
    SceneObject* copy = carrier->ClickSkillButton();
    return copy ? copy->GetComponent<ClickButtonSkillBehaviour>() : nullptr;
  }
  std::shared_ptr<InterruptLog> log = std::make_shared<InterruptLog>();
  Actor* carrier = nullptr;
  Actor* attacker = nullptr;
};

TEST_F(ClickShieldTest, EachTapTakesAPointAndDamagesTheCarrierAndTheLastEndsTheShieldBuffs) {
  carrier->GetHero()->ClickShieldData = {3, 3, 100, 0.5f};
  carrier->ShowClickSkillButton(attacker);
  ClickButtonSkillBehaviour* button = Button();
  ASSERT_NE(button, nullptr);
  EXPECT_FLOAT_EQ(button->ProgressBar()->Value(), 1.0f);
  // Each tap takes one of three points and 150 HP: 1000, 850, 700, 550. The interrupt lists are
  // cumulative, because the whole log is compared, so the unchanged list in the last row proves
  // that a tap on a broken shield sends no second notification.
  const struct {
    float bar, hp;
    std::vector<int> interrupts;
  } taps[] = {
      {2.0f / 3, 850, {}},
      {1.0f / 3, 700, {}},
      {0, 550, {static_cast<int>(InterruptBuffType::Interrupt_By_Click_Shield_Zero)}},
      {0, 550, {static_cast<int>(InterruptBuffType::Interrupt_By_Click_Shield_Zero)}},  // broken: ignored
  };
  for (const auto& tap : taps) {
    button->OnClickButton();
    EXPECT_NEAR(button->ProgressBar()->Value(), tap.bar, 1e-5f);
    EXPECT_FLOAT_EQ(carrier->GetHero()->HP(), tap.hp);
    EXPECT_EQ(log->types, tap.interrupts);
  }
  EXPECT_FALSE(button->CanClick());
  EXPECT_TRUE(carrier->ActorAnimator()->IsTriggerSet("BeClicked"));
}

// With zero points out of zero, the bar's share would be 0 / 0, so this case needs its own answer:
// an empty bar and not a NaN.
TEST_F(ClickShieldTest, AShieldWithoutPointsShowsAnEmptyBar) {
  carrier->GetHero()->ClickShieldData = {0, 0, 100, 0};
  carrier->ShowClickSkillButton(attacker);
  ASSERT_NE(Button(), nullptr);
  EXPECT_FLOAT_EQ(Button()->ProgressBar()->Value(), 0.0f);
}

TEST_F(ClickShieldTest, TheButtonGoesBackToThePoolEvenWhenTheShieldEndsBeforeItArrives) {
  carrier->ShowClickSkillButton(attacker);
  SceneObject* first = carrier->ClickSkillButton();
  ASSERT_NE(first, nullptr);
  carrier->DestroyClickSkillButton();
  EXPECT_EQ(avatars->stored.back(), first);
  EXPECT_EQ(carrier->ClickSkillButton(), nullptr);

  // Holding the copy back makes the shield end while its button is still on the way. When Release
  // delivers it, nobody wants it any more; it must be stored at once and not attached, which
  // brings the store to two with the button from the first half.
  avatars->holdBack = true;
  carrier->ShowClickSkillButton(attacker);
  carrier->DestroyClickSkillButton();
  avatars->Release();
  EXPECT_EQ(carrier->ClickSkillButton(), nullptr);
  EXPECT_EQ(avatars->stored.size(), 2u) << "the late button went straight back";
}

}  // namespace
}  // namespace actors_test
