// The actor skill manager: set-up by kind with behaviours loaded later, auras
// on the team totals, triggered and buff-skill releases, swaps and the job
// skill's action cycle.
#include "SkillFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SingleSkillEffect.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/SceneObject.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace {

using namespace actors_test;
using records_test::FloatRows;
using records_test::IntRows;
using records_test::Ints;
using records_test::Texts;

// The fields in more are merged last and so replace the defaults: a row that names its own
// commonEffect loses effect 10.
Json SkillRow(int id, int releaseType, Json more = Json::object()) {
  Json row{{"id", id}, {"releaseType", releaseType}, {"commonEffect", IntRows({{10}})}};
  row.update(more);
  return row;
}

// Effect 10 on the caster, lasting long and sending nothing: one started effect per release.
Json EffectRows() {
  // Effect 10 carries the release counts; 20 and 21 bring in a start buff and 22 an end buff. The
  // last three set no duration, so they end at once and the end buff of 22 applies straight away.
  return Json::array({Json{{"id", 10}, {"targetType", IntRows({{2}})}, {"effectDuration", 100}},
                      Json{{"id", 20}, {"startBuffs", Ints({200})}},
                      Json{{"id", 21}, {"targetSide", 1}, {"startBuffs", Ints({201})}},
                      Json{{"id", 22}, {"endBuffs", Ints({202})}}});
}

// Aura buffs: 200 adds 10 (+2 a level above 1) to attribute 3; 201 adds 4 to
// attribute 5; 202 adds 0.5 to attribute 3.
Json AuraBuffs() {
  // In each effect row the second number is the attribute index, the third the amount and the
  // fourth the gain per level. Without a fourth number the level makes no difference, as 202 shows
  // by adding 0.5 for a level 3 skill too.
  return Json::array({Json{{"id", 200}, {"effects", FloatRows({{1, 3, 10, 2}})}},
                      Json{{"id", 201}, {"effects", FloatRows({{1, 5, 4}})}},
                      Json{{"id", 202}, {"effects", FloatRows({{1, 3, 0.5}})}}});
}

class SkillManagerTest : public SkillRunTest {
protected:
  void SetUp() override {
    SkillRunTest::SetUp();
    me = Caster(BattleSide::Player, 0, 0, "Player");
  }
  // Skills started on this actor, by skill id, in order.
  std::vector<int> Released() {
    // Reads started effects, not releases, so it fits only skills that start a single effect each
    // time. A skill that releases two charges appears twice.
    std::vector<int> ids;
    for (const auto& effect : Effects(*me).TotalSkillEffects()) ids.push_back(effect->CurrentSkill()->Item->ItemID);
    return ids;
  }
  bool Init() {
    // The callback writes to this local, so use Init only where the set-up finishes before it
    // returns, with no load held back. False means the callback has not run.
    bool done = false;
    Skills(*me).InitActorSkills([&done] { done = true; });
    return done;
  }
  Actor* me = nullptr;
};

// The tables follow the release type: 1 is the job skill, 2 and 7 go to Skills and 5 to
// BuffSkills. AllSkills joins these, while types 6 and 0 are in none of them.
TEST_F(SkillManagerTest, SetUpSortsSkillsByKindAndAnAuraEntersNoTable) {
  Load(Json::array({SkillRow(1, 1), SkillRow(2, 2), SkillRow(3, 5), SkillRow(4, 6, {{"commonEffect", IntRows({{20}})}}),
                    SkillRow(5, 7), SkillRow(6, 0)}),
       EffectRows(), AuraBuffs());
  for (int id : {1, 2, 3, 4, 5, 6}) GiveSkill(*me, id);
  EXPECT_TRUE(Init());
  const ActorSkillManager& m = Skills(*me);
  ASSERT_TRUE(m.JobSkill());
  EXPECT_EQ(m.JobSkill()->ItemID(), 1);
  EXPECT_EQ(m.Skills().Keys(), (std::vector<int>{2, 5}));
  EXPECT_EQ(m.BuffSkills().Keys(), (std::vector<int>{3}));
  EXPECT_EQ(m.AllSkills().Keys(), (std::vector<int>{1, 2, 3, 5}));
  // Skill 4 is at level 1, so buff 200 gives its plain 10 with no level gain.
  EXPECT_FLOAT_EQ(me->PlayerAuraAttributes[3], 10) << "the aura was applied during the set-up";
  EXPECT_EQ(me->GetSkillByID(5), *m.Skills().Find(5)) << "the actor core reads its manager's tables";
  EXPECT_EQ(me->GetSkillByID(3), *m.BuffSkills().Find(3));
  ActorSkills& skills = *Actor::Services().Skills;
  // The service is given an actor and works on that actor's manager, so a count set through it can
  // be read back from m.
  skills.SetSkillCastCount(*me, 3);
  EXPECT_EQ(m.SkillCastCount, 3);
  const std::size_t before = Effects(*me).TotalSkillEffects().size();
  skills.HandleEffectItems(*me, {10}, **m.Skills().Find(2));
  ASSERT_EQ(Effects(*me).TotalSkillEffects().size(), before + 1) << "a skill's effect list starts on the actor's effects";
  EXPECT_EQ(Effects(*me).TotalSkillEffects().back()->LockedTarget(), me);
}

// The set-up runs its callback when no using skill is left to wait for. Cases without loads finish
// inside the call; with loads held back the callback waits for Release.
TEST_F(SkillManagerTest, SetUpCompletesOnceEverySkillIsCounted) {
  Load(Json::array({SkillRow(1, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/A", "ZarnTemplates/Skill/B"})}}), SkillRow(2, 2)}),
       EffectRows());
  struct Case {
    const char* name;
    std::vector<int> skills;  // 99: an id the hero does not resolve
    bool holdBack, dead, doneAtOnce;
    std::size_t behaviours;  // of skill 1, once complete
  };
  const Case cases[] = {
      {"no using skills", {}, false, false, true, 0},
      {"an unresolved id is counted", {99, 2}, false, false, true, 0},
      {"behaviours arriving later", {1, 2}, true, false, false, 2},
      {"a dead actor loads nothing", {1}, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me = Caster(BattleSide::Player, 0);
    me->GetHero()->UsingSkills.emplace();
    for (int id : c.skills) {
      // Only the id is listed, with no skill made for it; the set-up has to count it all the same,
      // or it would wait for ever.
      if (id == 99) me->GetHero()->UsingSkills->push_back(99);
      else GiveSkill(*me, id);
    }
    if (c.dead) me->SetActorToDead();
    avatars->holdBack = c.holdBack;
    int calls = 0;
    Skills(*me).InitActorSkills([&calls] { ++calls; });
    // For the dead actor loading is held back too, so one call here proves that it had no
    // behaviour to wait for.
    EXPECT_EQ(calls, c.doneAtOnce ? 1 : 0);
    avatars->Release();
    // Still one after Release: the cases already done must not run their callback again, and the
    // set-up with held-back loads completes now.
    EXPECT_EQ(calls, 1);
    const auto& behaviours = Skills(*me).SkillBehaviours();
    const auto found = behaviours.find(1);
    EXPECT_EQ(found == behaviours.end() ? 0u : found->second.size(), c.behaviours);
  }
}

// An avatar is ready once its status bar and its skills are: its callback runs
// once, after the last behaviour is in, never for an earlier set-up and never
// for an actor that is gone.
TEST_F(SkillManagerTest, AnAvatarIsReadyOnceItsSkillsAreInAndOnlyForItsLatestSetUp) {
  Load(Json::array({SkillRow(1, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/A", "ZarnTemplates/Skill/B"})}})}),
       EffectRows());
  enum class Then { Nothing, SetUpAgain, ActorGone };
  struct Case {
    const char* name;
    Then then;
    std::vector<int> calls;  // of the first and the second set-up's callbacks
  };
  const Case cases[] = {
      {"one set-up", Then::Nothing, {1, 0}},
      {"a second set-up completing before the first's skills are in", Then::SetUpAgain, {0, 1}},
      {"the actor is gone before its skills are in", Then::ActorGone, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me = Caster(BattleSide::Player, 0);
    GiveSkill(*me, 1);
    // Held back from before the avatar is requested. Each Release delivers what is queued at that
    // moment: the first brings the avatar, whose skill set-up then queues behaviours A and B for a
    // later one.
    avatars->holdBack = true;
    std::vector<int> calls = {0, 0};
    me->InstantiateAvatar(1, true, [&calls](Actor*) { ++calls[0]; }, false);
    avatars->Release();  // the avatar; its skill's behaviours still load
    EXPECT_FALSE(me->IsInstantiated());
    if (c.then == Then::SetUpAgain) {
      // The second avatar and its behaviours come at once; the first's come after.
      avatars->holdBack = false;
      // This set-up runs to its end inside the call, so its callback is counted before the first
      // set-up's behaviours arrive; those must then leave calls[0] at 0.
      me->InstantiateAvatar(1, true, [&calls](Actor*) { ++calls[1]; }, false);
    }
    if (c.then == Then::ActorGone) {
      // The destruction takes effect with the step, after which me must not be used; the last
      // check below leaves this case out.
      zarn::engine::Component::Destroy(me);
      Steps(1);
    }
    avatars->Release();
    avatars->Release();
    EXPECT_EQ(calls, c.calls);
    if (c.then != Then::ActorGone) {
      EXPECT_TRUE(me->IsInstantiated());
    }
  }
}

TEST_F(SkillManagerTest, BehavioursOfAnEarlierSetUpAreHandedBackUnused) {
  Load(Json::array({SkillRow(1, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/A"})}})}), EffectRows());
  GiveSkill(*me, 1);
  avatars->holdBack = true;
  int first = 0;
  Skills(*me).InitActorSkills([&first] { ++first; });
  // Storing while the load is pending ends that set-up: its callback is dropped, and the copy that
  // arrives later goes to the pool instead of the table.
  Skills(*me).StoreSkillBehavioursToPool();
  avatars->Release();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(avatars->stored.size(), 1u);
  EXPECT_TRUE(Skills(*me).SkillBehaviours().empty());
}

// Every case compares a reused actor with a fresh one that was given just the second skill list,
// so nothing of the first set-up may show in behaviours or tables.
TEST_F(SkillManagerTest, ASetUpAgainEndsAsAFreshOneWhateverTheFirstLeftBehind) {
  Load(Json::array({SkillRow(1, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/A", "ZarnTemplates/Skill/B"})}}), SkillRow(2, 2),
                    SkillRow(3, 5, {{"skillAction", Texts({"ZarnTemplates/Skill/C"})}})}),
       EffectRows());
  struct Case {
    const char* name;
    std::vector<int> first, second;
    bool firstHeldBack, storedBetween;
    std::size_t handedBack;  // copies of the first set-up that go back unused
  };
  // Skill 1 has copies A and B and skill 3 has C, so a first set-up of 1 and 3 still loading hands
  // back 3 copies, and one of skill 1 alone hands back 2. A completed first set-up has none
  // arriving late.
  const Case cases[] = {
      {"after a completed set-up", {1, 2}, {2, 3}, false, true, 0},
      {"the same skills without storing", {1, 3}, {1, 3}, false, false, 0},
      {"while the first still loads", {1, 3}, {3}, true, false, 3},
      {"stored while the first still loads", {1}, {1, 3}, true, true, 2},
  };
  // Skill id to behaviour count, as text, and the callbacks' counts.
  const auto loaded = [](const ActorSkillManager& m) {
    std::vector<std::string> entries;
    for (const auto& [id, list] : m.SkillBehaviours()) {
      std::string entry = std::to_string(id) + ":";
      // Gives entries such as 1:AB, in list order. An empty copy becomes a dash, so a gap shows up
      // in the comparison.
      for (const auto& copy : list) entry += copy ? copy->Name().substr(copy->Name().rfind('/') + 1) : std::string("-");
      entries.push_back(entry);
    }
    return entries;
  };
  const auto use = [this](Actor& actor, const std::vector<int>& ids) {
    actor.GetHero()->UsingSkills.emplace();
    for (int id : ids) GiveSkill(actor, id);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* fresh = Caster(BattleSide::Player, 3);
    use(*fresh, c.second);
    int freshCalls = 0;
    Skills(*fresh).InitActorSkills([&freshCalls] { ++freshCalls; });

    Actor* reused = Caster(BattleSide::Player, 0);
    use(*reused, c.first);
    avatars->holdBack = c.firstHeldBack;
    int firstCalls = 0;
    Skills(*reused).InitActorSkills([&firstCalls] { ++firstCalls; });
    if (c.storedBetween) Skills(*reused).StoreSkillBehavioursToPool();
    // Lifted before the second set-up, so its copies come in first and the held ones of the first
    // set-up only at Release, the order in which a late copy could do harm.
    avatars->holdBack = false;
    // Read after the explicit storing, so that only copies handed back from here on are counted;
    // the first case therefore expects 0.
    const std::size_t storedBefore = avatars->stored.size();
    use(*reused, c.second);
    int secondCalls = 0;
    Skills(*reused).InitActorSkills([&secondCalls] { ++secondCalls; });
    avatars->Release();

    EXPECT_EQ(firstCalls, c.firstHeldBack ? 0 : 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(freshCalls, 1);
    EXPECT_EQ(avatars->stored.size() - storedBefore, c.handedBack);
    EXPECT_EQ(loaded(Skills(*reused)), loaded(Skills(*fresh)));
    EXPECT_EQ(Skills(*reused).AllSkills().Keys(), Skills(*fresh).AllSkills().Keys());
    for (const auto& [id, list] : Skills(*reused).SkillBehaviours())
      for (const auto& copy : list) EXPECT_TRUE(copy) << "skill " << id;
  }
}

TEST_F(SkillManagerTest, BehavioursGoBackToThePoolInSkillIdOrder) {
  Load(Json::array({SkillRow(7, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/S7a", "ZarnTemplates/Skill/S7b"})}}),
                    SkillRow(3, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/S3"})}}),
                    SkillRow(5, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/S5"})}})}),
       EffectRows());
  // Given as 7, 3, 5 and stored as 3, 5, 7: the order comes from the ids, and within skill 7 from
  // its action list.
  for (int id : {7, 3, 5}) GiveSkill(*me, id);
  EXPECT_TRUE(Init());
  Skills(*me).StoreSkillBehavioursToPool();
  std::vector<std::string> stored;
  for (const SceneObject* copy : avatars->stored) stored.push_back(copy->Name());
  EXPECT_EQ(stored, (std::vector<std::string>{"ZarnTemplates/Skill/S3", "ZarnTemplates/Skill/S5", "ZarnTemplates/Skill/S7a",
                                              "ZarnTemplates/Skill/S7b"}));
  EXPECT_TRUE(Skills(*me).SkillBehaviours().empty());
}

TEST_F(SkillManagerTest, ASwapRunsItsCallbackOnceTheNewBehavioursAreInAndNeverForAnEarlierSetUp) {
  Load(Json::array({SkillRow(3, 2), SkillRow(4, 2, {{"skillAction", Texts({"ZarnTemplates/Skill/D", "ZarnTemplates/Skill/E"})}})}),
       EffectRows());
  struct Case {
    const char* name;
    bool setUpAgainMeanwhile;
  };
  // Both cases set up skill 3, which has no behaviours and completes at once, then swap to skill
  // 4, which has two copies to wait for.
  for (const Case c : {Case{"the swap's copies arrive", false}, Case{"a set-up begins before they arrive", true}}) {
    SCOPED_TRACE(c.name);
    me = Caster(BattleSide::Player, 0, 0, "Player");
    GiveSkill(*me, 3);
    int setUps = 0;
    Skills(*me).InitActorSkills([&setUps] { ++setUps; });
    ASSERT_EQ(setUps, 1);
    avatars->holdBack = true;
    int swaps = 0;
    Skills(*me).ChangeActorSkill(3, 4, false, -1, false, [&swaps] { ++swaps; });
    EXPECT_EQ(swaps, 0) << "its behaviours are not in yet";
    avatars->holdBack = false;
    // A new set-up overtakes the swap: the swap's callback is lost, and copies D and E are handed
    // back when they arrive.
    if (c.setUpAgainMeanwhile) Skills(*me).InitActorSkills([&setUps] { ++setUps; });
    const std::size_t storedBefore = avatars->stored.size();
    avatars->Release();
    EXPECT_EQ(swaps, c.setUpAgainMeanwhile ? 0 : 1);
    EXPECT_EQ(setUps, c.setUpAgainMeanwhile ? 2 : 1) << "a swap's load never counts for a set-up";
    EXPECT_EQ(avatars->stored.size() - storedBefore, c.setUpAgainMeanwhile ? 2u : 0u);
    EXPECT_EQ(Skills(*me).SkillBehaviours().contains(4), !c.setUpAgainMeanwhile);
  }
}

TEST_F(SkillManagerTest, JobSkillActionsCycleAndAnEmptyListGivesTheFirstBehaviour) {
  struct Case {
    std::vector<int> actions;
    std::vector<int> indices;
  };
  // The list counts from 1 and the index from 0: {1, 2, 1} gives 0, 1, 0 and starts over, and {3}
  // gives 2 each time. An empty list gives 0.
  const Case cases[] = {{{1, 2, 1}, {0, 1, 0, 0, 1, 0}}, {{}, {0, 0, 0}}, {{3}, {2, 2}}};
  for (const Case& c : cases) {
    Load(Json::array({SkillRow(1, 1, {{"actionList", Ints(c.actions)}})}), EffectRows());
    me = Caster(BattleSide::Player, 0);
    GiveSkill(*me, 1);
    Init();
    std::vector<int> got;
    // Asking moves the cycle on, so each call counts as one use.
    for (std::size_t i = 0; i < c.indices.size(); ++i) got.push_back(Skills(*me).GetJobSkillBehaviourIndex());
    EXPECT_EQ(got, c.indices);
  }
}

TEST_F(SkillManagerTest, AurasReachTheirTeamTotalsAndSwapsLeaveThemExact) {
  // Skill 4: level-scaled bonus to the player team with an end buff; skill 7:
  // an aura on the enemy team; skill 8 replaces skill 4.
  Load(Json::array({SkillRow(4, 6, {{"commonEffect", IntRows({{20, 22}})}}), SkillRow(7, 6, {{"commonEffect", IntRows({{21}})}}),
                    SkillRow(8, 6, {{"commonEffect", IntRows({{21}})}})}),
       EffectRows(), AuraBuffs());
  BattleAttributeManager& totals = BattleAttributeManager::GetInstance();
  // The totals belong to a singleton that outlives the test, so the old ones are kept here and put
  // back at the end.
  const auto savedPlayer = totals.PlayerTeamAttributes;
  const auto savedEnemy = totals.EnemyTeamAttributes;
  // A start value other than 0 tells an exact undo from a reset to zero. It and the bonuses are
  // exact binary fractions, so whole vectors can be compared with EXPECT_EQ.
  const std::vector<float> base(BattleAttributeManager::AttributesCount, 0.25f);
  totals.PlayerTeamAttributes = std::make_shared<std::vector<float>>(base);
  totals.EnemyTeamAttributes = std::make_shared<std::vector<float>>(base);

  GiveSkill(*me, 4, 3);
  GiveSkill(*me, 7);
  Init();
  Skills(*me).EnableAuraSkills();
  std::vector<float> player = base, enemy = base;
  player[3] += 14.5f;  // 10 + 2 x 2 levels, and the end buff of an effect that ends at once
  enemy[5] += 4;
  EXPECT_EQ(*totals.PlayerTeamAttributes, player);
  EXPECT_EQ(*totals.EnemyTeamAttributes, enemy);

  // The swap takes away all of skill 4's start, repeated and end buffs and adds skill 8's.
  Skills(*me).ChangeActorSkill(4, 8, false, -1, false, nullptr);
  player[3] = base[3];
  // Skill 7's aura stays and skill 8 adds the same 4 again: 0.25 + 4 + 4 = 8.25.
  enemy[5] += 4;
  EXPECT_EQ(*totals.PlayerTeamAttributes, player);
  EXPECT_EQ(*totals.EnemyTeamAttributes, enemy);

  // Takes out both enemy bonuses, skill 7's and the swapped-in skill 8's, which brings 8.25 back
  // to 0.25.
  Skills(*me).DisableAuraSkills();
  Skills(*me).ChangeActorSkill(4, 8, false, -1, true, nullptr);  // back again: no using skill 8, nothing changes
  EXPECT_EQ(*totals.PlayerTeamAttributes, base);
  EXPECT_EQ(*totals.EnemyTeamAttributes, base);
  totals.PlayerTeamAttributes = savedPlayer;
  totals.EnemyTeamAttributes = savedEnemy;
}

TEST_F(SkillManagerTest, TriggeredReleaseRunsInstantSkillsOnceEachAndStopsAtOneWithAnAction) {
  // 1: instant, no cool-down (ready again at once); 2: instant, releases all
  // of its charges; 3: performed (action duration), lowest priority.
  Load(Json::array({SkillRow(1, 2, {{"priority", 9}}),
                    SkillRow(2, 3, {{"priority", 5}, {"cdTime", 10}, {"releaseCount", 2}, {"operateTypes", Ints({4})}}),
                    SkillRow(3, 2, {{"priority", 1}, {"actionDuration", 1.5}})}),
       EffectRows());
  GiveSkill(*me, 1);
  auto two = GiveSkill(*me, 2);
  auto three = GiveSkill(*me, 3);
  Init();
  Skills(*me).StartUpSkills();
  two->SetReleaseCount(2);
  me->State = Actor::States::InCheckPointBattle;
  // Goes by falling priority, 9, 5, 1. Skill 1 is ready again right after its release, so the
  // check must take each skill once or it would never get to the others.
  EXPECT_TRUE(Skills(*me).CheckTriggerSkill());
  EXPECT_EQ(Released(), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(me->CurrentSkill, three);
  // The three instant releases leave the count alone; only the performed skill adds to it.
  EXPECT_EQ(Skills(*me).SkillCastCount, 1);
  EXPECT_TRUE(me->IsTurnedOn(Actor::InCheckPointBattleState::FindTarget));

  ActorBuffCarrier::Of(me)->Manager()->CanNotCast_Counter = 1;
  EXPECT_FALSE(Skills(*me).CheckTriggerSkill());
  EXPECT_EQ(Released().size(), 3u) << "casting blocked: nothing looked for";
}

TEST_F(SkillManagerTest, BuffSkillsFireOnTheTimedCheckOrOnTheirOwnTrigger) {
  Load(Json::array({SkillRow(1, 5), SkillRow(2, 5, {{"triggerCondition", 4}})}), EffectRows());
  GiveSkill(*me, 1);
  GiveSkill(*me, 2);
  Init();
  Skills(*me).StartUpSkills();
  // The time given adds up over calls: 0.05 s is too little, and the second 0.05 s reaches 0.1 s.
  // Skill 2 waits for its own condition and stays silent.
  Skills(*me).ActivateBuffSkills(SkillTriggerCondition::None, 0.05f);
  EXPECT_TRUE(Released().empty()) << "before 0.1 s";
  Skills(*me).ActivateBuffSkills(SkillTriggerCondition::None, 0.05f);
  EXPECT_EQ(Released(), (std::vector<int>{1}));

  Actor* other = Caster(BattleSide::Player, 3);
  GiveSkill(*other, 2);
  Skills(*other).InitActorSkills(nullptr);
  Skills(*other).StartUpSkills();
  Skills(*me).ChecSkillByTriggerCondition(SkillTriggerCondition::Trigger_By_Click_Actor);
  EXPECT_EQ(Released(), (std::vector<int>{1})) << "only the dying trigger is taken from the event";
  Skills(*me).ChecSkillByTriggerCondition(SkillTriggerCondition::Trigger_By_Before_MySelfDead);
  EXPECT_EQ(Released(), (std::vector<int>{1, 2})) << "only the buff skill of the dying trigger";
  EXPECT_TRUE(Effects(*other).TotalSkillEffects().empty()) << "another actor's trigger";
}

TEST_F(SkillManagerTest, AReleaseWithActionsSendsItsStartEffectsToEachTargetBeforeItsAttack) {
  // Skill 5 performs an action: start effect 20 on each target, then its
  // attack job's common effect 10. Skill 6 has no action: only its common
  // effect, on the caster.
  const Json start = IntRows({{20}});
  Load(Json::array({SkillRow(5, 5, {{"skillAction", Texts({"ZarnTemplates/Skill/A"})}, {"startEffect", start}}),
                    SkillRow(6, 5, {{"startEffect", start}})}),
       EffectRows());
  // Each copy needs a SkillBehaviour for the action of skill 5 to be performed.
  avatars->decorate = [](const std::string&, SceneObject& copy) { copy.AddComponent<SkillBehaviour>(); };
  auto skillBattle = std::make_shared<SkillsOfActors>();
  skillBattle->actors[me->ActorId] = me;
  Skill::SetBattleServices(skillBattle);
  auto performed = GiveSkill(*me, 5);
  auto plain = GiveSkill(*me, 6);
  ASSERT_TRUE(Init());
  Actor* a = Caster(BattleSide::Enemy, 2);
  Actor* b = Caster(BattleSide::Enemy, 3);
  auto started = [this] {
    std::vector<std::pair<int, int>> r;  // effect id, its locked target
    for (const auto& effect : Effects(*me).TotalSkillEffects()) r.emplace_back(effect->EffectId(), effect->LockedTarget()->ActorId);
    return r;
  };
  const ActorList targets{a, b};
  Skills(*me).ReleaseBuffSkill(performed, &targets, 1);
  // Both targets get start effect 20 before either gets effect 10, so the start effects go out as
  // one round and the attack as another.
  EXPECT_EQ(started(), (std::vector<std::pair<int, int>>{{20, a->ActorId}, {20, b->ActorId}, {10, a->ActorId}, {10, b->ActorId}}));
  // Empties the list, so the next comparison sees only the release that follows.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLEAR_ALL_BATTLE_EFFECT);
  Skills(*me).ReleaseBuffSkill(plain, &targets, 1);
  EXPECT_EQ(started(), (std::vector<std::pair<int, int>>{{10, me->ActorId}})) << "no action: the common effects on the caster alone";
  Skill::SetBattleServices(nullptr);
}

TEST_F(SkillManagerTest, SwapKeepingTheCoolDownGoesOnWithTheOldSkillsTimeLeft) {
  Load(Json::array({SkillRow(3, 2, {{"cdTime", 10}, {"initTime", 10}}), SkillRow(4, 2, {{"cdTime", 20}})}), EffectRows());
  auto old = GiveSkill(*me, 3);
  Init();
  Skills(*me).StartUpSkills();
  // A value unlike either skill's cdTime, 10 or 20, so the 6 found after the swap can only come
  // from here.
  old->LeftCD = 6;
  bool done = false;
  Skills(*me).ChangeActorSkill(3, 4, true, -1, false, [&done] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(Skills(*me).Skills().Keys(), (std::vector<int>{4}));
  const auto swapped = *Skills(*me).Skills().Find(4);
  EXPECT_FALSE(swapped->IsReady);
  EXPECT_FLOAT_EQ(swapped->LeftCD, 6);
  EXPECT_FALSE(old->IsOnFrameHook());

  done = false;
  // The callback is not run either, so a caller must not wait for it after such a swap.
  Skills(*me).ChangeActorSkill(77, 4, true, -1, false, [&done] { done = true; });
  EXPECT_FALSE(done) << "an old id the hero does not use changes nothing";
}

// The HUD calls, as text.
struct FakeHud : ActorHud {
  std::vector<std::string> calls;
  void ShowPerformingSkillName(Actor&, const Skill& skill) override { calls.push_back("name " + std::to_string(skill.ItemID())); }
  void ShowBossSkillsTime(const std::string& icon, float seconds) override {
    calls.push_back("boss " + icon + " " + std::to_string(static_cast<int>(seconds)));
  }
  void ChangeSkillButton(int oldId, const std::shared_ptr<Skill>& skill) override {
    calls.push_back("button " + std::to_string(oldId) + " " + std::to_string(skill->ItemID()));
  }
};

TEST_F(SkillManagerTest, HudShowsBossTimersSkillNamesAndSwappedButtons) {
  Load(Json::array({SkillRow(1, 2, {{"icon", "fire"}, {"initTime", 8}, {"cdTime", 20}}),
                    SkillRow(2, 2, {{"icon", "ice"}, {"condition", IntRows({{2}, {5}})}}), SkillRow(3, 3, {{"icon", "bolt"}}),
                    SkillRow(4, 5)}),
       EffectRows());
  auto hud = std::make_shared<FakeHud>();
  Actor::Services().Hud = hud;
  Actor* boss = Caster(BattleSide::Enemy, 5, 0, "Boss");
  auto fire = GiveSkill(*boss, 1);
  GiveSkill(*boss, 2);
  auto buffSkill = GiveSkill(*boss, 4);
  Skills(*boss).InitActorSkills(nullptr);
  Skills(*boss).StartUpSkills();
  Skills(*boss).RefreshBossSkillTimer(nullptr);  // initial cool-downs, skills with conditions left out
  // Starts the cool-down, so the next refresh shows cdTime 20 in place of initTime 8.
  fire->SetToCDState(false);
  Skills(*boss).RefreshBossSkillTimer(fire);  // the running cool-down
  Skills(*me).RefreshBossSkillTimer(nullptr);  // not a boss
  // A release without the casting phases never names its skill, with an icon or without.
  Skills(*boss).ReleaseBuffSkill(fire, nullptr, 1);
  Skills(*boss).ReleaseBuffSkill(buffSkill, nullptr, 1);

  GiveSkill(*me, 2);
  Init();
  Skills(*me).ChangeActorSkill(2, 3, false, -1, false, nullptr);
  // The list also shows what must be absent: no timer for ice, which has a condition, none for a
  // caster that is not a boss, and no name entry for the two releases.
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"boss fire 8", "boss fire 20", "button 2 3"}));
  EXPECT_FALSE(boss->CanShowSkillName(*fire));
}

}  // namespace
