// Damage links and reactive buffs of the buff manager: the registries its
// running buffs fill, and the hooks a damage application calls.
#include "BuffFixture.h"

#include "platform/engine/Log.h"

namespace {

using namespace buffs_test;

// A giver whose buff 50 runs on two carriers under one key: a hit on the
// first reaches the second through the link event.
class DamageLinkTest : public BuffTest {
protected:
  // The key depends on the giver and the buff id but not on the carrier, so the one read from the
  // first carrier's instance also names buff 50 on the second.
  void SetUp() override {
    BuffTest::SetUp();
    // Buffs 51 and 54 list what they offer to an attacker, and 52 lists what it offers to a
    // target. 777 is the one listed id with no record here, and 53 carries the tag 9 that the
    // healing and striking test searches for.
    LoadBuffs({Lasting(50, {{526, 0.5}}), Lasting(51, {{528, 40001, 40002}}), Lasting(52, {{529, 40001}}),
               Lasting(53, {{600, 1, 1}}, {{"effectType", Ints({9})}}), Lasting(40001, {{600, 1, 1}}),
               Lasting(40002, {{600, 1, 1}}), Lasting(54, {{528, 40001, 777}})});
    giver = &Actor(1);
    hit = &Actor(2, 2);
    linked = &Actor(3, 2);
    Offer(*hit, *giver, 50);
    Offer(*linked, *giver, 50);
    key = Live(*hit, *giver, 50)->BuffKey();
  }
  FakeActor* giver = nullptr;
  FakeActor* hit = nullptr;
  FakeActor* linked = nullptr;
  int key = 0;
};

TEST_F(DamageLinkTest, AnAverageLinkSplitsTheHitAmongTheLinkedActors) {
  float damage = 100;
  hit->manager->NotifyAverageDamageLinkedActorsGetDamage(damage);
  EXPECT_EQ(damage, 100) << "no key registered";

  // A registered key alone changes nothing: until the services count linked actors for it, the
  // damage stays whole and the second carrier takes none.
  hit->manager->SetAverageDamageLinkBuffKey(key);
  hit->manager->NotifyAverageDamageLinkedActorsGetDamage(damage);
  EXPECT_EQ(damage, 100) << "no linked actors counted";
  EXPECT_TRUE(linked->damages.empty());

  // The damage is passed by reference and divided by the count, 100 / 4 = 25. The second carrier
  // takes the same 25, credited to the buff's giver rather than to the carrier hit.
  services->averageLinks[key] = 4;
  hit->manager->NotifyAverageDamageLinkedActorsGetDamage(damage);
  EXPECT_EQ(damage, 25);
  EXPECT_EQ(linked->damages, (std::vector<FakeActor::Damage>{{25, giver->actorId}}));
  EXPECT_TRUE(hit->damages.empty()) << "the carrier hit ignores its own link event";

  hit->manager->RemoveAverageDamageLinkBuffKey();
  EXPECT_EQ(hit->manager->AverageDamageLinkBuffKey(), -1);
}

TEST_F(DamageLinkTest, AnImplicationLinkPassesItsShareInItsDirection) {
  // The second element is the share, and an optional third picks the direction. Without it, or
  // with 1.9, only positive damage passes: 100 x 0.5 = 50. With 2 only negative amounts pass, -80
  // x 0.5 = -40, and 3 passes neither.
  const struct {
    std::vector<double> row;
    float damage;
    std::vector<float> passed;
  } cases[] = {
      {{526, 0.5}, 100, {50}},     {{526, 0.5}, -80, {}},     {{526, 0.5, 1.9}, 100, {50}}, {{526, 0.5, 2}, -80, {-40}},
      {{526, 0.5, 2}, 100, {}},     {{526, 0.5, 3}, 100, {}},  {{526, 0.5, 3}, -80, {}},     {{526, 0.5}, 0, {}},
  };
  for (const auto& c : cases) {
    linked->damages.clear();
    // Each case registers under the same key, so its row must replace the one before. Otherwise an
    // earlier share or direction would leak into this result.
    hit->manager->AddImplicationDamageLinkBuffData(key, c.row);
    hit->manager->NotifyImplicationLinkedActorsGetDamage(c.damage);
    std::vector<float> passed;
    for (const auto& d : linked->damages) passed.push_back(d.amount);
    EXPECT_EQ(passed, c.passed) << c.row.size() << " elements, damage " << c.damage;
  }
  EXPECT_EQ(hit->manager->ImplicationLinkBuffsDic.size(), 1u) << "one row per key";
  hit->manager->RemoveImplicationDamageLinkBuffData(key);
  linked->damages.clear();
  hit->manager->NotifyImplicationLinkedActorsGetDamage(100);
  EXPECT_TRUE(linked->damages.empty());
}

TEST_F(DamageLinkTest, ReboundAndExtraAttackBuffsOfferTheirListedBuffsEachWithItsOwnRoll) {
  FakeActor& attacker = Actor(4);
  Offer(*hit, *giver, 51);
  Offer(attacker, *giver, 52);
  hit->manager->AddReboundBuffKey(Live(*hit, *giver, 51)->BuffKey());
  hit->manager->AddReboundBuffKey(Live(*hit, *giver, 51)->BuffKey());
  EXPECT_EQ(hit->manager->ReboundBuffKeys().size(), 1u) << "each key once";
  attacker.manager->AddAttackBuffKey(Live(attacker, *giver, 52)->BuffKey());

  // This copy marks the stream's position before the offers, so the draws they consume can be
  // counted.
  const zarn::engine::RandomStream before = zarn::engine::Random::Simulation();
  hit->manager->GetDamageReboundBuffToAttacker(&attacker);
  EXPECT_EQ(DrawsSince(before), 2) << "one chance roll per listed buff";
  EXPECT_NE(Live(attacker, *hit, 40001), nullptr) << "the carrier hit is the giver";
  EXPECT_NE(Live(attacker, *hit, 40002), nullptr);

  attacker.manager->SendExtraAttackBuffToTarget(hit);
  EXPECT_NE(Live(*hit, attacker, 40001), nullptr);

  // A key whose buff ended is skipped; removing a key stops its offers.
  Live(*hit, *giver, 51)->StopWork();
  const std::size_t count = attacker.manager->BuffCount();
  // The rebound key is still registered here and only its buff has stopped, so the giver, now in
  // the attacker's place, receives nothing.
  hit->manager->GetDamageReboundBuffToAttacker(giver);
  EXPECT_EQ(giver->manager->BuffCount(), 0u);
  attacker.manager->RemoveAttackBuffKey(Live(attacker, *giver, 52)->BuffKey());
  // The copy from the earlier attack is stopped first, so finding none after the next send can
  // only mean that no offer landed.
  Live(*hit, attacker, 40001)->StopWork();
  attacker.manager->SendExtraAttackBuffToTarget(hit);
  EXPECT_EQ(Live(*hit, attacker, 40001), nullptr);
  EXPECT_EQ(attacker.manager->BuffCount(), count);
}

TEST_F(DamageLinkTest, AListedBuffWithoutRecordIsLoggedAndTheOthersAreOffered) {
  Offer(*hit, *giver, 54);
  hit->manager->AddReboundBuffKey(Live(*hit, *giver, 54)->BuffKey());
  zarn::engine::LogCapture capture;
  // The missing record costs only its own entry: 40001, listed in the same row, still arrives,
  // with the carrier hit as its giver.
  hit->manager->GetDamageReboundBuffToAttacker(giver);
  EXPECT_NE(Live(*giver, *hit, 40001), nullptr);
  EXPECT_TRUE(capture.Contains("777"));
}

TEST_F(DamageLinkTest, StoredFormulaRowsRaiseTheDamagingBuffsTerms) {
  using Term = SingleBuff::FormulaTerm;
  SingleBuff& damaging = *Live(*hit, *giver, 50);
  // Each condition that holds adds base + growth x (level - 1), here 0.1 + 0.05 x 2 = 0.2. Two
  // give 0.4, and condition 12 alone gives 0.2.
  services->conditionsHolding = {11, 12};
  // term 3 (damage bonus), base 0.1, growth 0.05, conditions 11 and 12, level 3.
  giver->manager->AddChangeAllDamageAttrEffectCount(key, 0, {124, 3, 0.1, 0.05, 11, 12, 3});
  giver->manager->AddChangeAllDamageAttrEffectCount(key, 1, {124, 3, 0.1, 0.05, 3});  // no condition: too short
  giver->manager->TargetGetDamageToChangeAttr(hit, damaging);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::DamageBonus), 0.4f) << "both conditions hold: twice 0.2";

  damaging.ClearFormulaAttrData();
  services->conditionsHolding = {12};
  giver->manager->TargetGetDamageToChangeAttr(hit, damaging);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::DamageBonus), 0.2f);
  // Rows are stored by key and index, so removing index 0 leaves the short row at index 1 in
  // place.
  giver->manager->RemoveChangeAllDamageAttrEffectCount(key, 0);
  EXPECT_EQ(giver->manager->ChangeAllDamageAttrEffects.size(), 1u);

  // 544 rows under two keys: tag, term, base, growth, level, layers.
  damaging.ClearFormulaAttrData();
  // A check for tag 9 adds (base + growth x (level - 1)) x layers, so term 1 gets (0.1 + 0.02) x 3
  // = 0.36. The tag 8 row is passed over, and the row under key 8 gives term 7 its 0.5.
  hit->manager->AddChangeFormulaAttrByBuffType(7, {544, 9, 1, 0.1, 0.02, 2, 3});
  hit->manager->AddChangeFormulaAttrByBuffType(7, {544, 8, 1, 5, 0, 1, 1});
  hit->manager->AddChangeFormulaAttrByBuffType(8, {544, 9, 7, 0.5, 0, 1, 1});
  hit->manager->CheckChangeFormulaAttr(9, damaging);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::CriticalChance), 3 * 0.12f);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::CureBonus), 0.5f);
  hit->manager->RemoveChangeFormulaAttrByBuffType(7);
  damaging.ClearFormulaAttrData();
  hit->manager->CheckChangeFormulaAttr(9, damaging);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::CriticalChance), 0);
  EXPECT_FLOAT_EQ(damaging.FormulaAttr(Term::CureBonus), 0.5f);
}

TEST_F(DamageLinkTest, AHealingStrikesAndAHitHealsOneTaggedEnemy) {
  FakeActor& tagged = Actor(5);
  FakeActor& plain = Actor(6);
  Offer(tagged, *giver, 53);
  hit->enemies = {&plain, &tagged};

  hit->manager->AttackEnemyAtBeCured(-100);  // nothing registered
  EXPECT_TRUE(tagged.damages.empty());

  // Both rows look for tag 9 and hold a ratio. Healing of -100 strikes for 0.5 x 100 = 50. A hit
  // of 95 gives -28.5, which the ceiling turns into a heal of -28.
  hit->manager->AttackEnemyBeCured = EffectRow{547, 9, 0.5};
  hit->manager->CureEnemyBeAttacked = EffectRow{548, 9, 0.3};
  hit->manager->AttackEnemyAtBeCured(-100);
  hit->manager->CureEnemyAtBeAttacked(95);
  EXPECT_EQ(tagged.damages, (std::vector<FakeActor::Damage>{{50, hit->actorId}, {-28, hit->actorId}}))
      << "the ceiling of -(ratio x amount)";
  EXPECT_TRUE(plain.damages.empty());

  hit->enemies = {&plain};
  const zarn::engine::RandomStream before = zarn::engine::Random::Simulation();
  hit->manager->AttackEnemyAtBeCured(-100);
  EXPECT_TRUE(plain.damages.empty());
  EXPECT_EQ(DrawsSince(before), 0) << "no tagged enemy: no draw";
}

TEST_F(DamageLinkTest, ResettingDropsTheRegistriesAndTheStoredFormulaRows) {
  BuffManager& m = *hit->manager;
  m.SetAverageDamageLinkBuffKey(key);
  m.AddImplicationDamageLinkBuffData(key, {526, 0.5});
  m.AddReboundBuffKey(key);
  m.AddAttackBuffKey(key);
  m.AttackEnemyBeCured = EffectRow{547, 9, 0.5};
  m.CureEnemyBeAttacked = EffectRow{548, 9, 0.5};
  m.AddChangeAllDamageAttrEffectCount(key, 0, {124, 3, 0.1, 0.05, 11, 3});
  m.AddChangeFormulaAttrByBuffType(key, {544, 9, 1, 0.1, 0, 1, 1});
  // Quitting the battle mode is the reset under test, and every registry filled above holds an
  // entry by now, so an empty one afterwards was really cleared.
  m.OnBattleModeQuit();
  EXPECT_EQ(m.AverageDamageLinkBuffKey(), -1);
  EXPECT_TRUE(m.ImplicationLinkBuffsDic.empty());
  EXPECT_TRUE(m.ReboundBuffKeys().empty());
  EXPECT_TRUE(m.ExtraAttackBuffKeys().empty());
  EXPECT_FALSE(m.AttackEnemyBeCured || m.CureEnemyBeAttacked);
  EXPECT_TRUE(m.ChangeAllDamageAttrEffects.empty()) << "stored 124 rows would raise the next battle's damage";
  // The 544 rows are the exception: their one key is still stored after the quit.
  EXPECT_EQ(m.ChangeFormulaAttrByBuffType.size(), 1u);
}

}  // namespace
