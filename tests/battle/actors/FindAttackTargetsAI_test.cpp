// Target search: selection filter, candidates, the rule codes and the other
// target kinds.
#include "ActorFixture.h"

#include "platform/engine/Transform.h"
#include "records/skills/SkillItem.h"

#include <functional>

namespace {

using namespace actors_test;

// Checks which actors a FindAttackTargetsAI returns for a skill or for a direct call. SetUp puts
// `me` on the player side at x = 0 with id 1, so the actors a test makes afterwards get ids 2, 3
// and so on in order, and the expected lists hold those ids. Query wraps one rule row in a skill,
// searches from `me` and returns ids; other tests call the search methods themselves. Teams,
// precedence lists, soul, boss and random stream live in the shared battle and must be set before
// the search that reads them.
class TargetSearchTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    me = Make(BattleSide::Player, 0);
  }
  FindAttackTargetsAI& Ai(Actor* a = nullptr) { return *(a ? a : me)->GetFindAttackTargetsAI(); }
  std::vector<int> Ids(const ActorList& list) {
    std::vector<int> ids;
    for (Actor* a : list) ids.push_back(a->ActorId);
    return ids;
  }
  // The first number of `rule` is the code and any further ones are its arguments, as in {19, id}.
  // A range of -1 sets no limit on the distance.
  std::vector<int> Query(std::vector<int> rule, BattleSide side, int count, float range = -1) {
    FindAttackTargetsAI& ai = Ai();
    SkillItemData skill;
    skill.TargetTypes = {std::move(rule)};
    skill.TargetSide = static_cast<int>(side);
    skill.AttackRange = range;
    return Ids(ai.FindAttackTargets(skill, count));
  }
  Actor* me = nullptr;
};

TEST_F(TargetSearchTest, RuleCodesSelectInStableCampOrder) {
  // Enemies 2..5 at x = 4, 2, 6, 2; HP % and hatred chosen so that keys tie.
  Actor* e2 = Make(BattleSide::Enemy, 4, 0, 11);
  Actor* e3 = Make(BattleSide::Enemy, 2);
  Actor* e4 = Make(BattleSide::Enemy, 6, 0, 11);
  Actor* e5 = Make(BattleSide::Enemy, 2);
  SetHpPercent(*e2, 0.5f);
  SetHpPercent(*e3, 0.9f);
  SetHpPercent(*e4, 0.2f);
  SetHpPercent(*e5, 0.2f);
  SetHatred(*e2, 5);
  SetHatred(*e3, 9);
  SetHatred(*e4, 9);
  SetHatred(*e5, 1);
  // Rule 19 is given the hero's InstanceID, while the expected lists hold ActorIds; the two must
  // not be swapped.
  const int e3Id = e3->GetHero()->InstanceID();
  struct Case {
    const char* name;
    std::vector<int> rule;
    int count;
    std::vector<int> expected;
  };
  // The count also decides the order. Rule 3 with count 4 takes the whole team and lists it in
  // camp order, 2, 3, 4, 5, although 3 and 5 are nearer. Rule 15 with count 2 lists by hatred: 5
  // (hatred 1) comes before 2 (hatred 5).
  const std::vector<Case> cases = {
      {"nearest, tie keeps camp order", {3}, 1, {3}},
      {"nearest two", {3}, 2, {3, 5}},
      {"nearest, all taken in camp order", {3}, 4, {2, 3, 4, 5}},
      {"farthest", {4}, 1, {4}},
      {"least HP %, tie keeps camp order", {5}, 1, {4}},
      {"highest HP %", {12}, 1, {3}},
      {"highest hatred, tie keeps camp order", {6}, 2, {3, 4}},
      {"least hatred first", {15}, 2, {5, 2}},
      {"count 0 takes nothing", {3}, 0, {}},
      {"monster id, at most one", {19, e3Id}, 5, {3}},
      {"monster id absent", {19, 999}, 5, {}},
      {"tank, count 0 still takes one", {20}, 0, {2}},
      {"tank, two", {20}, 5, {2, 4}},
      {"except the attacker", {11}, 2, {2, 3}},
      {"myself", {2}, 0, {1}},
      {"unknown code", {99}, 5, {}},
      {"locked target code finds nothing", {8}, 5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Query(c.rule, BattleSide::Enemy, c.count), c.expected) << c.name;
}

// A unit made after loading (a later wave) takes its room when it is made:
// starting to fight grows none of its lists, whatever the teams hold then.
TEST_F(TargetSearchTest, AUnitMadeMidBattleHasRoomForThePlannedUnitsBeforeItFights) {
  // `room` is the least capacity expected: with no planned units the list still has 10 places,
  // with 40 planned it has at least 40.
  struct Case {
    std::size_t planned;
    std::size_t room;
  };
  for (const Case& c : {Case{0, 10}, Case{40, 40}}) {
    SCOPED_TRACE(c.planned);
    // Must be set before Make, because the unit sizes its lists from this number while it is being
    // made.
    battle->planned = c.planned;
    Actor* late = Make(BattleSide::Enemy, 5);
    const ActorList& targets = Ai(late).Targets();
    EXPECT_GE(targets.capacity(), c.room);
    // A list that grows moves its storage, so an unchanged address after ReserveForBattle shows
    // that no reallocation took place.
    const Actor* const* storage = targets.data();
    Ai(late).ReserveForBattle();
    EXPECT_EQ(targets.data(), storage) << "the fight's start moved the list";
  }
}

TEST_F(TargetSearchTest, ValueRulesEachPickTheirOwnExtreme) {
  // Three enemies whose HP, HP %, attack, ability, critical chance and hatred
  // each rank them differently, so that every rule has its own answer.
  Actor* a = Make(BattleSide::Enemy, 2);
  Actor* b = Make(BattleSide::Enemy, 4);
  Actor* c = Make(BattleSide::Enemy, 6);
  using A = HeroAttributes;
  // HP and HP % have to disagree for the rules to be told apart: c has 300 of 3000, the least
  // share at 10 %, yet a has the least HP with 250, which is its full 100 %.
  const auto set = [](Actor* x, float maxHp, float hp, float attack, float ability, float critical, float hatred) {
    Hero& hero = *x->GetHero();
    (*hero.BattleStartAttributes)[static_cast<int>(A::MaxHp)] = maxHp;
    hero.SetHP(hp);
    hero.SetBattleAttributes(static_cast<int>(A::AttackDamage), attack);
    hero.SetBattleAttributes(static_cast<int>(A::AbilityPower), ability);
    hero.SetBattleAttributes(static_cast<int>(A::CriticalChancePercent), critical);
    hero.SetBattleAttributes(static_cast<int>(A::Hatred), hatred);
  };
  set(a, 250, 250, 10, 30, 0.2f, 5);   // 100 %
  set(b, 4000, 2000, 30, 20, 0.1f, 1);  // 50 %
  set(c, 3000, 300, 20, 10, 0.3f, 9);   // 10 %
  // Rule 16 is meant to read this list, so it holds the same three actors; b wins there with
  // hatred 1 against 5 and 9.
  battle->precedenceEnemies = {a, b, c};
  struct Case {
    const char* name;
    int rule;
    Actor* expected;
  };
  // A count of 1 leaves just the extreme. Attack 10, 30, 20 gives b for rule 21 and a for rule 22;
  // critical chance 0.2, 0.1, 0.3 gives c for 25 and b for 26.
  for (const Case& r : {Case{"highest HP %", 12, a}, Case{"least HP %", 5, c}, Case{"highest HP", 13, b},
                        Case{"least HP", 14, a}, Case{"precedence, least hatred", 16, b}, Case{"highest attack", 21, b},
                        Case{"least attack", 22, a}, Case{"highest ability", 23, a}, Case{"least ability", 24, c},
                        Case{"highest critical", 25, c}, Case{"least critical", 26, b}})
    EXPECT_EQ(Query({r.rule}, BattleSide::Enemy, 1), std::vector<int>({r.expected->ActorId})) << r.name;
}

TEST_F(TargetSearchTest, DistanceRulesNeverPickTheSearcherAmongItsOwnSide) {
  Make(BattleSide::Player, 3);  // id 2
  Make(BattleSide::Enemy, 5);   // id 3
  struct Case {
    int code;
    BattleSide side;
    int count;
    std::vector<int> expected;
  };
  // The searcher stands at distance 0 and would win every nearest search if it counted. It is not
  // used to fill up the count either: rule 4 on the own side with count 2 still returns one unit,
  // and three asked from both sides return two.
  const std::vector<Case> cases = {
      {3, BattleSide::Player, 1, {2}},  {4, BattleSide::Player, 1, {2}}, {4, BattleSide::Player, 2, {2}},
      {3, BattleSide::AllSide, 1, {2}}, {4, BattleSide::AllSide, 1, {3}}, {4, BattleSide::AllSide, 3, {2, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Query({c.code}, c.side, c.count), c.expected) << "rule " << c.code << " count " << c.count;
}

TEST_F(TargetSearchTest, AnyOnePicksDistinctActorsFromTheSeededStreamAndSkipsUnpickable) {
  for (int i = 0; i < 5; ++i) Make(BattleSide::Enemy, 1.0f + i);
  // enemies[1] is id 3; its flag leaves four of the five enemies open to the random rule.
  Buffs(*battle->enemies[1]).CanNotBeSelectedByRandomSelection = 1;
  // The picks advance the battle's random stream, so it has to be seeded again before the second
  // query for the two results to match.
  battle->random.Seed(7);
  const std::vector<int> first = Query({7}, BattleSide::Enemy, 3);
  battle->random.Seed(7);
  EXPECT_EQ(Query({7}, BattleSide::Enemy, 3), first);  // same seed, same picks
  // Has to stop the test on failure, since the checks below index first[0] to first[2].
  ASSERT_EQ(first.size(), 3u);
  for (int id : first) EXPECT_NE(id, battle->enemies[1]->ActorId);
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  EXPECT_NE(first[0], first[2]);
  // More asked than there are: each selectable one once.
  EXPECT_EQ(Query({7}, BattleSide::Enemy, 9).size(), 4u);
}

TEST_F(TargetSearchTest, RangeCutsTheDistanceToOneDecimal) {
  Make(BattleSide::Enemy, 5.14f);
  Make(BattleSide::Enemy, 5.2f);
  // 5.14 is cut to 5.1, which range 5 still accepts because it allows a further 0.1; 5.2 stays
  // beyond it.
  EXPECT_EQ(Query({3}, BattleSide::Enemy, 5, 5), std::vector<int>({2}));
  EXPECT_EQ(Query({3}, BattleSide::Enemy, 5, -1), std::vector<int>({2, 3}));
}

// Distances between actors are measured between their edges: the ground
// distance (one decimal) less the searcher's radius and the candidate's. The
// range, the distance rules and the chain search all measure so.
TEST_F(TargetSearchTest, DistancesLeaveOutTheRadiiOfSearcherAndCandidate) {
  look.ScalingSize = 1;
  // The capsule radius is shared by the avatars made later, so it must be set before the avatar is
  // instantiated. The actor takes its radius at that moment and keeps it when the next call
  // changes the shared value.
  const auto widen = [this](Actor* a, float radius) {
    avatars->capsuleRadius = radius;
    a->InstantiateAvatar(1, true, [](Actor*) {}, false);
    EXPECT_FLOAT_EQ(a->ActorRadius(), radius);
  };
  // Edges reverse the order of the centres: 5 - 1 - 1.5 = 2.5, 4 - 1 - 0 = 3.0 and 7 - 1 - 3.2 =
  // 2.8. Id 3 has the nearest centre but the farthest edge.
  widen(me, 1);
  // Edge distances from the searcher: 2.5, 3.0 and 2.8.
  widen(Make(BattleSide::Enemy, 5), 1.5f);  // id 2
  widen(Make(BattleSide::Enemy, 4), 0);     // id 3
  widen(Make(BattleSide::Enemy, 7), 3.2f);  // id 4
  struct Case {
    const char* name;
    int code;
    int count;
    float range;
    std::vector<int> expected;
  };
  // With the allowance of 0.1, range 2.85 reaches 2.95 and drops the edge at 3.0, range 2.9 just
  // reaches it, and range 2.3 ends at 2.4, short of the nearest edge at 2.5.
  const std::vector<Case> cases = {
      {"nearest", 3, 1, -1, {2}},
      {"nearest two", 3, 2, -1, {2, 4}},
      {"farthest two", 4, 2, -1, {3, 4}},
      {"range keeps edges within range + 0.1, in camp order", 3, 3, 2.85f, {2, 4}},
      {"range at the edge", 3, 3, 2.9f, {2, 3, 4}},
      {"range below every edge", 3, 3, 2.3f, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Query({c.code}, BattleSide::Enemy, c.count, c.range), c.expected) << c.name;
  EXPECT_EQ(Ai().FindTargetBaseOnChainType(me, -1, nullptr, BattleSide::Enemy)->ActorId, 2);
  ActorList excluded = {battle->enemies[0]};
  // With id 2 excluded the next nearest edge is id 4 at 2.8, not id 3 at 3.0, whose centre is
  // closer.
  EXPECT_EQ(Ai().FindTargetBaseOnChainType(me, -1, &excluded, BattleSide::Enemy)->ActorId, 4);
}

// The edges of the other searches: a random pick within range keeps a unit
// exactly at the range; one random pick is still a pick; a ray keeps out the
// units beside it on either side; a search without a searcher finds nothing.
TEST_F(TargetSearchTest, EdgesOfRandomRayAndSearcherlessSearches) {
  Actor* e1 = Make(BattleSide::Enemy, 1);
  Actor* e2 = Make(BattleSide::Enemy, 3);
  // The range is measured from e1, which is 2 away from e2. The unit measured from is not a
  // candidate: at 1.9 the answer is null although e1 lies at distance 0.
  EXPECT_EQ(Ai().FindRandomTargetByRange(e1, BattleSide::Enemy, 2.0f, nullptr), e2);
  EXPECT_EQ(Ai().FindRandomTargetByRange(e1, BattleSide::Enemy, 1.9f, nullptr), nullptr);
  EXPECT_EQ(Query({7}, BattleSide::Enemy, 1).size(), 1u);

  // These two stand within the ray's length of 10 but 3 to either side of its line, outside a
  // width of 2.
  Make(BattleSide::Enemy, 5, 3);
  Make(BattleSide::Enemy, 5, -3);
  SceneObject& locator = SceneObject::Create("locator");
  // A turn of 90 degrees about y points the locator's forward axis along +x, where e1 and e2
  // stand.
  locator.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(Vector3(0, 90, 0)));
  ActorList hits;
  EXPECT_EQ(Ai().FindTargetsByRayBullet(me, hits, locator.GetTransform(), 2, 10, BattleSide::Enemy), e1);
  EXPECT_EQ(hits, ActorList({e1, e2}));

  SceneObject& bare = SceneObject::Create("no searcher");
  // The object has no Actor. The enemies, the rule and the open range would otherwise give a
  // target, so the empty result comes from the missing searcher alone.
  auto* lone = bare.AddComponent<FindAttackTargetsAI>();
  SkillItemData skill;
  skill.TargetTypes = {{3}};
  skill.TargetSide = static_cast<int>(BattleSide::Enemy);
  skill.AttackRange = -1;
  EXPECT_TRUE(lone->FindAttackTargets(skill, 1).empty());
  EXPECT_EQ(lone->FindDefaultTarget(), nullptr);
}

TEST_F(TargetSearchTest, ACharmedSearcherTakesItsOwnTeamForOpponents) {
  Make(BattleSide::Player, 1);
  Make(BattleSide::Enemy, 1);
  Buffs(*me).Charmed = 1;
  // The candidates include the searcher itself, id 1; leaving it out is up to the rules that need
  // that, such as the distance rules.
  EXPECT_EQ(Ids(Ai().ConfirmCandidates(BattleSide::Enemy, false, -1, false, 0, false)), std::vector<int>({1, 2}));
  Buffs(*me).Charmed = 0;
  EXPECT_EQ(Ids(Ai().ConfirmCandidates(BattleSide::Enemy, false, -1, false, 0, false)), std::vector<int>({3}));
}

TEST_F(TargetSearchTest, SelectionFilterAndCandidateConditions) {
  Actor* ally = Make(BattleSide::Player, 1);
  Actor* enemy = Make(BattleSide::Enemy, 1);
  struct Case {
    const char* name;
    std::function<void(BuffStateCounters&)> set;
    Actor* target;
    bool autoRelease;
    bool selectable;
  };
  // Most flags are tried from both sides of their condition: the one against allies blocks the
  // ally but not the enemy, and the auto release flag counts only when the caller passes true for
  // auto release.
  const std::vector<Case> cases = {
      {"not selectable", [](BuffStateCounters& b) { b.CanNotBeSelected = 1; }, enemy, false, false},
      {"not by allies, ally", [](BuffStateCounters& b) { b.CanNotBeSelectedByAllies = 1; }, ally, false, false},
      {"not by allies, enemy", [](BuffStateCounters& b) { b.CanNotBeSelectedByAllies = 1; }, enemy, false, true},
      {"not by enemies, enemy", [](BuffStateCounters& b) { b.CanNotBeSelectedByEnemy = 1; }, enemy, false, false},
      {"except self, other", [](BuffStateCounters& b) { b.CanNotBeSelectedExceptSelf = 1; }, ally, false, false},
      {"except self, self", [](BuffStateCounters& b) { b.CanNotBeSelectedExceptSelf = 1; }, me, false, true},
      {"auto release, flag off", [](BuffStateCounters& b) { b.CanNotSelectedByAutoRelease = 1; }, enemy, false, true},
      {"auto release, flag on", [](BuffStateCounters& b) { b.CanNotSelectedByAutoRelease = 1; }, enemy, true, false},
  };
  for (const Case& c : cases) {
    BuffStateCounters& b = Buffs(*c.target);
    // The same actors serve several cases, so the counters are reset before and after each one. A
    // flag left on the enemy would also upset the candidate checks further down.
    b = BuffStateCounters{};
    c.set(b);
    EXPECT_EQ(Ai().CanSelectActor(c.target, c.autoRelease), c.selectable) << c.name;
    b = BuffStateCounters{};
  }
  // No buff manager: selectable.
  enemy->SetBuffState(nullptr);
  EXPECT_TRUE(Ai().CanSelectActor(enemy, true));

  // Dead actors only when asked; traps only when included and matching.
  Actor* dead = Make(BattleSide::Enemy, 2);
  // The dead actor stays in its team's list, so it is the candidate search that has to leave it
  // out.
  dead->SetActorToDead();
  Actor* trap = Make(BattleSide::Enemy, 2);
  trap->Type = ActorType::Trap;
  trap->GetHero()->SummonTrapEffectIds = {70};
  EXPECT_EQ(Ids(Ai().ConfirmCandidates(BattleSide::Enemy, false, -1, false, 0, false)), std::vector<int>({3}));
  // The first true admits the dead actor, id 4. The second admits traps, and 70 must be among the
  // trap's effect ids for id 5 to pass; with 71 in the next check it does not.
  EXPECT_EQ(Ids(Ai().ConfirmCandidates(BattleSide::Enemy, true, -1, true, 70, false)), std::vector<int>({3, 4, 5}));
  EXPECT_EQ(Ids(Ai().ConfirmCandidates(BattleSide::Enemy, false, -1, true, 71, false)), std::vector<int>({3}));
}

TEST_F(TargetSearchTest, TheTeamSoulIsNeverACandidateButTheTeamSoulRuleNamesIt) {
  Actor* soul = MakeSoul(BattleSide::Player);
  Actor* boss = Make(BattleSide::Enemy, 3, 0, 10, "Boss");
  battle->soul = soul;
  battle->boss = boss;
  EXPECT_FALSE(soul->CanBeAttack());
  EXPECT_TRUE(boss->CanBeAttack());
  // Sides are relative to the searcher: for the boss, BattleSide::Enemy means the player team.
  // That gives `me`, id 1, and leaves out the soul on the same team.
  EXPECT_EQ(Ids(Ai(boss).ConfirmCandidates(BattleSide::Enemy, false, -1, false, 0, false)), std::vector<int>({1}));

  struct Case {
    Actor* searcher;
    BattleSide side;
    bool withBoss;
    std::vector<Actor*> expected;
  };
  // The boss's presence matters even when it is not the answer: without it, `me` finds nothing on
  // its own side, while a search of both sides still returns the soul.
  const std::vector<Case> cases = {
      {boss, BattleSide::Enemy, true, {soul}},        {boss, BattleSide::Player, true, {boss}},
      {boss, BattleSide::AllSide, true, {boss, soul}}, {me, BattleSide::Enemy, true, {boss}},
      {me, BattleSide::Player, true, {soul}},          {me, BattleSide::Player, false, {}},
      {me, BattleSide::AllSide, false, {soul}},
  };
  battle->modeB = true;
  for (const Case& c : cases) {
    battle->boss = c.withBoss ? boss : nullptr;
    FindAttackTargetsAI& ai = Ai(c.searcher);
    SkillItemData skill;
    skill.TargetTypes = {{10}};
    skill.TargetSide = static_cast<int>(c.side);
    EXPECT_EQ(ai.FindAttackTargets(skill, 1), c.expected) << c.searcher->ActorId << " side " << static_cast<int>(c.side);
  }
  battle->modeB = false;
  // The last case left the boss null and the soul set, and found the soul with this same side.
  // Only modeB has changed, so it alone switches the rule off.
  EXPECT_TRUE(Query({10}, BattleSide::AllSide, 1).empty());
}

TEST_F(TargetSearchTest, SkillRowsFallThroughUntilOneFindsTargets) {
  Make(BattleSide::Enemy, 1);
  Make(BattleSide::Enemy, 2);
  SkillItemData skill;
  skill.TargetTypes = {{1}, {3}};  // no default target, then the nearest ones
  skill.TargetSide = 1;
  skill.AttackRange = -1;
  // Rows are tried in order and the first with a result ends the search. The count applies to that
  // row, so both enemies come from rule 3.
  EXPECT_EQ(Ids(Ai().FindAttackTargets(skill, 2)), std::vector<int>({2, 3}));
}

TEST_F(TargetSearchTest, PrecedenceRulesReadThePrecedenceLists) {
  Actor* a = Make(BattleSide::Enemy, 1);
  Actor* b = Make(BattleSide::Enemy, 8);
  battle->precedenceEnemies = {a, b};
  // Emptying the team leaves the precedence list as the one source: rule 17 still finds b, at 8
  // the farther of the two, while rule 4 reads the team and finds nothing.
  battle->enemies.clear();
  EXPECT_EQ(Query({17}, BattleSide::Enemy, 1), std::vector<int>({b->ActorId}));
  EXPECT_TRUE(Query({4}, BattleSide::Enemy, 1).empty());
}

TEST_F(TargetSearchTest, FormationCentreUsesPooledMarkers) {
  Actor* a = Make(BattleSide::Enemy, 2);
  Actor* b = Make(BattleSide::Enemy, 4);
  ASSERT_EQ(Query({9}, BattleSide::Enemy, 1).size(), 1u);
  // A search leaves its result in Targets(), which gives the marker actor itself where Query
  // returns just its id.
  Actor* marker = Ai().Targets().front();
  EXPECT_FLOAT_EQ(marker->GetTransform().Position().x, 3);  // none in formation: mean of all
  // Once a unit is in formation, the others no longer count: the centre moves from (2 + 4) / 2 = 3
  // to a's own 2.
  a->InTeamFormation = true;
  b->InTeamFormation = false;
  Query({9}, BattleSide::Enemy, 1);
  EXPECT_FLOAT_EQ(Ai().Targets().front()->GetTransform().Position().x, 2);
  // The second search took a new marker, because the first stays in use until ReturnAll.
  EXPECT_EQ(markers->InUse(), 2u);
  // The battle's end returns them; the next searches reuse the same objects.
  markers->ReturnAll();
  Query({9}, BattleSide::Enemy, 1);
  EXPECT_EQ(Ai().Targets().front(), marker);
  EXPECT_EQ(markers->Size(), 2u);
  // A marker answers a request for a body part with its own transform, so it can be aimed at like
  // a unit.
  EXPECT_EQ(marker->GetActorPartByIndex(4), &marker->GetTransform());
}

TEST_F(TargetSearchTest, PartnersChainRandomAndRayTargets) {
  Actor* e1 = Make(BattleSide::Enemy, 1);
  Actor* e2 = Make(BattleSide::Enemy, 3);
  Actor* e3 = Make(BattleSide::Enemy, 0, 5);
  Actor* p2 = Make(BattleSide::Player, -1);
  // The searcher counts among its own partners.
  EXPECT_EQ(Ai().FindPartnersBySide(false), ActorList({me, p2}));

  ActorList excluded = {e1};
  // With e1 excluded, e2 at distance 3 is nearer than e3 at distance 5.
  EXPECT_EQ(Ai().FindTargetBaseOnChainType(me, -1, &excluded, BattleSide::Enemy), e2);
  // From e1, e2 is 2 away and e3 about 5.1, so range 2.5 leaves a single candidate and the random
  // pick has one possible outcome.
  EXPECT_EQ(Ai().FindRandomTargetByRange(e1, BattleSide::Enemy, 2.5f, nullptr), e2);
  EXPECT_EQ(Ai().FindRandomTargetByRange(e1, BattleSide::Enemy, 0.5f, nullptr), nullptr);

  // A ray of width 2 and length 10 along +x from the searcher.
  SceneObject& locator = SceneObject::Create("locator");
  locator.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(Vector3(0, 90, 0)));
  ActorList hits;
  // The return value is e1 alone, while `hits` receives every unit struck; e3 stands 5 to the side
  // and is missed.
  EXPECT_EQ(Ai().FindTargetsByRayBullet(me, hits, locator.GetTransform(), 2, 10, BattleSide::Enemy), e1);
  EXPECT_EQ(hits, ActorList({e1, e2}));
  (void)e3;
}

}  // namespace
