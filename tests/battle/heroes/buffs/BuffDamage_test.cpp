// The damage application of a buff: its formula, the order in which the
// amount passes the carrier's share, transfer, links and reflection, the
// triggers it raises, and the handlers that prepare later damage.
#include "BuffFixture.h"

#include "config/GlobalSetting.h"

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

// The trigger conditions posted, as (actor id, condition).
struct Triggers {
  // Kept in the order of posting, because tests read front() and back() to prove which trigger
  // came first or last.
  std::vector<std::pair<int, int>> posted;
  void On(const std::any*, ZarnEventArgs* e) {
    posted.emplace_back(*e->Data().Get(ArgKeys::actorId), std::any_cast<int>(*e->Data().Get(ArgKeys::triggerCondition)));
  }
  // Ignores order and repeats, so it proves that a trigger was raised, not how often. Tests clear
  // `posted` first when an earlier application in the same test could have left the same pair.
  [[nodiscard]] bool Has(int actorId, int condition) const {
    return std::find(posted.begin(), posted.end(), std::pair{actorId, condition}) != posted.end();
  }
};

// Each test lets actor 1, the giver, damage actor 2, the carrier, through a live buff 70 on the
// carrier. A row is handed straight to that buff's damage handler, so no frames need to run, and
// the result is read from what the carrier's GetDamage recorded.
class BuffDamageTest : public BuffTest {
protected:
  void SetUp() override {
    BuffTest::SetUp();
    // Must follow BuffTest::SetUp, whose Reset turns the flag off. Without it the handler only
    // counts calls and Apply returns -9999.
    CountingBuff::realDamage = true;
    LoadBuffs({Lasting(70, {{600, 1, 0}}, {{"effectType", Ints({9})}}), Lasting(71, {{515, 0.3, 0}}),
               Lasting(72, {{515, 0.5, 0}}), Lasting(73, {{124, 3, 0.5, 0, 11}}, {{"maxLayers", 5}}),
               Lasting(74, {{125, 3, 0.5, 0, 11, 12}, {103, 0, 100}}), Lasting(75, {{528, 40001}}),
               Lasting(40001, {{600, 1, 0}}), Lasting(76, {{114}})});
    giver = &Actor(1);
    carrier = &Actor(2, 2);
    // With a hit chance of 1 the attacks land; tests of a miss set it to 0.
    Set(*giver, HeroAttributes::HitChancePercent, 1);
    // Large enough that a hit of 100 is 10% of it, below the share at which the thirty percent
    // trigger fires.
    Set(*carrier, HeroAttributes::MaxHp, 1000);
    // The centre is a singleton that outlives the test, so TearDown has to remove this handler
    // with the same binding on the same object.
    NotificationCenter::GetInstance().AddEventHandler(Events::BUFF_TRIGGERED_BY_CONDITION,
                                                      EventHandler::Bind<&Triggers::On>(triggers));
  }
  void TearDown() override {
    NotificationCenter::GetInstance().RemoveEventHandler(Events::BUFF_TRIGGERED_BY_CONDITION,
                                                         EventHandler::Bind<&Triggers::On>(triggers));
    BuffTest::TearDown();
  }
  // Writes the battle start values, while the base fixture's Attribute reads the current battle
  // values; a value set here is not necessarily what Attribute returns.
  static void Set(FakeActor& actor, HeroAttributes k, float value) {
    (*actor.hero->BattleStartAttributes)[static_cast<int>(k)] = value;
  }
  // The buff that carries the damage rows under test: `targets` targets of
  // its skill effect, at hit `attackCount`.
  SingleBuff& Holder(int targets = 1, int attackCount = 0) {
    // A live buff 70 is reused as it is, so `targets` and `attackCount` count only when the buff
    // is created. To change them, stop the old buff first.
    if (SingleBuff* live = Live(*carrier, *giver, 70)) return *live;
    carrier->manager->HandleBuffEffect(SkillEffectTypes::None, Item(70), giver, Skill(), targets, {}, attackCount);
    return *Live(*carrier, *giver, 70);
  }
  // What the carrier's intake received for one application of `row`.
  float Apply(const EffectRow& row, int targets = 1, int attackCount = 0) {
    // Emptied so that back() can only come from this application. -9999 means that the intake was
    // not called at all, which differs from a miss, where it is called with 0.
    carrier->damages.clear();
    Holder(targets, attackCount).HandleDamageEffect(row, 0);
    return carrier->damages.empty() ? -9999 : carrier->damages.back().amount;
  }

  FakeActor* giver = nullptr;
  FakeActor* carrier = nullptr;
  std::shared_ptr<Triggers> triggers = std::make_shared<Triggers>();
};

TEST_F(BuffDamageTest, OnlyTheAreaHolyAndHealingCodesSplitAndGrowthIsBoundedEitherWay) {
  const struct {
    // Element 2 is the base amount, element 5 asks for the split, and elements 9 and 10 are the
    // growth per hit and its bound.
    EffectRow row;
    // Growth counts from the first hit: hit 5 has grown four times, 0.2 × 4 = 0.8, which the bound
    // cuts to 0.5, so 100 becomes 150.
    int targets, attackCount;
    float amount;
  } cases[] = {
      {{105, 0, 100, 0, 0, 1}, 4, 0, 25},
      {{106, 0, 100, 0, 0, 1}, 4, 0, 25},
      {{101, 0, 100, 0, 0, 1}, 4, 0, 100},  // single physical and spell never split
      {{103, 0, 100, 0, 0, 1}, 4, 0, 100},
      {{102, 0, 100, 0, 0, 1}, 4, 0, 25},
      {{104, 0, 100, 0, 0, 1}, 4, 0, 25},
      {{107, 0, 100, 0, 0, 1}, 4, 0, -25},
      {{108, 0, 100, 0, 0, 1}, 4, 0, -25},
      {{102, 0, 100, 0, 0, 0}, 4, 0, 100},  // not asked to split
      {{102, 0, 100, 0, 0, 1}, 0, 0, 100},  // no target counted: divided by 1
      {{103, 0, 100, 0, 0, 0, 0, 0, 0, 0.2, 0.5}, 1, 5, 150},    // 1 + min(0.8, 0.5)
      {{103, 0, 100, 0, 0, 0, 0, 0, 0, -0.2, -0.5}, 1, 5, 50},   // 1 + max(-0.8, -0.5)
      {{103, 0, 100, 0, 0, 0, 0, 0, 0, 0.2, 0.5}, 1, 0, 100},    // hit 0: no growth
      {{103, 0, 100, 0, 0, 0, 0, 0, 0, 0.2, 0.5}, 1, 3, 140},    // 1 + 0.2 × 2, within the bound
  };
  for (const auto& c : cases) {
    // The target count and hit number are fixed when the buff is created, so each case needs a new
    // one; otherwise Holder would return the buff of the case before.
    if (SingleBuff* old = Live(*carrier, *giver, 70)) old->StopWork();
    EXPECT_FLOAT_EQ(Apply(c.row, c.targets, c.attackCount), c.amount)
        << "code " << c.row[0] << ", " << c.targets << " targets, hit " << c.attackCount;
  }
}

// The share taken off is r = 1 - 1 / (1 + constant × a), where a is the armour or resistance left
// after penetration. With 0.01 and 100 armour that is 1 - 1 / 2. The amount reaching the intake is
// rounded up: 66.67 gives 67 and 8.33 gives 9.
TEST_F(BuffDamageTest, ArmourAndResistanceAreCutByPenetrationAndTheReductionsMultiply) {
  ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
  // The settings are a singleton shared with other tests, so both constants are put back at the
  // end. The checks in between are EXPECTs, which don't leave the function, so the restoring lines
  // are reached even after a failed check.
  const float savedArmour = settings.ArmorClassMod1, savedSpell = settings.SpellResistMod1;
  settings.ArmorClassMod1 = 0.01f;
  settings.SpellResistMod1 = 0.02f;
  using A = HeroAttributes;
  const struct {
    EffectRow row;
    // Only what differs from zero is listed; the loop clears the attributes used here before it
    // applies a case.
    std::vector<std::pair<A, float>> carrier, giver;
    float amount;
  } cases[] = {
      {{101, 0, 100}, {{A::ArmorClass, 100}}, {}, 50},                                  // r = 1 - 1 / 2
      {{101, 0, 100}, {{A::ArmorClass, 100}}, {{A::PhyThroughPercent, 0.5f}}, 67},      // a = 50: r = 1/3
      {{101, 0, 100}, {{A::ArmorClass, 100}}, {{A::PhyThroughPercent, 1.5f}}, 100},     // a never below 0
      {{101, 0, 100}, {{A::ArmorClass, 100}}, {{A::SpeThroughPercent, 0.5f}}, 50},      // the other kind's penetration
      {{101, 0, 100}, {{A::ArmorClass, 100}, {A::PhyDmgReducePercent, 0.125f}}, {}, 38},  // added to r
      {{101, 0, 100}, {{A::SpellResist, 100}}, {}, 100},                                // resistance is not armour
      {{103, 0, 100}, {{A::SpellResist, 100}}, {}, 34},                                 // r = 1 - 1 / 3
      {{103, 0, 100}, {{A::SpellResist, 100}}, {{A::SpeThroughPercent, 0.5f}}, 50},
      {{103, 0, 100}, {{A::SpellResist, 100}, {A::SpeDmgReducePercent, 0.25f}}, {}, 9},
      {{103, 0, 100}, {{A::ArmorClass, 100}}, {}, 100},
      {{101, 0, 100}, {{A::ArmorClass, 100}, {A::DamageReducePercent, 0.25f}}, {}, 38},  // (1 - r) × (1 - 0.25)
      {{102, 0, 100}, {{A::ArmorClass, 100}, {A::AOEDmgReducePercent, 0.5f}}, {}, 25},  // area: × (1 - 0.5)
      {{101, 0, 100}, {{A::AOEDmgReducePercent, 0.5f}}, {}, 100},                        // single: no area reduction
      {{105, 0, 100}, {{A::ArmorClass, 100}, {A::SpellResist, 100}, {A::DamageReducePercent, 0.2f}}, {}, 100},  // holy
  };
  for (const auto& c : cases) {
    // Carrier and giver live through all cases, so a value left from one would change the amounts
    // of the next.
    for (const A k : {A::ArmorClass, A::SpellResist, A::PhyDmgReducePercent, A::SpeDmgReducePercent, A::DamageReducePercent,
                      A::AOEDmgReducePercent}) {
      Set(*carrier, k, 0);
    }
    Set(*giver, A::PhyThroughPercent, 0);
    Set(*giver, A::SpeThroughPercent, 0);
    for (const auto& [k, v] : c.carrier) Set(*carrier, k, v);
    for (const auto& [k, v] : c.giver) Set(*giver, k, v);
    // Cases have no names, so the message is built from the damage code and the attributes set, as
    // number=value.
    std::string what = "code " + std::to_string(static_cast<int>(c.row[0]));
    for (const auto& [k, v] : c.carrier) what += " carrier " + std::to_string(static_cast<int>(k)) + "=" + std::to_string(v);
    for (const auto& [k, v] : c.giver) what += " giver " + std::to_string(static_cast<int>(k)) + "=" + std::to_string(v);
    EXPECT_FLOAT_EQ(Apply(c.row), c.amount) << what;
  }
  // A negative curve constant: a denominator between 0 and 1 makes the share
  // negative and raises the hit; at 0 or below the armour counts as nothing.
  for (const A k : {A::PhyDmgReducePercent, A::DamageReducePercent, A::AOEDmgReducePercent}) Set(*carrier, k, 0);
  Set(*giver, A::PhyThroughPercent, 0);
  Set(*carrier, A::ArmorClass, 100);
  // 1 - 0.005 × 100 = 0.5, so r = -1 and the hit becomes 100 × (1 + 1) = 200.
  settings.ArmorClassMod1 = -0.005f;  // 1 - 1 / 0.5 = -1
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 200);
  // 1 - 0.02 × 100 = -1 is not a usable denominator; r stays 0 and the hit stays 100.
  settings.ArmorClassMod1 = -0.02f;  // a denominator of -1
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 100);
  settings.ArmorClassMod1 = savedArmour;
  settings.SpellResistMod1 = savedSpell;
}

// Condition 17 goes with the physical codes and 16 with the spell codes, both posted for the
// carrier, actor 2. Holy damage, code 105, raises neither.
TEST_F(BuffDamageTest, EachDamageCodeRaisesTheTriggerOfItsKindAndAHitTheAttackersExtraAttacks) {
  const struct {
    double code;
    bool physical, spell;
  } cases[] = {{101, true, false}, {102, true, false}, {103, false, true}, {104, false, true}, {105, false, false}};
  for (const auto& c : cases) {
    triggers->posted.clear();
    Apply({c.code, 0, 100});
    EXPECT_EQ(triggers->Has(2, 17), c.physical) << "code " << c.code;
    EXPECT_EQ(triggers->Has(2, 16), c.spell) << "code " << c.code;
  }

  // Element 8 of a row of nine sends the giver's extra-attack buffs to the carrier.
  LoadBuffs({Lasting(70, {{600, 1, 0}}, {{"effectType", Ints({9})}}), Lasting(77, {{529, 40002}}), Lasting(40002, {{600, 1, 0}})});
  // The giver carries this buff itself: an extra attack belongs to the attacker, and buff 40002
  // then appears on whoever is hit.
  Offer(*giver, *giver, 77);
  Apply({101, 0, 100, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Live(*carrier, *giver, 40002), nullptr) << "element 8 not set";
  Apply({101, 0, 100, 0, 0, 0, 0, 0, 1});
  EXPECT_NE(Live(*carrier, *giver, 40002), nullptr);
}

// A heal travels the same path with a negative amount: 100 × (1 + 0.2) reaches the intake as -120.
// Conditions 11 and 20 are posted for it, while 10 is kept for damage taken.
TEST_F(BuffDamageTest, AHealIsRaisedByTheCarriersBeCuredBonusAndRaisesTheCureTriggers) {
  Set(*carrier, HeroAttributes::BeCurePercent, 0.2f);
  EXPECT_FLOAT_EQ(Apply({107, 0, 100}), -120);
  EXPECT_TRUE(triggers->Has(2, 11));
  EXPECT_TRUE(triggers->Has(2, 20));
  EXPECT_FALSE(triggers->Has(2, 10)) << "a heal is no damage taken";
}

// The block is subtracted after the multipliers, 100 - 30 = 70, and the result stops at 0, so a
// block of 500 can't turn a hit into a heal.
TEST_F(BuffDamageTest, ACriticalHitIsNeverBlockedAndABlockCountsAfterTheMultipliersDownToZero) {
  Set(*carrier, HeroAttributes::BlockChancePercent, 1);
  Set(*carrier, HeroAttributes::BlockDamage, 30);
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 70);
  EXPECT_TRUE(triggers->Has(2, 13));
  Set(*carrier, HeroAttributes::BlockDamage, 500);
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 0);

  // The block chance of 1 and the block of 500 still stand, so an amount of 100 × 2 = 200 shows
  // that the critical hit kept the block from being rolled or applied.
  Set(*giver, HeroAttributes::CriticalChancePercent, 1);
  Set(*giver, HeroAttributes::CriticalEffectPercent, 2);
  // The blocked hits above posted condition 13, which would make the last check fail.
  triggers->posted.clear();
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 200);
  EXPECT_EQ(triggers->posted.front(), (std::pair{1, 8})) << "the attacker's critical trigger first";
  EXPECT_TRUE(triggers->Has(2, 7));
  EXPECT_FALSE(triggers->Has(2, 13));
}

// The intake is still called on a miss, with 0. The rebounce value of 10 is set so that a
// reflection, if one ran, would show up in the giver's damages.
TEST_F(BuffDamageTest, AMissGivesTheIntakeZeroAndSkipsTheDamageTriggers) {
  Set(*giver, HeroAttributes::HitChancePercent, 0);
  carrier->hero->DamageRebounceValue = 10;
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 0);
  EXPECT_TRUE(triggers->Has(2, 12));
  EXPECT_FALSE(triggers->Has(2, 10));
  EXPECT_TRUE(giver->damages.empty()) << "no reflection of a miss";
}

// Each step works on what the one before left: of 100 the protector takes 30%, the transfer sends
// half of the remaining 70 to the giver, and the carrier keeps 35.
TEST_F(BuffDamageTest, TheSharesTransferAndReflectionSeeTheAmountInTheirOrder) {
  FakeActor& protector = Actor(3, 2);
  // The giver of a share buff is the one who pays: the protector casts buff 71 on the carrier and
  // later receives 30 of the hit.
  Offer(*carrier, protector, 71);
  EXPECT_FLOAT_EQ(carrier->hero->DamageShare.PercentValue, 0.3f);
  carrier->hero->DamageTransferPercent = 0.5f;
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 35);
  EXPECT_EQ(protector.damages, (std::vector<FakeActor::Damage>{{30, 1}})) << "the protector takes its share first";
  EXPECT_EQ(giver->damages, (std::vector<FakeActor::Damage>{{35, 1}})) << "then the transfer sees 70";

  // Without the share the transfer sees the full 100: 4.5 goes to the giver, rounded up to 5, and
  // 95.5 stays, which the carrier takes as 96.
  Live(*carrier, protector, 71)->StopWork();
  giver->damages.clear();
  carrier->hero->DamageTransferPercent = 0.045f;  // 100 -> 95.5
  carrier->hero->DamageRebouncePercent = 0.2f;
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 96);
  // The transfer arrives before the reflection. The latter is 95.5 × 0.2 = 19.1, rounded up to 20.
  EXPECT_EQ(giver->damages, (std::vector<FakeActor::Damage>{{5, 1}, {20, 1}})) << "the ceiling of 19.1";
}

// Several shares can be in force, but one at a time is paid. Ending the newest must bring back the
// older one, 0.3, and not clear the carrier's share.
TEST_F(BuffDamageTest, SharesStayInForceByTheirOwnBuffsAndADeadProtectorTakesNone) {
  FakeActor& first = Actor(3, 2);
  FakeActor& second = Actor(4, 2);
  Offer(*carrier, first, 71);
  Offer(*carrier, second, 72);
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 50) << "the share given last";
  EXPECT_EQ(second.damages, (std::vector<FakeActor::Damage>{{50, 1}}));

  Live(*carrier, second, 72)->StopWork();
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 70) << "the end of one share leaves the other";
  EXPECT_FLOAT_EQ(carrier->hero->DamageShare.PercentValue, 0.3f);

  // The share buff itself stays on the carrier; it is the protector's death that makes the hit
  // pass it by and leaves the carrier the full 100.
  first.dead = true;
  first.damages.clear();
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 100);
  EXPECT_TRUE(first.damages.empty());
}

// The carrier takes the amount divided by the number of linked actors, 100 / 4 = 25. The count is
// looked up by buff key, so the key set on the manager and the key in the services' map must
// match.
TEST_F(BuffDamageTest, AnAverageLinkLeavesTheCarrierItsShareAndACountBelowOneSplitsNothing) {
  const int key = Holder().BuffKey();
  carrier->manager->SetAverageDamageLinkBuffKey(key);
  services->averageLinks[key] = 4;
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 25);
  // A count below one must not be used as a divisor: -1 would turn the damage into a heal.
  services->averageLinks[key] = -1;
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 100);
}

TEST_F(BuffDamageTest, TheLinkedActorsCountNeverGoesBelowZero) {
  // The real services are used here because FakeServices answers the count from its own map.
  BuffBattleServices battle;
  battle.AddAverageDamageLinkByKey(5);
  battle.RemoveAverageDamageLinkByKey(5);
  // If the count could fall to -1, the next add would bring it to 0 and the check below would fail
  // instead of finding 1.
  battle.RemoveAverageDamageLinkByKey(5);  // an undo too many
  battle.AddAverageDamageLinkByKey(5);
  EXPECT_EQ(battle.GetAverageDamageLinkActorsCountByBuffKey(5), 1);
  EXPECT_EQ(battle.GetAverageDamageLinkActorsCountByBuffKey(6), 0);
}

// The trigger, condition 9, fires from exactly 30% of the maximum HP on: 30 of 100 does, 29
// doesn't. With a maximum of 0 or less, any hit would pass a plain comparison with 30% of it, so
// such a carrier raises nothing.
TEST_F(BuffDamageTest, TheThirtyPercentTriggerNeedsHitPointsToMeasureBy) {
  const struct {
    float maxHp, hit;
    bool fires;
  } cases[] = {{100, 30, true}, {100, 29, false}, {0, 10, false}, {-50, 10, false}};
  for (const auto& c : cases) {
    Set(*carrier, HeroAttributes::MaxHp, c.maxHp);
    triggers->posted.clear();
    // Holy damage isn't reduced by armour or resistance, so the hit that is measured is the number
    // in the row.
    Apply({105, 0, c.hit});
    EXPECT_EQ(triggers->Has(2, 9), c.fires) << "max HP " << c.maxHp << ", hit " << c.hit;
  }
}

TEST_F(BuffDamageTest, AStoredFormulaRowCountsOncePerBuffAndRowAndEndsWithTheBattle) {
  // The stored row of buff 73 names skill condition 11 and adds its bonus only while that
  // condition holds.
  services->conditionsHolding = {11};
  Offer(*giver, *giver, 73);
  // Up to five layers are allowed, so the second offer restacks. Stored twice, the row would give
  // a bonus of 1 and a hit of 200 instead of 150.
  Offer(*giver, *giver, 73);  // restacked: the row is applied again
  EXPECT_EQ(giver->manager->ChangeAllDamageAttrEffects.size(), 1u);
  EXPECT_FLOAT_EQ(Apply({105, 0, 100}), 150) << "damage bonus 0.5 once";
  // The terms are gathered for each application and dropped afterwards; left standing, the bonus
  // would add up from hit to hit.
  EXPECT_FLOAT_EQ(Holder().FormulaAttr(SingleBuff::FormulaTerm::DamageBonus), 0) << "terms last one application";

  giver->manager->OnBattleModeQuit();
  EXPECT_FLOAT_EQ(Apply({105, 0, 100}), 100);
}

// Each condition that holds adds 0.5, so 100 × (1 + 0.5 + 0.5) = 200. The conditional row stands
// before the damage row and is spent on it.
TEST_F(BuffDamageTest, ConditionalTermsOfTheSameBuffRaiseItsNextDamageRow) {
  services->conditionsHolding = {11, 12};
  Offer(*carrier, *giver, 74);
  // The offer alone applies the rows, with no frame run. The assertion stops the test here if
  // nothing arrived, as back() on an empty vector is undefined.
  ASSERT_FALSE(carrier->damages.empty());
  EXPECT_FLOAT_EQ(carrier->damages.back().amount, 200) << "two conditions hold: damage bonus 1";
}

TEST_F(BuffDamageTest, TheReactiveHooksRunOnAHitAndNotOnAMiss) {
  FakeActor& enemy = Actor(5, 1);
  Offer(enemy, *giver, 70);  // carries tag 9
  // The cure looks for tag 9 among the actors this list returns, so the enemy needs both the tag
  // and a place in the list.
  carrier->enemies = {&enemy};
  carrier->manager->CureEnemyBeAttacked = EffectRow{548, 9, 0.5};
  Offer(*carrier, *giver, 75);  // rebound buff 40001 to the attacker
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 100);
  EXPECT_NE(Live(*giver, *carrier, 40001), nullptr);
  // Half of the 100 dealt, negative because it heals, with the carrier, actor 2, as its source.
  EXPECT_EQ(enemy.damages, (std::vector<FakeActor::Damage>{{-50, 2}})) << "the hit heals the tagged enemy";

  // The rebound buff of the first hit has to go, or finding it after the miss would say nothing
  // about the miss.
  Live(*giver, *carrier, 40001)->StopWork();
  enemy.damages.clear();
  Set(*giver, HeroAttributes::HitChancePercent, 0);
  Apply({103, 0, 100});
  EXPECT_EQ(Live(*giver, *carrier, 40001), nullptr);
  EXPECT_TRUE(enemy.damages.empty());
}

TEST_F(BuffDamageTest, ANormalAttackRecordsItsDamageAndMayStrikeCriticallyByItsOwnChance) {
  Set(*giver, HeroAttributes::NormalAttackCriticalChance, 1);
  Set(*giver, HeroAttributes::CriticalEffectPercent, 1.5f);
  auto normalAttack = Skill();
  normalAttack->releaseType = 1;
  // Created by hand, because Holder would give the buff a skill of release type 0. Apply then
  // finds this buff live and uses it.
  carrier->manager->HandleBuffEffect(SkillEffectTypes::None, Item(70), giver, normalAttack, 1, {}, 0);
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 150);
  EXPECT_FLOAT_EQ(giver->hero->JobSkillRealDamage, 150);
  EXPECT_EQ(triggers->posted.back(), (std::pair{1, 6})) << "the attacker's after-normal-attack trigger comes last";

  // The next Apply creates the buff anew with an ordinary skill. The recorded 150 must stay as it
  // was, since life steal draws on it.
  Live(*carrier, *giver, 70)->StopWork();
  EXPECT_FLOAT_EQ(Apply({101, 0, 100}), 100) << "another skill neither strikes critically nor records";
  EXPECT_FLOAT_EQ(giver->hero->JobSkillRealDamage, 150);
}

// Both carriers hold buff 77 from the same giver, which links them. The share is taken after the
// transfer, 75 × 0.5, and is handed on without rounding.
TEST_F(BuffDamageTest, AnImplicationLinkPassesItsShareOfTheFinalAmountToTheOtherCarriersOfTheCast) {
  LoadBuffs({Lasting(70, {{600, 1, 0}}), Lasting(77, {{526, 0.5}})});
  FakeActor& linked = Actor(3, 2);
  Offer(*carrier, *giver, 77);
  Offer(linked, *giver, 77);
  carrier->hero->DamageTransferPercent = 0.25f;  // 100 -> 75
  EXPECT_FLOAT_EQ(Apply({103, 0, 100}), 75);
  EXPECT_EQ(linked.damages, (std::vector<FakeActor::Damage>{{37.5f, 1}})) << "half the amount the carrier takes";
}

// The record is used up by the heal and set back to 0, so one normal attack can't feed a second
// life steal.
TEST_F(BuffDamageTest, LifeStealHealsByTheLastNormalAttack) {
  carrier->hero->JobSkillRealDamage = 40;
  Offer(*carrier, *giver, 76);
  EXPECT_EQ(carrier->damages, (std::vector<FakeActor::Damage>{{-40, 1}}));
  EXPECT_FLOAT_EQ(carrier->hero->JobSkillRealDamage, 0);
}

// One buff with many registering rows shows that StopWork undoes each of them. A row that writes
// to the hero or the manager and isn't undone would outlive its buff.
TEST_F(BuffDamageTest, CarrierValuesAndRegistrationsAreUndoneWhenTheirBuffEnds) {
  LoadBuffs({Lasting(80, {{513, 1, 0.2, 0.1}, {513, 2, 7, 1}, {514, 0.25}, {526, 0.5}, {527}, {528, 40001}, {529, 40001},
                          {544, 9, 3, 0.1, 0}, {547, 9, 0.5}, {548, 9, 0.3}})});
  // Level 3 lets the growth per level show: it counts from level 1, so 0.2 + 0.1 × 2 = 0.4 and 7 +
  // 1 × 2 = 9.
  Offer(*carrier, *giver, 80, 3);
  SingleBuff& buff = *Live(*carrier, *giver, 80);
  const int key = buff.BuffKey();
  BuffManager& m = *carrier->manager;
  EXPECT_FLOAT_EQ(carrier->hero->DamageRebouncePercent, 0.4f);  // 0.2 + 0.1 x 2
  EXPECT_FLOAT_EQ(carrier->hero->DamageRebounceValue, 9);
  EXPECT_FLOAT_EQ(carrier->hero->DamageTransferPercent, 0.25f);
  EXPECT_TRUE(m.ImplicationLinkBuffsDic.Contains(key));
  EXPECT_EQ(m.AverageDamageLinkBuffKey(), key);
  EXPECT_EQ(m.ReboundBuffKeys(), std::vector<int>{key});
  EXPECT_EQ(m.ExtraAttackBuffKeys(), std::vector<int>{key});
  // Asserted, because the next line dereferences what Find returns.
  ASSERT_TRUE(m.ChangeFormulaAttrByBuffType.Contains(key));
  EXPECT_EQ(*m.ChangeFormulaAttrByBuffType.Find(key), (std::vector<EffectRow>{{544, 9, 3, 0.1, 0, 3, 1}}))
      << "the skill level and the layer count appended";
  EXPECT_TRUE(m.AttackEnemyBeCured && m.CureEnemyBeAttacked);

  buff.StopWork();
  EXPECT_FLOAT_EQ(carrier->hero->DamageRebouncePercent, 0);
  EXPECT_FLOAT_EQ(carrier->hero->DamageRebounceValue, 0);
  EXPECT_FLOAT_EQ(carrier->hero->DamageTransferPercent, 0);
  EXPECT_TRUE(m.ImplicationLinkBuffsDic.empty());
  // -1 stands for no average link.
  EXPECT_EQ(m.AverageDamageLinkBuffKey(), -1);
  EXPECT_TRUE(m.ReboundBuffKeys().empty() && m.ExtraAttackBuffKeys().empty());
  EXPECT_TRUE(m.ChangeFormulaAttrByBuffType.empty());
  EXPECT_FALSE(m.AttackEnemyBeCured || m.CureEnemyBeAttacked);
}

}  // namespace
