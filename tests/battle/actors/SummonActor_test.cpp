// Summoned units: their life span and death modes, the camps they join,
// hidden summons, following the owner, and the slots they replace.
#include "UnitKindsFixture.h"

#include "battle/actors/SummonActor.h"
#include "records/StaticConfigManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using records_test::Json;
using records_test::Ints;

class SummonActorTest : public UnitKindsTest {
protected:
  // The tables form a chain from monster to death modes: monster 50 has avatar 1, whose hero row
  // names character 12 with modes 2, 3 and 4; monster 51 goes by avatar 2 to character 13, which
  // has mode 1 alone.
  void SetUp() override {
    UnitKindsTest::SetUp();
    // Summon 50 dies by its time, its owner and the battle's end; 51 only by its hit points.
    records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 12}}, Json{{"id", 2}, {"cid", 13}}})},
                              {"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}},
                                                              Json{{"id", 12}, {"heroType", 2}, {"canMove", 1}, {"deathMode", Ints({2, 3, 4})}},
                                                              Json{{"id", 13}, {"heroType", 2}, {"canMove", 1}, {"deathMode", Ints({1})}}})},
                              {"map_monster", Json::array({Json{{"id", 50}, {"avatarId", 1}}, Json{{"id", 51}, {"avatarId", 2}}})},
                              {"skill_base", Json::array()},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
    // The owner comes last because it is built from character 10 of the tables just loaded.
    owner = Make(BattleSide::Player, 0, 0, 10, "Player");
  }

  // The defaults give a visible, permanent summon on its owner's side that dies with its owner. A
  // test names just the fields it changes, in the order they are declared here.
  struct Options {
    int monster = 50;
    float duration = 0;
    bool hidden = false;
    bool opposite = false;
    ActorType type = ActorType::Summon;
  };
  // A summon of `owner` whose avatar is ready and whose birth animation has signalled.
  SummonActor* Summon(const Options& o) {
    // The id is taken once and kept, as both the object's name and the birth call need the same
    // number.
    const int id = nextId++;
    SceneObject& object = SceneObject::Create("Summon_" + std::to_string(id));
    object.SetTag("Player");
    auto* summon = object.AddComponent<SummonActor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(summon);
    summon->Birth(owner, o.monster, id, o.type, nullptr, o.hidden, 1, o.duration, o.opposite, false);
    // Hit points are filled before the birth signal, so a death seen later comes from the rule
    // under test and not from an empty bar.
    SetHpPercent(*summon, 1);
    summon->OnActorBirth();
    return summon;
  }
  // The walks asked of the movement components.
  std::vector<std::string> Moves() const {
    // The movement log is shared by all units of a test and may hold other calls too; only entries
    // that begin with "move " are kept, in the order they were asked.
    std::vector<std::string> moves;
    for (const std::string& call : movement->calls)
      if (call.rfind("move ", 0) == 0) moves.push_back(call);
    return moves;
  }

  Actor* owner = nullptr;
};

TEST_F(SummonActorTest, ALifeSpanEndsInDeathOnlyWithTheTimeModeAndOnlyPermanentSummonsJoinTheCamps) {
  const struct {
    int monster;
    float duration;
    bool diesAtThree;
    bool joinsCamps;
    bool attackable;
  } cases[] = {
      {50, 3, true, false, false},   // timed, and its character dies by the time
      {51, 3, false, false, false},  // timed, but its character lacks the time mode
      {50, 0, false, true, true},    // permanent
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the first entry can only be this case's summon.
    units->inserted.clear();
    SummonActor* s = Summon({.monster = c.monster, .duration = c.duration});
    EXPECT_EQ(s->CanBeAttack(), c.attackable) << "monster " << c.monster << " duration " << c.duration;
    // The two checks lie on either side of the 3 s life span: 145 steps of 0.02 s make 2.9 s, ten
    // more make 3.1 s.
    Steps(145);  // 2.9 s
    EXPECT_FALSE(s->IsDead()) << "monster " << c.monster << " duration " << c.duration;
    Steps(10);  // 3.1 s
    EXPECT_EQ(s->IsDead(), c.diesAtThree) << "monster " << c.monster << " duration " << c.duration;
    // The emptiness test must stand first, since front() on an empty vector is undefined; a summon
    // that stays out of the camps gives false here.
    EXPECT_EQ(!units->inserted.empty() && units->inserted.front() == s, c.joinsCamps);
  }
}

TEST_F(SummonActorTest, BirthTakesTheOwnersSideOrTheOtherAndAHiddenSummonStaysHidden) {
  SummonActor* hidden = Summon({.hidden = true});
  EXPECT_EQ(hidden->Side, BattleSide::Player);
  EXPECT_EQ(hidden->Owner, owner);
  EXPECT_EQ(hidden->GetHero()->ActorId, hidden->ActorId);
  const std::string id = std::to_string(hidden->ActorId);
  // The floating numbers may arrive after the avatar: they are hidden as well.
  hidden->LoadFloatingNumberSuccess();
  // The first pair comes from the birth and the last entry from the late arrival of the numbers.
  // The figure after each word is 0 for hidden and 1 for shown.
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"numbers 0 " + id, "bar 0 " + id, "numbers 0 " + id}));

  hud->calls.clear();
  SummonActor* shown = Summon({.opposite = true});
  EXPECT_EQ(shown->Side, BattleSide::Enemy);
  const std::string other = std::to_string(shown->ActorId);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"numbers 1 " + other, "bar 1 " + other}));
}

TEST_F(SummonActorTest, ItDiesWithItsOwnerAndWhenTheBattleIsWon) {
  SummonActor* withOwner = Summon({});
  owner->SetActorToDead();
  EXPECT_TRUE(withOwner->IsDead());

  // Summon reads the owner member, and the first owner is dead by now, so a living one has to take
  // its place before the next summons are born.
  owner = Make(BattleSide::Player, 0, 0, 10, "Player");
  SummonActor* atTheEnd = Summon({});
  SummonActor* survivor = Summon({.monster = 51});
  // Both summons hear the same event while their owner lives, so only the death modes of their
  // characters can tell them apart.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::BATTLE_IS_WIN, nullptr, nullptr);
  EXPECT_TRUE(atTheEnd->IsDead());
  EXPECT_FALSE(survivor->IsDead()) << "its character does not die at the battle's end";
}

TEST_F(SummonActorTest, WhileThePlayerTeamPatrolsItWalksToItsOwnersSideAgainAfterEachArrival) {
  // The state is set before the birth because the birth itself already asks for the first walk,
  // which the size check below counts.
  units->clientState = SummonActor::kPatrolling;
  SummonActor* s = Summon({});
  // The owner stands at x 0, so -1.5 is a place beside it. Only the start of the logged call is
  // compared, which leaves the values after x open.
  const std::string move = "move " + std::to_string(s->ActorId) + " " + std::to_string(-1.5f);
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_EQ(Moves().back().rfind(move, 0), 0u) << Moves().back();
  Steps(3);
  EXPECT_TRUE(s->IsFollowingOwner());
  EXPECT_EQ(Moves().size(), 2u) << "the step starts one follow move and waits for it";
  // The test runs the arrival callback itself, as if the walk had ended; the next step is then
  // free to ask for a new one.
  movement->arrival();
  Steps(1);
  EXPECT_EQ(Moves().size(), 3u);

  owner->SetActorToDead();
  // Earlier walks are wiped after the owner's death, so whatever is logged from here on comes from
  // the direct call.
  movement->calls.clear();
  s->StartPatrolling(0, 0, nullptr, 0);
  EXPECT_TRUE(Moves().empty()) << "a dead owner is not followed";
}

// A guarded patrol of a summon is its walk to its owner's side, like any
// patrol of it; the walk's arrival runs the caller's callback only while the
// guard's object lives.
TEST_F(SummonActorTest, AGuardedPatrolWalksToItsOwnersSideAndCallsBackWhileItsGuardLives) {
  for (const bool guardGoes : {false, true}) {
    SCOPED_TRACE(guardGoes ? "the guard goes" : "the guard lives");
    SummonActor* s = Summon({});
    SceneObject& guard = SceneObject::Create("guard");
    movement->calls.clear();
    int arrivals = 0;
    // The call goes through the base type and passes the point 0, 0. The walk still aims at x
    // -1.5, which shows that the summon's own rule wins over the given point.
    static_cast<Actor*>(s)->StartPatrolling(0, 0, [&arrivals] { ++arrivals; }, 0,
                                             zarn::engine::Handle<const zarn::engine::detail::Tracked>(&guard));
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves().back().rfind("move " + std::to_string(s->ActorId) + " " + std::to_string(-1.5f), 0), 0u) << Moves().back();
    if (guardGoes) {
      // The guard is destroyed and a step run before the arrival, so the callback meets a guard
      // that has already gone.
      SceneObject::Destroy(&guard);
      Steps(1);
    }
    ASSERT_TRUE(movement->arrival);
    movement->arrival();
    // With the guard alive the arrival counts one; with the guard gone the walk still ends, but
    // the caller's counter stays at 0.
    EXPECT_EQ(arrivals, guardGoes ? 0 : 1);
  }
}

TEST_F(SummonActorTest, GoingToTheBattlePositionIsAToggleAndModeBCirclingNeedsAMoveAroundBuff) {
  SummonActor* s = Summon({});
  movement->calls.clear();
  s->GoToBattlePosition();
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_EQ(Moves().front().rfind("move " + std::to_string(s->ActorId) + " " + std::to_string(7.0f), 0), 0u);
  // The log is not cleared in between, so a size still at 1 means that this call asked for no
  // walk.
  s->GoToBattlePosition();
  EXPECT_EQ(Moves().size(), 1u) << "the second call only asks for an order";

  // The summon carries no move-around buff throughout. In mode 2 that is enough to refuse the
  // circling, while the same call in mode 1 starts it.
  units->battleMode = 2;
  s->StartAroundTarget(1);
  EXPECT_FALSE(s->IsAroundingTarget());
  units->battleMode = 1;
  s->StartAroundTarget(1);
  EXPECT_TRUE(s->IsAroundingTarget());
}

}  // namespace
}  // namespace actors_test
