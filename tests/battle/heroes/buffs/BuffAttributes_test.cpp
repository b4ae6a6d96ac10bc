// The buff rows that change the carrier's numbers: attributes by layer and
// level, by head count and by HP change, new effects on HP change, team
// attributes, CKL and HP, the shields and the immunity lists.
#include "BuffFixture.h"

#include "platform/engine/Log.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace {

using namespace buffs_test;
using A = HeroAttributes;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// Rows are lists of doubles, so the attribute index has to be one as well to stand in them.
constexpr double kAttack = static_cast<double>(A::AttackDamage);

struct Posts {
  int count = 0;
  void On(const std::any*, ZarnNotification::ZarnEventArgs*) { ++count; }
};

class BuffAttributesTest : public BuffTest {
protected:
  // The carrier starts at 1000 of 1000 HP, so in the HP tests a loss of 100 is a change of 0.1.
  void SetUp() override {
    BuffTest::SetUp();
    giver = &Actor(1);
    carrier = &Actor(2, 2);
    (*carrier->hero->BattleStartAttributes)[static_cast<int>(A::MaxHp)] = 1000;
    carrier->hero->SetHP(1000);
  }
  // Applies the row of the running buff `id` once more, as its next
  // application or trigger would.
  void Reapply(int id) {
    // Only the first row of the buff is applied again, so a buff used with Reapply must have the
    // row under test in first place. A failed ASSERT leaves this helper, not the test that called
    // it.
    SingleBuff* buff = Live(*carrier, *giver, id);
    ASSERT_NE(buff, nullptr);
    buff->HandleTimingBuffEffect(buff->GetBuffItem()->Effects[0], true, 0);
  }
  // Does nothing when the buff is not running, so a test may call it after a row that was refused.
  void End(int id) {
    if (SingleBuff* buff = Live(*carrier, *giver, id)) buff->StopWork();
  }
  float Attack() { return Attribute(*carrier, A::AttackDamage); }

  FakeActor* giver = nullptr;
  FakeActor* carrier = nullptr;
};

TEST_F(BuffAttributesTest, AnAttributeRowAddsLayersTimesItsLevelValueAndItsEndTakesItBack) {
  LoadBuffs({Lasting(10, {{600, kAttack, 10, 2}}, {{"maxLayers", 2}})});
  // The last argument is the level. At level 3 the growth of 2 counts twice, and the second offer
  // adds the second layer, the most this buff may have.
  Offer(*carrier, *giver, 10, 3);
  Offer(*carrier, *giver, 10, 3);
  EXPECT_FLOAT_EQ(Attack(), 28) << "2 x (10 + 2 x 2)";
  End(10);
  EXPECT_FLOAT_EQ(Attack(), 0);
}

// The element at index 4 picks the side counted: 2 the enemies, 1 the carrier's own side, and 3
// matches neither. An application replaces the amount given before, so after a death the attribute
// is 15 and not 20 + 15.
TEST_F(BuffAttributesTest, AHeadCountRowFollowsTheLivingHeroesOfItsSide) {
  std::vector<FakeActor*> camp;
  for (int id = 10; id < 16; ++id) camp.push_back(&Actor(id, 2));
  camp[4]->type = 3;     // a trap counts never
  camp[5]->dead = true;  // nor a dead hero
  services->enemyCamp = {camp[0], camp[1], camp[2], camp[3], camp[4], camp[5]};
  // The carrier stands in its own camp here to show that it does not count itself: six entries
  // less the carrier and the trap leave 4.
  services->ownCamp = {carrier, camp[0], camp[1], camp[2], camp[3], camp[4]};
  LoadBuffs({Lasting(20, {{521, kAttack, 5, 0, 2}}), Lasting(21, {{521, kAttack, 5, 0, 1}}), Lasting(22, {{521, kAttack, 5, 0, 3}})});

  Offer(*carrier, *giver, 20);
  EXPECT_FLOAT_EQ(Attack(), 20) << "5 for each of 4 enemies";
  camp[0]->dead = true;
  Reapply(20);
  EXPECT_FLOAT_EQ(Attack(), 15);
  End(20);
  EXPECT_FLOAT_EQ(Attack(), 0);

  // Brings the hero back, so that the own side has its 4 others again for buff 21.
  camp[0]->dead = false;
  Offer(*carrier, *giver, 21);
  EXPECT_FLOAT_EQ(Attack(), 5) << "the first application gives one amount";
  Reapply(21);
  EXPECT_FLOAT_EQ(Attack(), 20) << "5 for each of the 4 others";
  camp[1]->dead = true;
  Reapply(21);
  EXPECT_FLOAT_EQ(Attack(), 15);
  End(21);
  EXPECT_FLOAT_EQ(Attack(), 0);

  Offer(*carrier, *giver, 22);
  EXPECT_FLOAT_EQ(Attack(), 0) << "no such side";
}

// In these rows index 3 is the size of a step, index 5 the attribute and index 6 the amount for
// each step. The changes add up while the buff runs, and its end takes the whole sum back.
TEST_F(BuffAttributesTest, AnHpRowChangesTheAttributeByStepsOfTheChangeItWatches) {
  LoadBuffs({Lasting(10, {{541, 1, 1, 0.1, 0, kAttack, 2}}), Lasting(11, {{541, 0, 0, 0, 0, kAttack, 2}})});
  Offer(*carrier, *giver, 10);
  EXPECT_FLOAT_EQ(Attack(), 0) << "the first application records the HP";
  carrier->hero->SetHP(800);
  Reapply(10);
  EXPECT_FLOAT_EQ(Attack(), -4) << "-0.2 / 0.1 x 2";
  carrier->hero->SetHP(900);
  Reapply(10);
  EXPECT_FLOAT_EQ(Attack(), -4) << "a rise is only recorded";
  // From the recorded 900 this is a loss of 0.2, two steps of 2, so -4 comes on top of the -4 from
  // before. Measured from 800 it would be one step, and the sum would be -6.
  carrier->hero->SetHP(700);
  Reapply(10);
  EXPECT_FLOAT_EQ(Attack(), -8) << "measured from 900";
  End(10);
  EXPECT_FLOAT_EQ(Attack(), 0);

  // A step of 0 would be a divisor of 0, so the row has to leave the attribute alone even after a
  // loss of 600 HP.
  Offer(*carrier, *giver, 11);
  carrier->hero->SetHP(400);
  Reapply(11);
  EXPECT_FLOAT_EQ(Attack(), 0) << "a step of 0 changes nothing";
}

TEST_F(BuffAttributesTest, AnHpChangeRowFiresOncePerThresholdCrossed) {
  struct Case {
    double threshold;
    std::vector<float> hps;  // after the recording application
    int fires;
  };
  const std::vector<Case> cases = {
      {-0.1, {750}, 2},
      {-0.1, {750, 690}, 3},  // 0.05 left over, then 0.06 more
      {-0.1, {750, 490}, 5},  // two large losses fire once per threshold of the whole 0.51
      {-0.1, {950, 900, 850}, 1},
      {0.1, {750}, 0},  // the change goes the other way
      {-0.1, {750, 1000}, 2},
      {0, {750}, 0},
  };
  std::vector<std::vector<double>> rows;
  for (const Case& c : cases) rows.push_back({543, 1, 1, c.threshold, 4242});
  LoadOnePerRow(rows);
  // LoadOnePerRow numbers its buffs from 100 in row order, so `id` has to move on together with
  // the cases.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.hps));
    // The HP must be full before the offer, because the first application records it as the value
    // to measure from.
    carrier->hero->SetHP(1000);
    services->effectItems.clear();
    Offer(*carrier, *giver, id);
    for (float hp : c.hps) {
      carrier->hero->SetHP(hp);
      Reapply(id);
    }
    EXPECT_EQ(services->effectItems.size(), static_cast<std::size_t>(c.fires));
    for (const auto& fired : services->effectItems) EXPECT_EQ(fired, (FakeServices::EffectItems{1, 2, {4242}}));
    // The buff is ended before the next case, so it does not run on beside the next one while the
    // HP changes.
    End(id++);
  }
}

TEST_F(BuffAttributesTest, ATeamRowChangesThePlayerTeamsAttributesWhileItRuns) {
  auto posts = std::make_shared<Posts>();
  // The notification center outlives the test, so the handler is removed again at the end with the
  // same binding.
  NotificationCenter::GetInstance().AddEventHandler(Events::REFRESH_TEAM_MOVE_SPEED, EventHandler::Bind<&Posts::On>(posts));
  LoadBuffs({Lasting(10, {{532, 1, 0.5, 0.1}}), Lasting(11, {{532, 0, 2}}), Lasting(12, {{532, 9, 2}}),
             Lasting(13, {{532, 2, 1}}), Lasting(14, {{532, 3, 1}}), Lasting(15, {{532, 4, 2}})});
  // A carrier that is no player must neither change the team's values nor post; the same offer
  // below, with playerSide set, does both. At level 2 the value is 0.5 + 0.1 = 0.6.
  Offer(*carrier, *giver, 10, 2);
  EXPECT_FLOAT_EQ(services->TeamBuffAffectAttributes()[1], 0) << "the carrier is no player";
  EXPECT_EQ(posts->count, 0);
  End(10);
  carrier->playerSide = true;
  Offer(*carrier, *giver, 10, 2);
  EXPECT_FLOAT_EQ(services->TeamBuffAffectAttributes()[1], 0.6f);
  EXPECT_EQ(posts->count, 1);
  // The end posts as well, since the team's speed has to be worked out again once the value is
  // gone.
  End(10);
  EXPECT_FLOAT_EQ(services->TeamBuffAffectAttributes()[1], 0);
  EXPECT_EQ(posts->count, 2);
  Offer(*carrier, *giver, 11);
  Offer(*carrier, *giver, 12);  // no such index: refused
  EXPECT_FLOAT_EQ(services->TeamBuffAffectAttributes()[0], 2);
  {
    // Four team attributes, 0 to 3: index 4 is one past the last.
    const zarn::engine::LogCapture log;
    const auto before = services->TeamBuffAffectAttributes();
    Offer(*carrier, *giver, 15);
    EXPECT_TRUE(log.Contains("team attribute 4 does not exist"));
    EXPECT_EQ(services->TeamBuffAffectAttributes(), before);
  }
  EXPECT_EQ(posts->count, 2) << "only the movement indices refresh the team speed";
  // Offer 13 carries index 2 and offer 14 index 3; each posts once more, which makes 3 and then 4.
  // Index 0 above changed its value without a post.
  for (const int id : {13, 14}) {
    Offer(*carrier, *giver, id);
    EXPECT_EQ(posts->count, 2 + (id - 12)) << "team attribute " << id - 11 << " is a movement index too";
  }
  NotificationCenter::GetInstance().RemoveEventHandler(Events::REFRESH_TEAM_MOVE_SPEED, EventHandler::Bind<&Posts::On>(posts));
}

TEST_F(BuffAttributesTest, DirectRowsChangeCklHpAndTheGiversClickDamage) {
  // One buff with three rows and no duration: each row acts at once. The third writes to the
  // giver's hero and not to the carrier's.
  LoadBuffs({Json{{"id", 10}, {"effects", FloatRows({{117, 30}, {132, 0.5}, {128, 2.5}})}}});
  Offer(*carrier, *giver, 10);
  EXPECT_FLOAT_EQ(carrier->hero->CKLValue, 30);
  EXPECT_FLOAT_EQ(carrier->hero->HP(), 500);
  EXPECT_EQ(carrier->Calls("hp-bar").size(), 1u);
  EXPECT_FLOAT_EQ(giver->hero->ClickShieldData.DamageGrow, 2.5f);
}

// Index 6 is the shield type, index 7 the damage type and index 8 the strike flag. The flag and
// the damage type have to be kept until the end, when the strike is made.
TEST_F(BuffAttributesTest, AShieldWithItsStrikeFlagHitsTheCarrierWithWhatIsLeft) {
  LoadBuffs({Lasting(10, {{501, 0, 500, 0, 0, 0, 2, 1, 1}}), Lasting(11, {{501, 0, 500, 0, 0, 0, 2, 1}}),
             Lasting(12, {{501, 0, 500, 0, 0, 0, 2}})});
  Hero::ShieldDataStruct& shield = carrier->hero->ShieldData;
  Offer(*carrier, *giver, 10);
  EXPECT_FLOAT_EQ(shield.ShieldValue, 500);
  EXPECT_FLOAT_EQ(shield.MaxShieldValue, 500);
  EXPECT_EQ(shield.ShieldType, 2);
  EXPECT_EQ(shield.DamageType, 1);
  // Lowered by hand so that the strike can be told from the full 500: it has to deal the 300 that
  // are left.
  shield.ShieldValue = 300;  // hits took the rest
  End(10);
  EXPECT_FLOAT_EQ(shield.ShieldValue, 0);
  EXPECT_EQ(carrier->damages, (std::vector<FakeActor::Damage>{{300, 1}}));
  Offer(*carrier, *giver, 11);
  End(11);
  EXPECT_EQ(carrier->damages.size(), 1u) << "no strike without the flag";
  // Two shields have run, and each refreshed the bar at its start and at its end.
  EXPECT_EQ(carrier->Calls("shield-bar").size(), 4u);
  // Clears the whole struct, so that nothing of the earlier shields can be taken for the refused
  // row's.
  shield = {};
  Offer(*carrier, *giver, 12);
  EXPECT_FLOAT_EQ(shield.ShieldValue, 0) << "a row without its damage type is refused";
}

TEST_F(BuffAttributesTest, AShortShieldRowIsLoggedOnceForTheBattleHoweverOftenItIsApplied) {
  LoadBuffs({Lasting(12, {{501, 0, 500, 0, 0, 0, 2}}), Lasting(13, {{501, 0, 500}})});
  zarn::engine::LogCapture log;
  // Six offers of faulty rows may leave two errors, one for each buff. The log is captured from
  // before the first offer, as that is when the lines are written.
  for (int round = 0; round < 3; ++round) {
    for (const int buff : {12, 13}) {
      Offer(*carrier, *giver, buff);
      End(buff);
    }
  }
  std::vector<std::string> errors;
  // Other levels are skipped, so a further message of a lower level does not break the comparison.
  for (const auto& line : log.Lines())
    if (line.level == zarn::engine::LogLevel::Error) errors.push_back(line.text);
  EXPECT_EQ(errors, (std::vector<std::string>{"buff 12: a shield row needs its shield type and damage type",
                                              "buff 13: a shield row needs its shield type and damage type"}));
  EXPECT_FLOAT_EQ(carrier->hero->ShieldData.ShieldValue, 0);
}

TEST_F(BuffAttributesTest, CountClickAndSuckCureShieldsAreSetWhileTheirBuffRuns) {
  LoadBuffs({Lasting(10, {{502, 3}, {519, 5, 20}, {546, 0, 400}})});
  Offer(*carrier, *giver, 10);
  const Hero& hero = *carrier->hero;
  EXPECT_EQ(hero.CountShieldData.ShieldValue, 3);
  EXPECT_EQ(hero.CountShieldData.MaxShieldValue, 3);
  // The count shield remembers the key of the buff that gave it, so that it can be traced back to
  // that buff.
  EXPECT_EQ(hero.CountShieldData.buffDataKey, Live(*carrier, *giver, 10)->BuffKey());
  EXPECT_EQ(hero.ClickShieldData.ShieldValue, 5);
  EXPECT_FLOAT_EQ(hero.ClickShieldData.ClickDamage, 20);
  EXPECT_FLOAT_EQ(hero.ShieldSuckCureData.ShieldValue, 400);
  EXPECT_FLOAT_EQ(hero.ShieldSuckCureData.MaxShieldValue, 400);
  End(10);
  EXPECT_EQ(hero.CountShieldData.ShieldValue, 0);
  EXPECT_EQ(hero.ClickShieldData.ShieldValue, 0);
  EXPECT_FLOAT_EQ(hero.ShieldSuckCureData.ShieldValue, 0);
  EXPECT_EQ(carrier->Calls("click"), (std::vector<std::string>{"click:1", "click-"}));
}

// The same check runs for both lists, chosen by a pointer to member: 507 fills CanImmuneBuffs and
// 545 CanImmuneBuffIds. Every element after the code is one grant.
TEST_F(BuffAttributesTest, ImmunityGrantsCountPerBuffAndGoWithTheLast) {
  using Grants = zarn::engine::OrderedDictionary<int, int> BuffManager::*;
  for (const auto& [code, grants] : {std::pair{507.0, Grants{&BuffManager::CanImmuneBuffs}},
                                     std::pair{545.0, Grants{&BuffManager::CanImmuneBuffIds}}}) {
    SCOPED_TRACE(code);
    const int id = static_cast<int>(code);
    LoadBuffs({Lasting(id, {{code, 301, 302}})});
    // A second giver makes a second buff of the same id on the carrier, so each grant counts 2,
    // and ending one buff must leave 1.
    FakeActor& second = Actor(id);
    const auto& granted = carrier->manager.get()->*grants;
    Offer(*carrier, *giver, id);
    Offer(*carrier, second, id);
    EXPECT_EQ(granted.Find(301) ? *granted.Find(301) : 0, 2);
    EXPECT_EQ(granted.Find(302) ? *granted.Find(302) : 0, 2);
    End(id);
    EXPECT_EQ(granted.Find(301) ? *granted.Find(301) : 0, 1);
    carrier->manager->FindBuff({second.actorId, id})->StopWork();
    // Entries have to be removed when their count reaches 0; an entry left at 0 would fail here.
    EXPECT_TRUE(granted.empty());
  }
}

}  // namespace

namespace {

// The order of the offers matters: shield 31 comes before immunity 30, which would refuse it
// otherwise. Of buff 32 the row with code 502 is then refused while its attribute row works, so
// its end may take back the 10 attack but must leave the shield of 5.
TEST_F(BuffAttributesTest, ARowTheCarrierWasImmuneToIsNotUndoneWhenItsBuffEnds) {
  LoadBuffs({Lasting(30, {{507, 502}}), Lasting(31, {{502, 5}}), Lasting(32, {{502, 3}, {600, kAttack, 10}})});
  const Hero& hero = *carrier->hero;
  Offer(*carrier, *giver, 31);
  Offer(*carrier, *giver, 30);
  const float attack = Attack();
  Offer(*carrier, *giver, 32);
  ASSERT_NE(Live(*carrier, *giver, 32), nullptr) << "the buff runs with its other row";
  EXPECT_FLOAT_EQ(Attack(), attack + 10);
  EXPECT_EQ(hero.CountShieldData.ShieldValue, 5) << "the immune row gave nothing";
  End(32);
  EXPECT_FLOAT_EQ(Attack(), attack);
  EXPECT_EQ(hero.CountShieldData.ShieldValue, 5) << "and takes nothing of the other buff's shield at its end";
  EXPECT_EQ(hero.CountShieldData.buffDataKey, Live(*carrier, *giver, 31)->BuffKey());
}

}  // namespace
