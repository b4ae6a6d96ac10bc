// Admission (its eight steps and its random draws), stacking, keys, dispels,
// debuff clearing and death handling of the buff manager.
#include "BuffFixture.h"

#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace {

using namespace buffs_test;
using A = HeroAttributes;
using zarn::engine::Random;
using zarn::engine::RandomStream;

// The chance array is read as base, growth per level above 1, hit flag and resist flag. The
// effective chance is the base plus growth times (level - 1), plus the giver's hit chance and
// minus the carrier's resist chance where their flags are set.
TEST_F(BuffTest, ChanceGrowsWithLevelAndAddsHitAndResist) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  giver.hero->SetBattleAttributes(static_cast<int>(A::BuffHitChancePercent), 0.3f);
  carrier.hero->SetBattleAttributes(static_cast<int>(A::BuffResistChancePercent), 0.2f);
  const struct {
    std::vector<double> chance;
    int level;
    float c;  // the chance the roll is held against
  } cases[] = {
      {{0.5, 0.1, 0, 0}, 3, 0.7f}, {{0, 0, 0, 0}, 1, 0}, {{1, 0, 0, 0}, 1, 1}, {{0.2, 0, 1, 0}, 1, 0.5f},
      {{0.5, 0, 0, 1}, 1, 0.3f},   {{0.2, 0, 1.7, 1}, 1, 0.3f}, {{0.1, 0, 0, 1}, 1, -0.1f},
  };
  std::vector<Json> rows;
  // The id is taken from the row count before the push, so the cases get 70, 71 and so on, which
  // is the order the checking loop counts through.
  for (const auto& c : cases) rows.push_back(Json{{"id", 70 + rows.size()}, {"chance", Floats(c.chance)}});
  // A base of 1 would pass any roll, so a refusal of buff 8 can come from nothing but the short
  // array.
  rows.push_back(Json{{"id", 8}, {"chance", Floats({1, 0})}});
  LoadBuffs(rows);
  int id = 70;
  for (const auto& c : cases) {
    const BuffItem item = Item(id++);
    for (int i = 0; i < 100; ++i) {
      // Drawing from a copy shows the number the manager is about to draw without advancing the
      // shared simulation stream. Taking it from the stream itself would shift the roll and
      // compare against the wrong number.
      RandomStream copy = Random::Simulation();
      const float r = copy.Value();
      // The chance must be above zero as well as reach the roll: a roll of exactly 0 would
      // otherwise pass a chance of 0.
      ASSERT_EQ(carrier.manager->IsBuffActiveByChance(item, c.level, &giver), c.c > 0 && r <= c.c) << c.c << " r " << r;
    }
  }
  zarn::engine::LogCapture log;
  EXPECT_FALSE(carrier.manager->IsBuffActiveByChance(Item(8), 1, &giver));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "Chance holds 2 numbers"));
}

// The number of draws is part of the behaviour: one draw more or less would shift the numbers that
// later users of the simulation stream receive. The invincible check comes before the roll, so
// that refusal costs no draw, while a zero chance and an unrenewed repeat still cost one.
TEST_F(BuffTest, EveryOfferDrawsOnceUnlessAnInvincibleCarrierRefusesADebuff) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // Buffs 10 and 11 differ in bod alone, where 2 is a debuff, so the invincible counter must be
  // what separates them.
  LoadBuffs({Lasting(10, {{101}}, {{"bod", 2}}), Lasting(11, {{101}}, {{"bod", 1}}),
             Lasting(12, {{101}}, {{"bod", 1}, {"chance", Floats({0, 0, 0, 0})}})});
  carrier.manager->Invincible_Counter = 1;
  const struct {
    int buffId;
    int draws;
    bool admitted;
  } offers[] = {{10, 0, false}, {11, 1, true}, {12, 1, false}, {11, 1, false} /* MaxLayers 0: not renewed */};
  // The offers run in order on one carrier. The last one depends on the second having left buff 11
  // alive.
  for (const auto& offer : offers) {
    // This is a copy, not a reference, so it keeps the state of the stream before the offer for
    // DrawsSince to compare with.
    const RandomStream before = Random::Simulation();
    const std::size_t count = carrier.manager->BuffCount();
    Offer(carrier, giver, offer.buffId);
    EXPECT_EQ(DrawsSince(before), offer.draws) << offer.buffId;
    EXPECT_EQ(carrier.manager->BuffCount(), count + (offer.admitted ? 1 : 0)) << offer.buffId;
  }
  EXPECT_EQ(carrier.immuneHints, (std::vector<int>{-1})) << "the generic hint for the refused debuff";
}

// A buff without duration is refused at admission when its rows are all immune; one row that can
// act is enough to let it in. A lasting buff passes this step, and its immune rows are skipped
// later, when they come to be applied.
TEST_F(BuffTest, ImmunitiesRefuseOnlyBuffsThatActAtOnce) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // Buff 20 mixes an immune row with a row that can act, buff 21 has the immune row alone, and
  // buff 22 has that same row but lasts. Buff 23 carries no immune effect, so the id and counter
  // checks below decide about it alone.
  LoadBuffs({Json{{"id", 20}, {"effects", FloatRows({{301}, {107}})}},
             Json{{"id", 21}, {"effects", FloatRows({{301}})}},
             Lasting(22, {{301}}, {{"effectTimer", 2}}),
             Lasting(23, {{101}})});
  carrier.manager->CanImmuneBuffs[301] = 1;
  Offer(carrier, giver, 20);
  EXPECT_EQ(CountingBuff::damageCalls, 1) << "the healing row applies";
  EXPECT_EQ(carrier.immuneHints, (std::vector<int>{301, 301})) << "at admission, then for the skipped row";
  carrier.immuneHints.clear();
  Offer(carrier, giver, 21);
  EXPECT_EQ(carrier.immuneHints, (std::vector<int>{301})) << "refused";
  carrier.immuneHints.clear();
  Offer(carrier, giver, 22);
  ASSERT_NE(Live(carrier, giver, 22), nullptr) << "a lasting buff is admitted";
  // The buff has to run until its effect is due; checking right after the offer would pass even if
  // the row were still waiting to be applied.
  Frames(3);
  EXPECT_FALSE(carrier.manager->AbnormalBuffs.Contains(BuffEffectType::Stun)) << "its immune row is skipped";

  // Immunities are looked at after the chance roll: each refused offer still
  // draws its number.
  const auto refusedAfterOneDraw = [&](const char* what) {
    const RandomStream before = Random::Simulation();
    Offer(carrier, giver, 23);
    EXPECT_EQ(Live(carrier, giver, 23), nullptr) << what;
    EXPECT_EQ(DrawsSince(before), 1) << what;
  };
  carrier.manager->CanImmuneBuffIds[23] = 1;
  refusedAfterOneDraw("immune to the id");
  // Each immunity is taken back before the next is set, so that a refusal can be put down to the
  // one under test.
  carrier.manager->CanImmuneBuffIds.Clear();
  carrier.manager->Immune_All_Buff_Counter = 1;
  refusedAfterOneDraw("immune to all");
  carrier.manager->Immune_All_Buff_Counter = 0;
  carrier.manager->Filter_Initiative_Skill_Counter = 1;
  refusedAfterOneDraw("the skill filter");  // the test skill chooses its target
}

// Trigger 15 belongs to the team members' head count and 14 to the enemies'. A checkpoint start
// fires 15 before 14, a death or birth fires 14 before 15, and the recorded buff ids make that
// order visible.
TEST_F(BuffTest, HeadCountTriggersFireInTheirOrderAndOncePerBirthOrDeath) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  FakeActor& other = Actor(3, 1);
  LoadBuffs({Lasting(30, {{101}}, {{"triggerCondition", 14}}), Lasting(31, {{101}}, {{"triggerCondition", 15}})});
  Offer(carrier, giver, 30);
  Offer(carrier, giver, 31);
  std::vector<int> applied;
  // The hook is set after both offers, so the list holds what the triggers apply and nothing from
  // admission.
  CountingBuff::onDamage = [&](SingleBuff& buff) { applied.push_back(buff.KeyPair().buffId); };
  carrier.manager->StartCheckPointBattle();
  EXPECT_EQ(applied, (std::vector<int>{31, 30})) << "a checkpoint battle: team members, then enemies";
  applied.clear();
  carrier.manager->AttributeChangeByHeroDieOrBirth(&carrier, true);
  carrier.manager->CheckAttributeChangeByHeroDieOrBirth();
  EXPECT_TRUE(applied.empty()) << "the carrier's own death or birth";
  // This call just notes the change; the check that follows fires the triggers and uses the note
  // up. That is why the second check in a row adds nothing to the list.
  carrier.manager->AttributeChangeByHeroDieOrBirth(&other, true);
  carrier.manager->CheckAttributeChangeByHeroDieOrBirth();
  carrier.manager->CheckAttributeChangeByHeroDieOrBirth();
  EXPECT_EQ(applied, (std::vector<int>{30, 31})) << "after a death: enemies, then team members, once";
}

TEST_F(BuffTest, SkillEffectImmunityFollowsTheEffectsKindAndItsOwnCounter) {
  FakeActor& carrier = Actor(2, 2);
  struct Case {
    SkillEffectTypes type;
    int physical, spell;
    bool immune;
  };
  // The crossed pairs matter most: a physical effect with only the spell counter raised, and the
  // reverse, must both get through. A test of either counter being nonzero would fail there.
  for (const Case& c : {Case{SkillEffectTypes::Physical, 1, 0, true}, Case{SkillEffectTypes::Physical, 0, 1, false},
                        Case{SkillEffectTypes::Spell, 0, 1, true}, Case{SkillEffectTypes::Spell, 1, 0, false},
                        Case{SkillEffectTypes::Physical, 0, 0, false}}) {
    carrier.manager->ImmunePhysical_Counter = c.physical;
    carrier.manager->ImmuneSpell_Counter = c.spell;
    EXPECT_EQ(carrier.manager->IsSkillEffectImmuned(c.type), c.immune)
        << static_cast<int>(c.type) << " " << c.physical << c.spell;
  }
}

// A buff's identity is its giver together with its id. A repeat from the same giver adds a layer
// up to MaxLayers, while another giver starts a separate buff with its own layer count.
TEST_F(BuffTest, TheSameGiverStacksUpToMaxLayersAndTwoGiversRunSideBySide) {
  FakeActor& giver = Actor(1);
  FakeActor& other = Actor(3);
  FakeActor& carrier = Actor(2, 2);
  const int k = static_cast<int>(A::AttackDamage);
  // The 600 row names the attribute by its number and then the amount per layer, so three layers
  // of buff 30 give 30.
  LoadBuffs({Lasting(30, {{600, static_cast<double>(k), 10}}, {{"maxLayers", 3}, {"buffIcon", "ic"}}),
             Lasting(31, {{600, static_cast<double>(k), 1}})});
  // The fourth offer meets the limit: the layers stay at 3 and the attribute at 30, yet the icon
  // is presented again, which gives four icon calls for three layers.
  for (int expected : {1, 2, 3, 3}) {
    Offer(carrier, giver, 30);
    ASSERT_EQ(Live(carrier, giver, 30)->LayerCount(), expected);
    EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 10.0f * expected) << "undone with the old layers, applied with the new";
  }
  EXPECT_EQ(services->Calls("icon"), (std::vector<std::string>{"ic", "ic", "ic", "ic"}));
  // The icon names its carrier, the buff's full duration and its giver.
  const BuffPresentationCall& icon = services->Presented.back();
  EXPECT_EQ(icon.number, 3);
  EXPECT_EQ(icon.carrier, static_cast<BuffCarrier*>(&carrier));
  EXPECT_FLOAT_EQ(icon.time, 5);
  EXPECT_EQ(icon.attackerId, giver.actorId);
  Offer(carrier, other, 30);
  EXPECT_EQ(carrier.manager->BuffCount(), 2u);
  EXPECT_EQ(Live(carrier, other, 30)->LayerCount(), 1);

  Offer(carrier, giver, 31);
  Offer(carrier, giver, 31);
  EXPECT_EQ(Live(carrier, giver, 31)->LayerCount(), 1) << "MaxLayers 0: not renewed";
  // 41 is 3 layers * 10 from the first giver, 1 layer * 10 from the second, and 1 from buff 31,
  // whose second offer added nothing.
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 41);
  carrier.manager->ClearAllBuffs();
  EXPECT_EQ(carrier.manager->BuffCount(), 0u);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0);
}

// The hash is made from the text of giver id, underscore and buff id. Because two pairs can share
// a hash, the manager must tell buffs apart by the pair itself; otherwise the second giver's offer
// would stack onto the first giver's buff.
TEST_F(BuffTest, BuffsAreKeyedByTheExactPairAndACollidingHashIsLogged) {
  EXPECT_EQ(BuffManager::GenerateBuffKey(12, 30401), HashBuffKeyText("12_30401"));
  EXPECT_EQ(BuffManager::GenerateBuffKey(-5, 7), HashBuffKeyText("-5_7"));
  // Two givers whose key texts hash alike.
  const int a = 40189, b = 797186;
  // The rest of the test means something only while these two ids really collide, so a change of
  // the hash stops it here.
  ASSERT_EQ(BuffManager::GenerateBuffKey(a, 40), BuffManager::GenerateBuffKey(b, 40));
  FakeActor& first = Actor(a);
  FakeActor& second = Actor(b);
  FakeActor& carrier = Actor(0, 2);
  // MaxLayers 3 lets a mix-up show: if the two givers were confused, there would be one buff with
  // 2 layers instead of two with 1.
  LoadBuffs({Lasting(40, {{101}}, {{"maxLayers", 3}})});
  zarn::engine::LogCapture log;
  Offer(carrier, first, 40);
  Offer(carrier, second, 40);
  EXPECT_EQ(carrier.manager->BuffCount(), 2u);
  EXPECT_EQ(Live(carrier, first, 40)->LayerCount(), 1);
  EXPECT_EQ(Live(carrier, second, 40)->LayerCount(), 1);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "equals that of giver"));
}

TEST_F(BuffTest, ABuffWithoutItsMainIconStillShowsItsIconList) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  LoadBuffs({Lasting(11, {{101}}, {{"buffIconArray", records_test::Texts({"a", "b"})}})});
  Offer(carrier, giver, 11);
  EXPECT_EQ(services->Calls("icon"), (std::vector<std::string>{"a", "b"}));
}

// The buffs to end are collected before the first one ends. Buff 61 is named in the list but
// starts during the dispel, so it survives.
TEST_F(BuffTest, ABuffStartedWhileSomeBuffsAreDispelledIsNotInTheirSnapshot) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  LoadBuffs({Lasting(60, {{101}}, {{"buffIcon", "x"}}), Lasting(61, {{101}})});
  Offer(carrier, giver, 60);
  // Ending 60 starts 61 on the same carrier.
  services->onPresent = [&](const BuffPresentationCall& call) {
    if (call.what == "icon-remove") Offer(carrier, giver, 61);
  };
  // No buff here has id 122; the list has the shape of an effect row, with its code first and the
  // buff ids after it.
  carrier.manager->DispelSomeBuffs({122, 60, 61});
  // The hook refers to locals of this test and would offer 61 again on a later icon removal, so it
  // is taken off before the checks.
  services->onPresent = nullptr;
  EXPECT_EQ(Live(carrier, giver, 60), nullptr);
  EXPECT_NE(Live(carrier, giver, 61), nullptr);
}

// The walk follows the places in the dictionary, not the order of arrival. A new buff reuses a
// freed place, so a later buff can be dispelled before an older one.
TEST_F(BuffTest, DispelsWalkTheLiveBuffsInDictionaryOrder) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  auto debuff = [](int id, bool dispellable) {
    return Lasting(id, {{101}}, {{"bod", 2}, {"canBeDispel", dispellable ? 1 : 0}});
  };
  LoadBuffs({debuff(50, true), Lasting(51, {{101}}, {{"bod", 1}, {"canBeDispel", 1}}), debuff(52, true),
             debuff(53, false), debuff(54, true)});
  // Buff 54 is loaded but held back until a place has become free.
  for (int id : {50, 51, 52, 53}) Offer(carrier, giver, id);
  carrier.manager->DispelBuff(BodTypes::Debuff, 1);
  EXPECT_EQ(Live(carrier, giver, 50), nullptr);
  EXPECT_NE(Live(carrier, giver, 52), nullptr);
  Offer(carrier, giver, 54);  // takes the place 50 freed, ahead of 52
  carrier.manager->DispelBuff(BodTypes::Debuff, 1);
  EXPECT_EQ(Live(carrier, giver, 54), nullptr);
  EXPECT_NE(Live(carrier, giver, 52), nullptr);
  // A count of 0 does not mean none: it takes 52, the one dispellable debuff left.
  carrier.manager->DispelBuff(BodTypes::Debuff, 0);
  EXPECT_EQ(Live(carrier, giver, 52), nullptr);
  EXPECT_NE(Live(carrier, giver, 53), nullptr) << "not dispellable";
  EXPECT_NE(Live(carrier, giver, 51), nullptr) << "not a debuff";

  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLEAR_ACTOR_DEBUFF);
  EXPECT_EQ(Live(carrier, giver, 53), nullptr) << "clearing debuffs ignores CanBeDispel";
  // Id 99 is not live and is passed over, and 51 goes although it is no debuff, since here the id
  // alone decides.
  carrier.manager->DispelSomeBuffs({122, 99, 51});
  EXPECT_EQ(carrier.manager->BuffCount(), 0u);
}

// Posts the death through the notification centre, as the managers listen for it there. The
// arguments live on this stack frame and the tests check results right after the call, so the
// handling has to finish within the post.
void PostDeath(int actorId) {
  ZarnNotification::ZarnEventArgs e;
  e.Data().Add(ZarnNotification::ArgKeys::actorId, actorId);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::ACTOR_IS_DEAD, nullptr, &e);
}

// The triggers are 2 for an enemy's death, 3 for an ally's and 5 for the carrier's own. A death
// first fires the matching triggers and then ends the buffs the dead actor gave, or clears the
// manager if the dead actor is the carrier.
TEST_F(BuffTest, DeathPostsItsTriggerEndsTheDeadGiversBuffsAndClearsTheDeadCarrier) {
  FakeActor& giver = Actor(1, 2);
  FakeActor& ally = Actor(3, 1);
  FakeActor& carrier = Actor(2, 1);
  auto triggered = [](int id, int trigger) {
    return Json{{"id", id}, {"effects", FloatRows({{101}})}, {"buffDuration", 100}, {"triggerCondition", trigger},
                {"interruptCon", Ints({5})}};
  };
  LoadBuffs({triggered(60, 2), triggered(61, 3), triggered(62, 5)});
  for (int id : {60, 61, 62}) Offer(carrier, ally, id);
  // The carrier now holds buff 60 twice, once from each giver. Both copies fire when the giver
  // dies, so the dead giver's copy must act before it is ended.
  Offer(carrier, giver, 60);

  services->battleType = 0;
  PostDeath(giver.actorId);
  EXPECT_EQ(carrier.manager->BuffCount(), 4u) << "no battle: nothing changes";
  EXPECT_EQ(CountingBuff::damageCalls, 0);

  services->battleType = 1;
  PostDeath(giver.actorId);  // an enemy of the carrier
  EXPECT_EQ(CountingBuff::damageCalls, 2) << "both buffs triggered by an enemy's death (one on the giver's own manager)";
  EXPECT_EQ(Live(carrier, giver, 60), nullptr) << "its giver died";
  EXPECT_NE(Live(carrier, ally, 60), nullptr);

  CountingBuff::Reset();
  PostDeath(ally.actorId);
  EXPECT_EQ(CountingBuff::damageCalls, 1) << "the ally's death triggers 61 only";
  EXPECT_EQ(carrier.manager->BuffCount(), 0u) << "all were given by the ally";

  // The buff comes from the giver and not from the carrier, so its removal below is due to the
  // carrier's death and not to the rule about dead givers.
  Offer(carrier, giver, 62);
  CountingBuff::Reset();
  PostDeath(carrier.actorId);
  EXPECT_EQ(CountingBuff::damageCalls, 1) << "its own death";
  EXPECT_EQ(carrier.manager->BuffCount(), 0u);
}

}  // namespace
