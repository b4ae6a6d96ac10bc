// The rows on the carrier's body and place and on the battle's presentation:
// target points of the forced moves, circling, the charge, transfers, the
// avatar's scale over layer changes, HP bar visibility, locked targets and
// the violent-boss panel.
#include "BuffActionFixture.h"

#include <cmath>

namespace {

using namespace buffs_test;
using zarn::engine::Vector3;

// The tests compare the whole state word with this bit, so a further bit set by the move would
// fail them too.
constexpr int kMovingToTargetPosition = 1024;

// Sets up a giver and a carrier on opposite sides. The carrier is a summon because that kind is
// moved in a client battle as well; tests about other kinds change the type and tag themselves.
class BuffMovesTest : public BuffActionTest {
protected:
  void SetUp() override {
    BuffActionTest::SetUp();
    giver = &Acting(1);
    carrier = &Acting(2, 2);
    carrier->type = 2;  // a summon
    carrier->tag = "Summon";
  }
  ActingActor* giver = nullptr;
  ActingActor* carrier = nullptr;
};

// Row 540 holds a flag for aiming at the boss, an angle in degrees and a distance. The target
// point is the carrier's place plus the turned direction times the distance.
TEST_F(BuffMovesTest, MoveToTargetPosTurnsTheDirectionToTheBoss) {
  ActingActor& boss = Acting(9);
  boss.position = {0, 0, 10};
  carrier->position = {1, 0, 0};
  acting->boss = &boss;
  LoadBuffs({Lasting(110, {{540, 1, 90, 5}}), Lasting(111, {{540, 0, 0, 2}})});
  Offer(*carrier, *giver, 110);
  // The boss lies ahead along (-1, 0, 10); turned 90 degrees about up it points to +x.
  const Vector3 toBoss = (boss.position - carrier->position).Normalized();
  // With the carrier at (1, 0, 0), the unit direction is about (-0.0995, 0, 0.995). Turned, it is
  // (0.995, 0, 0.0995), and 5 units along it lead to about (5.975, 0, 0.498).
  const Vector3 expected = carrier->position + Vector3{toBoss.z, 0, -toBoss.x} * 5;
  EXPECT_NEAR(carrier->moveTo.x, expected.x, 1e-4);
  EXPECT_NEAR(carrier->moveTo.z, expected.z, 1e-4);
  EXPECT_NEAR(Vector3::Distance(carrier->moveTo, carrier->position), 5, 1e-4);
  EXPECT_EQ(carrier->stateBits, kMovingToTargetPosition);
  EXPECT_EQ(carrier->manager->Moving_To_Target_Pos_Counter, 1);
  // Ending the buff must give the state bit back, or the carrier would go on counting as moving.
  Live(*carrier, *giver, 110)->StopWork();
  EXPECT_EQ(carrier->stateBits, 0);

  Offer(*carrier, *giver, 111);
  EXPECT_NEAR(carrier->moveTo.z, 2, 1e-4) << "element 1 zero: the world forward direction";
}

TEST_F(BuffMovesTest, OnlySummonsAllianceAndNpcAreMovedInAClientBattle) {
  struct Case {
    const char* tag;
    int type;
    bool client;
    bool moved;
  };
  // The last row repeats the enemy outside a client battle, where it is moved: the limit by kind
  // holds in client battles alone.
  const Case cases[] = {{"Summon", 2, true, true}, {"Alliance", 1, true, true}, {"Npc", 1, true, true},
                        {"Enemy", 1, true, false}, {"Player", 1, true, false}, {"Enemy", 1, false, true}};
  LoadBuffs({Lasting(110, {{540, 0, 0, 5}}), Lasting(112, {{550, 3}})});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.client ? " in a client battle" : " in a server battle"));
    carrier->manager->ClearAllBuffs();
    carrier->stateBits = 0;
    carrier->tag = c.tag;
    carrier->type = c.type;
    acting->clientBattle = c.client;
    for (int id : {110, 112}) {
      Offer(*carrier, *giver, id);
      EXPECT_EQ(carrier->stateBits != 0, c.moved);
      // Buff 110 has to end and release its state bit before 112 is offered, or the next check
      // would see the bit of the earlier move.
      carrier->manager->ClearAllBuffs();
    }
  }
}

// Row 550 holds a radius. The points are picked around the place where the buff began, so repeated
// moves cannot add up and carry the carrier further and further away.
TEST_F(BuffMovesTest, MoveWithinBoundsPicksNewPointsAroundTheStartPlace) {
  LoadBuffs({Lasting(112, {{550, 3}}, {{"effectCount", 3}, {"effectTimer", 1}})});
  carrier->position = {4, 0, -2};
  const Vector3 start = carrier->position;
  Offer(*carrier, *giver, 112);
  std::vector<Vector3> points;
  // The loop plays the walk by putting the carrier on its target, then runs a frame so that the
  // next point can be picked. Twelve frames are the limit, so a missing point fails the count
  // below instead of looping forever.
  for (int frame = 0; frame < 12 && points.size() < 3; ++frame) {
    if (points.empty() || !(carrier->moveTo == points.back())) points.push_back(carrier->moveTo);
    carrier->position = carrier->moveTo;  // it walked there
    Frames(1);
  }
  ASSERT_EQ(points.size(), 3u) << Live(*carrier, *giver, 112)->EffectiveCount();
  for (const Vector3& p : points) EXPECT_LE(Vector3::Distance(p, start), 3.0f + 1e-4f);
  EXPECT_EQ(carrier->manager->Moving_To_Target_Pos_Counter, 0) << "550 keeps no counter";
}

// The carrier must be on the enemy side to circle. Repeated applications and a restack keep the
// counter at 1, so a single real end brings it back to 0.
TEST_F(BuffMovesTest, CirclingCountsOnceAndStopsOnlyAtTheRealEnd) {
  LoadBuffs({Lasting(113, {{535, -1.7, 2}}, {{"maxLayers", 3}, {"effectCount", 3}})});
  carrier->hero->Side = BattleSide::Enemy;
  Offer(*carrier, *giver, 113);
  Frames(4);
  EXPECT_EQ(carrier->manager->Moving_Around_Target_Counter, 1);
  Offer(*carrier, *giver, 113);  // restack
  EXPECT_EQ(carrier->manager->Moving_Around_Target_Counter, 1);
  // One order comes from the first application and one from the restack; the repeats during the
  // frames add none. The -1.7 of the row arrives as -2, where cutting off the fraction would give
  // -1.
  EXPECT_EQ(carrier->calls, (std::vector<std::string>{"around -2", "around -2"})) << "the restack does not stop it";
  // Without this state the end could give a further order, and "stop around" would no longer be
  // the last call.
  carrier->stateBits = 64;  // normally attacking: no new behaviour order
  Live(*carrier, *giver, 113)->StopWork();
  EXPECT_EQ(carrier->calls.back(), "stop around");
  EXPECT_EQ(carrier->manager->Moving_Around_Target_Counter, 0);

  carrier->hero->Side = BattleSide::Player;  // a player's summon does not circle
  carrier->calls.clear();
  Offer(*carrier, *giver, 113);
  EXPECT_TRUE(carrier->calls.empty());
}

TEST_F(BuffMovesTest, AChargeWithoutALockedTargetEndsItsBuffAtOnce) {
  LoadBuffs({Lasting(114, {{702}})});
  Offer(*carrier, *giver, 114);
  EXPECT_NE(Live(*carrier, *giver, 114), nullptr) << "the actor ends it when the charge is over";
  // The first buff has to be gone, or Live would find it and hide that the second one ended at
  // once.
  carrier->manager->ClearAllBuffs();
  carrier->chargeTarget = false;
  Offer(*carrier, *giver, 114);
  EXPECT_EQ(Live(*carrier, *giver, 114), nullptr);
}

// One actor of each kind is in the team: a dead one, a summon and a living hero. The hero is
// transferred first, then the team centre, then the camera follows, and the row's 2 and 45 are
// handed on unchanged.
TEST_F(BuffMovesTest, TeamTransferMovesTheLivingHeroesAndTheCentre) {
  ActingActor& dead = Acting(5);
  dead.dead = true;
  ActingActor& summon = Acting(6);
  summon.type = 2;
  ActingActor& hero = Acting(7);
  acting->team = {&dead, &summon, &hero};
  LoadBuffs({Lasting(115, {{712, 2, 45}})});
  Offer(*carrier, *giver, 115);
  EXPECT_EQ(acting->calls, (std::vector<std::string>{"transfer 2 45 hero", "transfer 2 45 centre", "camera"}));
  EXPECT_EQ(hero.calls, (std::vector<std::string>{"check areas", "retarget"}));
  EXPECT_TRUE(summon.calls.empty() && dead.calls.empty());
}

// The scale factor is the row's value to the power of the layer count, 1.2 for one layer and 1.2 *
// 1.2 = 1.44 for two. A restack first undoes the old factor with 1 / 1.2 = 0.8333; without that
// step the factors would multiply to 1.2 * 1.44 = 1.728.
TEST_F(BuffMovesTest, AvatarScaleIsSetFromTheLayerCount) {
  LoadBuffs({Lasting(116, {{536, 1.2}}, {{"maxLayers", 3}, {"effectCount", 3}})});
  Offer(*carrier, *giver, 116);
  Frames(4);  // more applications change nothing
  Offer(*carrier, *giver, 116);  // 1 -> 2 layers
  Live(*carrier, *giver, 116)->StopWork();
  EXPECT_EQ(carrier->calls, (std::vector<std::string>{
                                "scale x1.2000", "tween 1.0000->1.2000 in 0.5",  // applied
                                "scale x0.8333", "tween 1.2000->1.0000 in 0.5",  // restack: undone
                                "scale x1.4400", "tween 1.0000->1.4400 in 0.5",  // from the current size
                                "scale x0.6944", "tween 1.4400->1.0000 in 0.5",  // the end
                            }));
  EXPECT_NEAR(carrier->oldScale.x, 1.0f, 1e-5f);
  carrier->hasAvatar = false;
  carrier->calls.clear();
  Offer(*carrier, *giver, 116);
  EXPECT_TRUE(carrier->calls.empty()) << "without an avatar nothing happens";
}

// Row 552 hides the bar and does not restore it when its buff ends. Showing it again takes row
// 554, so the two rows have to be used as a pair.
TEST_F(BuffMovesTest, HpBarStaysHiddenAfterItsBuffUntilAShowRow) {
  LoadBuffs({Lasting(117, {{552}}), Lasting(118, {{554}})});
  Offer(*carrier, *giver, 117);
  EXPECT_EQ(carrier->statusAlpha, 0);
  Live(*carrier, *giver, 117)->StopWork();
  EXPECT_EQ(carrier->statusAlpha, 0);
  Offer(*carrier, *giver, 118);
  EXPECT_EQ(carrier->statusAlpha, 1);
}

// An id's list holds one entry per locking buff, so a carrier may appear in it twice. The
// duplicates work as a count: ending a buff removes one entry, and the carrier stays locked while
// another is left.
TEST_F(BuffMovesTest, LockedTargetsStayConsistentOverTwoBuffs) {
  LoadBuffs({Lasting(119, {{518, 30001, 30002}}), Lasting(120, {{518, 30001}})});
  ActingActor& second = Acting(4);
  Offer(*carrier, *giver, 119);
  Offer(*carrier, *giver, 120);
  Offer(second, *giver, 120);
  using Locked = std::map<int, std::vector<BuffCarrier*>>;
  EXPECT_EQ(acting->locked, (Locked{{30001, {carrier, carrier, &second}}, {30002, {carrier}}}));
  Live(*carrier, *giver, 119)->StopWork();
  EXPECT_EQ(acting->locked, (Locked{{30001, {carrier, &second}}})) << "buff 120 still locks the carrier";
  Live(*carrier, *giver, 120)->StopWork();
  Live(second, *giver, 120)->StopWork();
  EXPECT_TRUE(acting->locked.empty()) << "an empty list is dropped";
}

// Ending the buff undoes the mark set with 12 but sends nothing to close the panel, so the list of
// calls holds a single panel entry and no counterpart for it.
TEST_F(BuffMovesTest, ViolentPanelOpensOnceAndStaysAfterTheEnd) {
  LoadBuffs({Lasting(121, {{537}, {556, 12}})});
  Offer(*carrier, *giver, 121);
  Live(*carrier, *giver, 121)->StopWork();
  EXPECT_EQ(acting->calls, (std::vector<std::string>{"panel AllianceBossViolentEffectPanel", "notify 83", "marked true 12",
                                                     "marked false 12"}));
}

}  // namespace
