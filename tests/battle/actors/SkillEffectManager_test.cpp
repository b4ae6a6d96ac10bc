// Skill effects: timing of the buff lists, delivery to the receivers, the
// extra parameters, progress, particles and removal.
#include "SkillFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace {

using namespace actors_test;

// Skill 1 fires effect 10 on a hit; buffs 100 (any side), 101 (own side only) and 104 (the other side only).
Json Skill1() { return Json::array({Json{{"id", 1}, {"commonEffect", records_test::IntRows({{10}})}}}); }
// The rows for 102 and 103 carry nothing but an id. They serve as start and end buffs, so that an
// offer's id tells which list it came from.
Json BuffRows() {
  return Json::array({Json{{"id", 100}}, Json{{"id", 101}, {"effectSide", 2}}, Json{{"id", 102}}, Json{{"id", 103}},
                      Json{{"id", 104}, {"effectSide", 1}}});
}

// The tests load the tables, fire the skill, run frames and then read the recorded offers, each a
// time, a receiver id and a buff id. Loading must come before Fire, which gives the caster a skill
// from those tables.
class SkillEffectTest : public SkillRunTest {
protected:
  // Effect 10 on the caster itself (no area, rule Myself) with these fields.
  void LoadSelfEffect(Json fields) {
    // The fields given by the test are merged over this row, so a key named in both takes the
    // test's value.
    Json effect{{"id", 10}, {"targetType", records_test::IntRows({{2}})}, {"effectBuffs", records_test::Ints({100})}};
    effect.update(fields);
    Load(Skill1(), Json::array({effect}), BuffRows());
  }
  // The clock times of the offers.
  static std::vector<float> Times(const std::vector<Offer>& offers) {
    std::vector<float> t;
    for (const Offer& o : offers) t.push_back(o.time);
    return t;
  }
  // Without a target the caster itself is the target. The skill is kept in a member, so the last
  // one fired stays alive after this returns.
  void Fire(Actor& caster, Actor* target = nullptr, zarn::engine::SceneObject* object = nullptr) {
    skill = GiveSkill(caster, 1);
    Effects(caster).SendSkillBuff(skill, target ? target : &caster, 0, object, SkillEffectiveTimeTypes::Common, 0);
  }
  std::shared_ptr<Skill> skill;
};

// The interval is duration divided by count, here 2 / 4 = 0.5. The frame of 0.125 is exact in
// binary, so the times can be compared for equality without a tolerance.
TEST_F(SkillEffectTest, RepeatedBuffsFallDueByTimerKindAndTheEndTestCountsFromTheDelay) {
  struct Case {
    const char* name;
    Json fields;
    std::vector<float> times;
  };
  // With timer 2 the fourth delivery is due at 4 * 0.5 = 2.0, just when the duration runs out, so
  // the ending step must still deliver before the effect goes. With timer 0 the duration sets no
  // spacing: two offers bear time 0 and the third comes one frame later.
  const std::vector<Case> cases = {
      {"timer 1: first at once", {{"effectTimer", 1}, {"effectDuration", 2}, {"effectCount", 4}}, {0, 0.5f, 1.0f, 1.5f}},
      {"timer 2: first after one interval, the last on the ending step",
       {{"effectTimer", 2}, {"effectDuration", 2}, {"effectCount", 4}},
       {0.5f, 1.0f, 1.5f, 2.0f}},
      {"other timer: one every frame until the count", {{"effectTimer", 0}, {"effectDuration", 2}, {"effectCount", 3}}, {0, 0, 0.125f}},
      {"count 0: no interval and nothing sent", {{"effectTimer", 1}, {"effectDuration", 2}, {"effectCount", 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSelfEffect(c.fields);
    // The expected times count from the start of each row, so the clock must go back to 0 before
    // Fire.
    clock = 0;
    // A new caster for each row starts with an empty list of offers, so nothing has to be cleared
    // here.
    Actor* caster = Caster(BattleSide::Player, 0);
    Fire(*caster);
    // 40 frames make 5 seconds, well past the duration of 2, so the effect must have ended by
    // itself when the list is checked.
    Run(*caster, 40, 0.125f);
    EXPECT_EQ(Times(Effects(*caster).offers), c.times);
    EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
  }
}

TEST_F(SkillEffectTest, ExtraParametersOfTheCasterLengthenTheEffectAndAddDeliveries) {
  LoadSelfEffect({{"effectTimer", 1}, {"effectDuration", 3}, {"effectCount", 3}});
  Actor* caster = Caster(BattleSide::Player, 0);
  // For effect 10 this adds 2 to the count and 1.0 to the duration. The interval becomes (3 + 1) /
  // (3 + 2) = 0.8, with five deliveries instead of three.
  ActorBuffCarrier::Of(caster)->Manager()->ExtraSkillEffectParamDic[10] = {10, 2, 1.0};
  Fire(*caster);
  ASSERT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u);
  EXPECT_FLOAT_EQ(Effects(*caster).TotalSkillEffects()[0]->Interval(), 0.8f);
  Run(*caster, 100, 0.05f);
  const std::vector<float> times = Times(Effects(*caster).offers);
  ASSERT_EQ(times.size(), 5u);
  // A delivery lands on a frame near its due time, so the tolerance is just over one frame of
  // 0.05. The last one is due at 4 * 0.8 = 3.2.
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 0.8f * static_cast<float>(i), 0.051f) << i;
}

// The row {2, 0.5} sets a delay of 0.5. The start buff and the first repeated buff both wait for
// it, and the end buff follows at 0.5 + 1 = 1.5. Comparing whole lists also fixes the order within
// one frame: start buff first.
TEST_F(SkillEffectTest, StartAndEndBuffsWaitForTheDelayAndNothingIsDeliveredOutsideTheCheckpointFight) {
  LoadSelfEffect({{"effectTimer", 1},
                  {"effectDuration", 1},
                  {"effectCount", 1},
                  {"startBuffs", records_test::Ints({102})},
                  {"endBuffs", records_test::Ints({103})},
                  {"specialArgs", records_test::FloatRows({{2, 0.5}})}});
  Actor* caster = Caster(BattleSide::Player, 0);
  Fire(*caster);
  Run(*caster, 20, 0.25f);
  const std::vector<Offer> expected = {{0.5f, caster->ActorId, 102}, {0.5f, caster->ActorId, 100}, {1.5f, caster->ActorId, 103}};
  EXPECT_EQ(Effects(*caster).offers, expected);

  // Only the delivery depends on this flag. The effect is still created and timed, so it must
  // leave the list after its duration as usual.
  battle->checkPointBattle = false;
  Effects(*caster).offers.clear();
  Fire(*caster);
  Run(*caster, 20, 0.25f);
  EXPECT_TRUE(Effects(*caster).offers.empty());
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty()) << "the timing goes on and the effect ends";

  // The list is checked right after Fire with no frame run, so its being empty means that no
  // effect was started, not that one has ended.
  battle->clientBattle = false;
  Fire(*caster);
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty()) << "no effect outside a client battle";
}

// Timer 2 sends nothing at Fire, so both effects are alive when the first delivery comes.
TEST_F(SkillEffectTest, ClearingEveryEffectDuringAStepGivesEachBackToThePoolOnce) {
  LoadSelfEffect({{"effectTimer", 2}, {"effectDuration", 2}, {"effectCount", 4}});
  Actor* caster = Caster(BattleSide::Player, 0);
  Fire(*caster);
  Fire(*caster);
  // The event is posted from inside an offer, while the manager is still stepping its effects. The
  // step must therefore cope with its list being emptied under it.
  Effects(*caster).onOffer = [] {
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLEAR_ALL_BATTLE_EFFECT);
  };
  // The first delivery is due at 2 / 4 = 0.5, which five frames of 0.125 reach.
  Run(*caster, 5, 0.125f);  // the first delivery clears both
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
  // Left in place, the hook would clear the new effects too once one of them delivers.
  Effects(*caster).onOffer = nullptr;
  Fire(*caster);
  Fire(*caster);
  Fire(*caster);
  // Three effects are drawn after two were given back. If one object had gone into the pool twice,
  // it would be handed out twice and two of these pointers would be equal.
  const auto& live = Effects(*caster).TotalSkillEffects();
  ASSERT_EQ(live.size(), 3u);
  EXPECT_NE(live[0], live[1]);
  EXPECT_NE(live[1], live[2]);
  EXPECT_NE(live[0], live[2]);
}

// The skill's common list has a single entry, and index 2 is passed directly because Fire always
// uses 0.
TEST_F(SkillEffectTest, ExplosionIndexPastTheListUsesTheFirstEntry) {
  LoadSelfEffect({{"effectTimer", 1}, {"effectDuration", 1}, {"effectCount", 1}});
  Actor* caster = Caster(BattleSide::Player, 0);
  skill = GiveSkill(*caster, 1);
  Effects(*caster).SendSkillBuff(skill, caster, 2, nullptr, SkillEffectiveTimeTypes::Common, 0);
  ASSERT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u);
  EXPECT_EQ(Effects(*caster).TotalSkillEffects()[0]->EffectId(), 10);
  // Skill 1 has no effects for this moment, so the one effect counted below is still the one
  // started above.
  Effects(*caster).SendSkillBuff(skill, caster, 0, nullptr, SkillEffectiveTimeTypes::Warhead_Disappear, 0);
  EXPECT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u) << "an empty list starts nothing";
}

// Effect 10 on every enemy within 5 of the caster, repeated buffs 100 and 101.
class AreaDeliveryTest : public SkillEffectTest {
protected:
  // Both enemies stand within the radius of 5. The expected lists in these tests also rely on e1
  // being served before e2.
  void SetUp() override {
    SkillEffectTest::SetUp();
    caster = Caster(BattleSide::Player, 0);
    e1 = Caster(BattleSide::Enemy, 1);
    e2 = Caster(BattleSide::Enemy, 2);
  }
  // Three deliveries over 3 seconds put them 1 second apart, the first during Fire itself. Buff
  // 101 is for the caster's own side, so an enemy receives just 100 per delivery and appears once
  // in the list of receivers.
  void LoadArea(Json fields) {
    Json effect{{"id", 10},          {"targetSide", 1},   {"targetType", records_test::IntRows({{3}})},
                {"rangeType", 1},    {"rangePoint", 2},   {"rangeValue", records_test::Floats({5})},
                {"effectTimer", 1},  {"effectCount", 3},  {"effectDuration", 3},
                {"effectBuffs", records_test::Ints({100, 101})}};
    effect.update(fields);
    Load(Skill1(), Json::array({effect}), BuffRows());
  }
  Actor* caster = nullptr;
  Actor* e1 = nullptr;
  Actor* e2 = nullptr;
};

TEST_F(AreaDeliveryTest, SideRuleSkipsABuffForEveryReceiverAndTheOthersStillApply) {
  // With a count of 1 the whole delivery happens inside Fire, so the offers can be read without
  // running a frame.
  LoadArea({{"effectCount", 1}});
  Fire(*caster);
  const std::vector<Offer> expected = {{0, e1->ActorId, 100}, {0, e2->ActorId, 100}};
  EXPECT_EQ(Effects(*caster).offers, expected);

  // Both side rules, on the caster's own side and on the other.
  Actor* ally = Caster(BattleSide::Player, 3);
  // The order is receiver by receiver, and for each of them buff by buff. Target side 1 drops 101
  // and keeps 104, side 2 does the reverse, and the caster counts among its own side.
  const struct {
    int targetSide;
    std::vector<Offer> offers;
  } cases[] = {
      {1, {{0, e1->ActorId, 100}, {0, e1->ActorId, 104}, {0, e2->ActorId, 100}, {0, e2->ActorId, 104}}},
      {2, {{0, caster->ActorId, 100}, {0, caster->ActorId, 101}, {0, ally->ActorId, 100}, {0, ally->ActorId, 101}}},
  };
  for (const auto& c : cases) {
    LoadArea({{"effectCount", 1}, {"targetSide", c.targetSide}, {"effectBuffs", records_test::Ints({100, 101, 104})}});
    // The caster is shared by all rows, so the offers of the row before must go first.
    Effects(*caster).offers.clear();
    Fire(*caster);
    EXPECT_EQ(Effects(*caster).offers, c.offers) << "target side " << c.targetSide;
  }
}

// With range type 0 no area is searched, so the locked target is the sole candidate and the side
// is tested on it. A target on the wrong side is dropped and not replaced by another actor.
TEST_F(AreaDeliveryTest, AnEffectWithoutAreaReachesItsLockedTargetOnlyOnItsSide) {
  Actor* ally = Caster(BattleSide::Player, 3);
  const int enemy = e1->ActorId, friendly = ally->ActorId;
  struct Case {
    int targetSide;
    Actor* locked;
    std::vector<int> receivers;
  };
  const Case cases[] = {
      {2, e1, {}},  // a heal for its own side, cast while the skill locks an enemy
      {2, ally, {friendly}},
      {1, e1, {enemy}},
      {1, ally, {}},
      {0, e1, {enemy}},  // either side
      {0, ally, {friendly}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetSide);
    SCOPED_TRACE(c.locked->ActorId);
    // Rule 1 (the default target): the locked target, not the caster.
    LoadArea({{"targetSide", c.targetSide}, {"rangeType", 0}, {"targetType", records_test::IntRows({{1}})}, {"effectCount", 1},
            {"effectBuffs", records_test::Ints({100})}});
    Effects(*caster).offers.clear();
    Fire(*caster, c.locked);
    EXPECT_EQ(Effects(*caster).Receivers(), c.receivers);
  }
}

// The limit counts receivers, not deliveries. With 3, the first delivery serves two actors, and e1
// in the second is the third, so the effect ends before e2 is served again.
TEST_F(AreaDeliveryTest, EffectTimesCountEachServedReceiverAndTheOneThatReachesThemEndsTheEffect) {
  // Three deliveries a second apart, to e1 then e2 each time.
  const int a = e1->ActorId, b = e2->ActorId;
  struct Case {
    int times;
    std::vector<int> receivers;
  };
  const Case cases[] = {
      {1, {a}},                 // the first receiver of the first delivery reaches the limit
      {2, {a, b}},
      {3, {a, b, a}},           // the second delivery stops after its first receiver
      {0, {a, b, a, b, a, b}},  // no limit: every delivery to everyone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.times);
    LoadArea({{"specialArgs", records_test::FloatRows({{1, static_cast<float>(c.times)}})}});
    Effects(*caster).offers.clear();
    Fire(*caster);
    // 4 seconds cover the deliveries at 0, 1 and 2 and the end at 3, so the row without a limit
    // also finishes by its duration.
    Run(*caster, 40, 0.1f);
    EXPECT_EQ(Effects(*caster).Receivers(), c.receivers);
    EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
  }
}

TEST_F(AreaDeliveryTest, ImmuneReceiversGetNothingAndADeliveryToNoneOtherDoesNotCount) {
  // The limit is a single receiver, so one wrongly counted immune actor would end the effect at
  // once. In this test the effect has skill effect type 1, and the spell immunity counter blocks
  // it.
  LoadArea({{"specialArgs", records_test::FloatRows({{1, 1}})}, {"skillEffectType", 1}});
  ActorBuffCarrier::Of(e1)->Manager()->ImmuneSpell_Counter = 1;
  ActorBuffCarrier::Of(e2)->Manager()->ImmuneSpell_Counter = 1;
  Fire(*caster);
  EXPECT_TRUE(Effects(*caster).offers.empty());
  ASSERT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u);
  EXPECT_EQ(Effects(*caster).TotalSkillEffects()[0]->EffectiveTimes(), 0);
  // e1 stays immune, so the next delivery can serve e2 alone.
  ActorBuffCarrier::Of(e2)->Manager()->ImmuneSpell_Counter = 0;
  // 1.2 seconds reach the second delivery at 1 but neither the third at 2 nor the end at 3. The
  // effect is therefore gone because e2 used up the limit, not because its time ran out.
  Run(*caster, 12, 0.1f);
  EXPECT_EQ(Effects(*caster).Receivers(), (std::vector<int>{e2->ActorId}));
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
}

TEST_F(AreaDeliveryTest, RemovalEventEndsTheEffectsOfItsIdExceptThoseNotYetActedWhenAsked) {
  LoadArea({{"specialArgs", records_test::FloatRows({{2, 1}})}});  // acts after 1 s
  Fire(*caster);
  // Builds the removal event for the caster's effect 10; the two calls below differ only in the
  // flag.
  auto post = [&](bool isNeedEffect) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ZarnNotification::ArgKeys::actorId, caster->ActorId);
    args.Data().Add(ZarnNotification::ArgKeys::effectId, 10);
    args.Data().Add(ZarnNotification::ArgKeys::isNeedEffect, isNeedEffect);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REMOVE_SKILL_EFFECT, nullptr,
                                                                          &args);
  };
  // No frame has run since Fire, so the delay of 1 second is still pending and the flag spares the
  // effect.
  post(true);
  EXPECT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u) << "not yet acted: kept";
  // Without the flag the same effect goes, though it has still not acted.
  post(false);
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
}

// The enemies in the area work against the progress. It runs down over the inversion time, and
// when it is empty the effect ends without sending even its start buff.
TEST_F(AreaDeliveryTest, ProgressAgainstOppositeActorsCountsDownAndEndsWithoutActing) {
  struct Case {
    const char* name;
    double inversionTime;
    int framesToEnd;
  };
  const Case cases[] = {{"one second to empty", 1.0, 10}, {"no time: empties at once", 0.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Own team (side 2) is the filling side; only enemies stand in the area.
    LoadArea({{"targetSide", 2},
              {"rangePoint", 3},
              {"startBuffs", records_test::Ints({102})},
              {"specialArgs", records_test::FloatRows({{4, 1, 1, 1, c.inversionTime, 1, 0}})}});
    // The marker is the scene object handed to Fire. It lies nearer to the enemies at x = 1 and 2
    // (about 5.02) than to the caster at x = 0 (about 5.22), so the area can hold them and not the
    // caster.
    auto& marker = zarn::engine::SceneObject::Create("warhead");
    marker.GetTransform().SetPosition({1.5f, 0, 5});
    Fire(*caster, caster, &marker);
    ASSERT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u);
    int frames = 0;
    // An inversion time of 1.0 takes 10 frames of 0.1, and a time of 0 ends on the first. The
    // bound of 100 stops the loop if the effect never ends.
    while (!Effects(*caster).TotalSkillEffects().empty() && frames < 100) {
      Run(*caster, 1, 0.1f);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToEnd);
    // The offers are not cleared between the rows, because neither row may make one.
    EXPECT_TRUE(Effects(*caster).offers.empty());
  }
}

TEST_F(AreaDeliveryTest, SpreadingGrowsTheRadiusToItsLimitAndEndsWhenAsked) {
  struct Case {
    const char* name;
    double limit;
    int framesToEnd;
    float radiusAfterOneSecond;
  };
  // From 1 to 3 at 1 a second takes 2 seconds, or 20 frames of 0.1, and the effect ends on the
  // frame after. With a limit of 0 the starting radius is already past it, so the first frame ends
  // the effect; the radius of that row is not used.
  const Case cases[] = {
      {"grows 1 a second from 1 up to 3, then ends", 3, 21, 2.0f},
      {"a limit of 0 is reached at once", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The duration of 100 is far longer than the frames run here, so reaching the limit is what
    // ends the effect.
    LoadArea({{"rangeValue", records_test::Floats({1})},
              {"effectDuration", 100},
              {"specialArgs", records_test::FloatRows({{3, 0, 1, c.limit, 0, 1}})}});
    Fire(*caster);
    int frames = 0;
    float radius = -1;
    while (!Effects(*caster).TotalSkillEffects().empty() && frames < 40) {
      Run(*caster, 1, 0.1f);
      // The radius has to be read while the effect is alive, so it is sampled on the tenth frame,
      // after 1 second: 1 + 1 = 2.
      if (++frames == 10 && !Effects(*caster).TotalSkillEffects().empty()) {
        radius = Effects(*caster).TotalSkillEffects()[0]->GetRangeValue(0);
      }
    }
    EXPECT_EQ(frames, c.framesToEnd);
    // The short row ends before the tenth frame and leaves the radius at -1, so there is nothing
    // to compare.
    if (c.framesToEnd > 10) {
      EXPECT_NEAR(radius, c.radiusAfterOneSecond, 1e-4f);
    }
  }
}

TEST_F(AreaDeliveryTest, AnEffectWhoseParticleNeverArrivesEndsAfterDelayAndDuration) {
  // The delay of 0.5 and the duration of 1 give an end at 1.5 seconds, counted from Fire even if
  // the particle does not come.
  LoadArea({{"effectDuration", 1}, {"particleURL", "ZarnTemplates/Effect/Ring"}, {"specialArgs", records_test::FloatRows({{2, 0.5}})}});
  avatars->holdBack = true;
  Fire(*caster);
  // 15 frames bring the effect just up to that end, where it must still exist; the two frames
  // after it carry it past.
  Run(*caster, 15, 0.1f);
  EXPECT_EQ(Effects(*caster).TotalSkillEffects().size(), 1u);
  Run(*caster, 2, 0.1f);
  EXPECT_TRUE(Effects(*caster).TotalSkillEffects().empty());
  EXPECT_TRUE(Effects(*caster).offers.empty());
  // The held-back particle arrives when its effect has already gone, so it must be stored and not
  // lost.
  avatars->Release();
  EXPECT_EQ(avatars->stored.size(), 1u) << "a late particle goes back to the pool";

  avatars->holdBack = false;
  // Emptied so that the count at the end covers the second run alone.
  avatars->stored.clear();
  Fire(*caster);
  EXPECT_EQ(Effects(*caster).offers.size(), 0u) << "placed at once, but still waiting out its delay";
  // The deliveries are 1 / 3 second apart from 0.5 on, so the third falls at about 1.17, within
  // these 1.5 seconds.
  Run(*caster, 15, 0.1f);
  const int a = e1->ActorId, b = e2->ActorId;
  EXPECT_EQ(Effects(*caster).Receivers(), (std::vector<int>{a, b, a, b, a, b})) << "three deliveries after the delay";
  Run(*caster, 2, 0.1f);
  ASSERT_TRUE(Effects(*caster).TotalSkillEffects().empty());
  ASSERT_EQ(avatars->stored.size(), 1u) << "its particle goes back at the end";
  EXPECT_EQ(avatars->urls.back(), "ZarnTemplates/Effect/Ring");
}

// Buff services that find the fixture's actors by id.
struct ActorsById : BuffBattleServices {
  std::vector<Actor*> actors;
  int CurrentBattleType() const override { return 1; }
  // Gives a null carrier for an id that is not in the list. The pointers are borrowed from the
  // fixture, so the list must not be used after its actors are gone.
  BuffCarrier* GetActorByActorId(int id) const override {
    for (Actor* a : actors)
      if (a->ActorId == id) return ActorBuffCarrier::Of(a);
    return nullptr;
  }
};

TEST_F(AreaDeliveryTest, MovementTrackedBuffsFollowActorsInAndOutOfTheArea) {
  // The tables are loaded here directly because buff 104 needs an effect and a chance of its own
  // to be really carried. Its duration of 1e6 and the effect's 100 seconds keep both from running
  // out during the test, so the buff can go only through the area check.
  records_test::LoadTables({{"skill_base", Skill1()},
                            {"skill_effect", Json::array({Json{{"id", 10}, {"targetSide", 1}, {"targetType", records_test::IntRows({{3}})},
                                                               {"rangeType", 1}, {"rangePoint", 2}, {"rangeValue", records_test::Floats({3})},
                                                               {"effectDuration", 100}, {"effectBuffs", records_test::Ints({104})},
                                                               {"specialArgs", records_test::FloatRows({{6}})}}})},
                            {"buff_base", Json::array({Json{{"id", 104}, {"effects", records_test::FloatRows({{301}})}, {"buffDuration", 1e6},
                                                            {"chance", records_test::Floats({1, 0, 0, 0})}}})},
                            {"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})}});
  // The cache is filled from the tables, so this has to follow the loading.
  Cache().InitConfigData();
  auto services = std::make_shared<ActorsById>();
  services->actors = {caster, e1, e2};
  // The services are static and shared by all managers, which is why the end of the test sets them
  // back to null.
  BuffManager::SetBattleServices(services);
  // Moved out of the radius of 3 before Fire, so that the first delivery reaches e1 alone.
  e2->GetTransform().SetPosition({10, 0, 0});
  std::vector<int> deleted;
  struct Listener {
    std::vector<int>* keys;
    // An event without a buff key is ignored. The keys go into a vector owned by the test.
    void On(const std::any*, ZarnNotification::ZarnEventArgs* e) {
      if (const int* key = e->Data().Get(ZarnNotification::ArgKeys::buffKey)) keys->push_back(*key);
    }
  };
  auto listener = std::make_shared<Listener>(Listener{&deleted});
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.AddEventHandler(ZarnNotification::Events::DELETE_BUFF, ZarnNotification::EventHandler::Bind<&Listener::On>(listener));
  auto check = [&](Actor* a) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ZarnNotification::ArgKeys::actorId, a->ActorId);
    center.PostNotification(ZarnNotification::Events::CHECK_IS_IN_EFFECT_RANGE, nullptr, &args);
  };
  auto carries = [](Actor* a) { return ActorBuffCarrier::Of(a)->Manager()->BuffCount(); };

  Fire(*caster);
  EXPECT_EQ(Effects(*caster).Receivers(), (std::vector<int>{e1->ActorId})) << "the first delivery goes to the area";
  Run(*caster, 3, 0.1f);
  EXPECT_EQ(Effects(*caster).offers.size(), 1u) << "later deliveries follow the movement checks only";
  // Until now offers were only recorded, so e1 carries nothing although the first delivery named
  // it. From here they are applied as well, which lets the checks see a carried buff.
  Effects(*caster).alsoOffer = true;
  check(e1);
  EXPECT_EQ(carries(e1), 1u) << "inside without the buff: it is applied";
  // e1 now carries the buff, so a second check inside the area adds no offer. The total stays at
  // 2: the first delivery and the first check.
  check(e1);
  EXPECT_EQ(Effects(*caster).offers.size(), 2u) << "once";
  check(e2);
  EXPECT_EQ(carries(e2), 0u) << "outside: nothing";
  // At x = 10 the actor is well outside the radius of 3, but the buff stays until the next check
  // notices it.
  e1->GetTransform().SetPosition({10, 0, 0});
  check(e1);
  EXPECT_EQ(carries(e1), 0u) << "left the area: the buff of this effect's skill stops";

  // The key is built from the caster's id, not the receiver's. The list holds exactly this one
  // key, so the removal on leaving the area above did not post this event.
  Effects(*caster).TotalSkillEffects()[0]->DoDestroyJob();
  EXPECT_EQ(deleted, (std::vector<int>{BuffManager::GenerateBuffKey(caster->ActorId, 104)}));
  Effects(*caster).TotalSkillEffects()[0]->DoDestroyJob();
  EXPECT_EQ(deleted.size(), 1u) << "stopping twice does nothing more";
  // The notification centre is shared and outlives the test, while the listener writes into a
  // local vector, so the handler must be taken off before that vector is gone.
  center.RemoveEventHandler(ZarnNotification::Events::DELETE_BUFF, ZarnNotification::EventHandler::Bind<&Listener::On>(listener));
  BuffManager::SetBattleServices(nullptr);
}

}  // namespace
