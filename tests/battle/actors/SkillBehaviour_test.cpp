#include "ActorFixture.h"

#include "battle/actors/ActorBindings.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "records/StaticConfigManager.h"
#include "shell/bindings/ShellBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace actors_test {
namespace {

using zarn::engine::Presentation;

// Copies made at once: an object named after its template with a line
// component below it; stored copies are listed.
struct TemplatePool : ActorAvatarSource {
  // Both lists keep the order of the calls, so a test can compare what was handed out with what
  // came back.
  std::vector<SceneObject*> made, stored;
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent, bool,
                   Ready ready) override {
    SceneObject& copy = SceneObject::Create(url, parent);
    copy.GetTransform().SetPosition(pos);
    copy.GetTransform().SetRotation(rot);
    SceneObject::Create("line", &copy).AddComponent<zarn::engine::LineDrawer>();
    made.push_back(&copy);
    // The callback runs before Instantiate returns, so effects of events at time 0 already exist
    // when StartPerforming is done and can be counted without a frame.
    ready(&copy);
  }
  void Store(SceneObject* object, float) override { stored.push_back(object); }
};

// An action whose warhead placement records each call.
struct RecordingAction : SkillBehaviour {
  struct Job {
    double time;
    int explosion, bullet, target;
    std::string warhead;
  };
  std::vector<Job> jobs;
  void InstantiateWarHead(int explosion, int bullet, int target) override {
    // The template name is copied at the moment of the call, because CurrentWarHead changes from
    // one explosion to the next.
    jobs.push_back({zarn::engine::Time::Now(), explosion, bullet, target, CurrentWarHead});
  }
};

// Holds one attacker and three targets around it, with TemplatePool as the avatar source. Actions
// are configured by Action and AddEvent, then bound and started by the test, which moves time with
// Frames and reads the marks of new shakes.
class PerformanceTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    pool = std::make_shared<TemplatePool>();
    Actor::Services().Avatars = pool;
    attacker = Make(BattleSide::Enemy, 0);
    targets = {Make(BattleSide::Player, 5), Make(BattleSide::Player, -5), Make(BattleSide::Player, 0, 5)};
  }
  template <class B = SkillBehaviour>
  B& Action(SkillTypes type) {
    // The output phase is set to 5 s, long enough for the events of most tests; a test that needs
    // another length overwrites it before the start.
    auto* b = SceneObject::Create("action").AddComponent<B>();
    b->SkillType = type;
    b->TimeOfOutput = 5;
    return *b;
  }
  // Builds a child object that carries a time point and its event, and appends it to the sing or
  // the skill timeline. Nothing is sorted here, so the order of the calls is the order of the
  // list. The returned event is filled in by the caller before the action is bound.
  static SkillEvent& AddEvent(SkillBehaviour& b, bool sing, float time, SkillEventTypes type) {
    SceneObject& point = SceneObject::Create("point", &b.Object());
    auto* p = point.AddComponent<SkillTimePoint>();
    p->TimePoint = time;
    p->Event = point.AddComponent<SkillEvent>();
    p->Event->Type = type;
    (sing ? b.SingTimeLine : b.SkillTimeLine).push_back(p);
    return *p->Event;
  }
  // A camera shake marked by its range.
  static void AddShake(SkillBehaviour& b, bool sing, float time, float mark) {
    AddEvent(b, sing, time, SkillEventTypes::ShakeCamera).ShakeRange = mark;
  }
  // The marks of the shakes recorded since the last call.
  std::vector<float> NewShakes() {
    std::vector<float> marks;
    const auto all = Presentation::Camera().Shakes().Entries();
    // The shake log is not cleared; seenShakes marks how far it has been read, so a shake is
    // reported once even when several actions run in one test.
    for (std::size_t i = seenShakes; i < all.size(); ++i) marks.push_back(all[i].range);
    seenShakes = all.size();
    return marks;
  }
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  std::shared_ptr<TemplatePool> pool;
  Actor* attacker = nullptr;
  ActorList targets;
  std::size_t seenShakes = 0;
};

TEST_F(PerformanceTest, EqualTimePointsRunInOneFrameInOrderAndTheSingPhaseEndsAboveItsLength) {
  SkillBehaviour& b = Action(SkillTypes::SingOneShot);
  b.TimeOfSing = 1.0f;
  for (float mark : {1.0f, 2.0f, 3.0f}) AddShake(b, true, 0.5f, mark);
  AddShake(b, true, 1.0f, 4);
  AddShake(b, false, 0, 5);
  b.InitAttackerData(attacker->Object());
  b.StartPerforming(nullptr, {targets[0]});
  EXPECT_TRUE(NewShakes().empty());
  // Frames of 0.25 s: the counter is 0.25, 0.5, 0.75, 1.0, then above 1.0.
  const std::vector<std::vector<float>> perFrame = {{}, {1, 2, 3}, {}, {4}, {}, {5}};
  // The shake at 1.0 still runs in the fourth frame, as the sing phase ends when the counter goes
  // above its length, at 1.25. That fifth frame switches to the output phase and sets the counter
  // to 0 without running its events, so the shake at output time 0 comes in the sixth.
  for (std::size_t f = 0; f < perFrame.size(); ++f) {
    SCOPED_TRACE(f + 1);
    Frames(1, 0.25);
    EXPECT_EQ(NewShakes(), perFrame[f]);
    if (f == 4) {
      EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Outputting);
      EXPECT_FLOAT_EQ(b.TimeCounter(), 0);
    }
  }
  // 25 frames add 6.25 s, which is more than the 5 s of output.
  Frames(25, 0.25);
  EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Finished);

  // A direct action runs its events at 0 inside the start; a stopped
  // timeline does not advance.
  SkillBehaviour& direct = Action(SkillTypes::DirectOneShot);
  AddShake(direct, false, 0, 6);
  AddShake(direct, false, 0.5f, 7);
  direct.InitAttackerData(attacker->Object());
  direct.StartPerforming(nullptr, {targets[0]});
  EXPECT_EQ(NewShakes(), std::vector<float>{6});
  battle->timelinesRun = false;
  // These four frames last 1 s, twice the time of the waiting event, yet none of it counts. After
  // the timelines run again it takes two full frames to reach 0.5.
  Frames(4, 0.25);
  EXPECT_TRUE(NewShakes().empty());
  battle->timelinesRun = true;
  Frames(2, 0.25);
  EXPECT_EQ(NewShakes(), std::vector<float>{7});
}

// An idle behaviour waits outside the frame walk: a performance started after
// frames of waiting, and a line drawn by it, still run frame by frame.
TEST_F(PerformanceTest, APerformanceStartedAfterIdleFramesRunsOnItsTimes) {
  for (const SkillTypes type : {SkillTypes::SingOneShot, SkillTypes::DirectOneShot}) {
    SCOPED_TRACE(static_cast<int>(type));
    SkillBehaviour& b = Action(type);
    b.TimeOfSing = 0.5f;
    b.TimeOfOutput = 1.0f;
    AddShake(b, true, 0.25f, 1);
    AddShake(b, false, 0.5f, 2);
    b.InitAttackerData(attacker->Object());
    Frames(4, 0.25);  // idle since it was made
    b.StartPerforming(nullptr, {targets[0]});
    // Counter 0.25: the sing event; 0.75: the sing ends; 0.5 into the output: its event.
    const std::vector<std::vector<float>> sing = {{1}, {}, {}, {}, {2}};
    // A direct action has no sing phase, so the shake marked 1 on the sing timeline is not
    // expected at all and the output counter reaches 0.5 in the second frame.
    const std::vector<std::vector<float>> direct = {{}, {2}};
    const auto& perFrame = type == SkillTypes::SingOneShot ? sing : direct;
    for (std::size_t f = 0; f < perFrame.size(); ++f) {
      SCOPED_TRACE(f + 1);
      Frames(1, 0.25);
      EXPECT_EQ(NewShakes(), perFrame[f]);
    }
    Frames(10, 0.25);
    EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Finished);
    Frames(4, 0.25);  // idle again after its end
    // The action is started again without a new binding and must repeat the same marks in the same
    // frames, so the counter and the events have to begin afresh.
    b.StartPerforming(nullptr, {targets[0]});
    for (std::size_t f = 0; f < perFrame.size(); ++f) {
      // The offset of 11 tells a failure in the second performance from one in the first, whose
      // frames are traced from 1.
      SCOPED_TRACE(f + 11);
      Frames(1, 0.25);
      EXPECT_EQ(NewShakes(), perFrame[f]);
    }
  }
}

TEST_F(PerformanceTest, RepeatedJobsKeepTheirRhythmFromTheStartAndPickTheirWarheadByExplosion) {
  auto& b = Action<RecordingAction>(SkillTypes::DirectOneShot);
  b.WarHeadTemplates = {"first", "second"};
  b.ContinuousCount = 3;
  b.ContinuousInterval = 0.4f;
  b.InitAttackerData(attacker->Object());
  b.StartPerforming(nullptr, {targets[0], targets[1]});
  const double start = zarn::engine::Time::Now();
  b.StartSkillAttack();
  b.StartSkillAttack();  // once per performance
  // Frames of 0.3 s: the second job waits until 0.6 s; the third then waits
  // only until 0.8 s from the start (0.9 s), not 0.4 s more (1.2 s).
  Frames(5, 0.3);
  // Three jobs on two targets make six records; had the second StartSkillAttack counted, there
  // would be more.
  ASSERT_EQ(b.jobs.size(), 6u);
  const char* warheads[] = {"first", "second", "first"};
  for (int job = 0; job < 3; ++job) {
    SCOPED_TRACE(job);
    for (int t = 0; t < 2; ++t) {
      // The records are grouped by job with the targets in order inside: job 2 on target 1 is
      // entry 2 * 2 + 1 = 5.
      const RecordingAction::Job& j = b.jobs[static_cast<std::size_t>(job * 2 + t)];
      EXPECT_EQ(j.explosion, job);
      EXPECT_EQ(j.target, t);
      EXPECT_EQ(j.warhead, warheads[job]);
      // A job may be late by less than one frame but not early. Job 1 is due at 0.4 s and runs at
      // 0.6, below 0.7; job 2 is due at 0.8 and runs at 0.9, below 1.1. The small tolerance covers
      // rounding of the summed frame times.
      EXPECT_GE(j.time - start, 0.4 * job - 1e-6);
      EXPECT_LT(j.time - start, 0.4 * job + 0.3);
    }
  }
  // A later explosion goes on with the numbering after jobs 0 to 2 and again places one warhead
  // per target, which makes eight records.
  b.StartMultiSkillAttack();
  ASSERT_EQ(b.jobs.size(), 8u);
  EXPECT_EQ(b.jobs.back().explosion, 3);
  EXPECT_EQ(b.jobs.back().warhead, "first");  // past the list: template 0
}

TEST_F(PerformanceTest, LineEventsDrawFromTheCasterNodeToEachTargetUntilTheirTime) {
  SceneObject& hand = SceneObject::Create("hand", &attacker->Object());
  hand.GetTransform().SetPosition(Vector3(0, 1, 0));
  struct Case {
    const char* name;
    const char* node;
    std::size_t targetCount;
    bool drawn;
  };
  const Case cases[] = {
      {"three targets", "hand", 3, true},
      {"a node that is missing draws nothing", "missing", 2, false},
      {"no target spawns nothing", "hand", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pool is shared by the cases, so its lists are emptied for the counts below to cover one
    // case.
    pool->made.clear();
    pool->stored.clear();
    SkillBehaviour& b = Action(SkillTypes::DirectOneShot);
    SkillEvent& line = AddEvent(b, false, 0.1f, SkillEventTypes::PlayLineEffect);
    line.ParticleFXTemplate = "beam";
    line.ParticleFXSelfRefTransName = c.node;
    line.DestroyTime = 0.5f;
    b.InitAttackerData(attacker->Object());
    b.StartPerforming(nullptr, ActorList(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(c.targetCount)));
    Frames(2, 0.1);
    // Copies are made per target even when the caster node is missing; that case differs just in
    // the line, which gets no positions. The event also counts as live with no target at all.
    ASSERT_EQ(pool->made.size(), c.targetCount);
    ASSERT_EQ(b.LiveLineEvents().size(), 1u);
    for (std::size_t i = 0; i < pool->made.size(); ++i) {
      const auto* drawer = pool->made[i]->FindChild("line")->GetComponent<zarn::engine::LineDrawer>();
      if (!c.drawn) {
        EXPECT_EQ(drawer->PositionCount(), 0);
        continue;
      }
      ASSERT_EQ(drawer->PositionCount(), 2);
      EXPECT_EQ(drawer->Positions()[0], Vector3(0, 1, 0));
      EXPECT_EQ(drawer->Positions()[1], targets[i]->GetTransform().Position());
    }
    // Six more frames are 0.6 s, past the DestroyTime of 0.5 s. The copies must then be back in
    // the pool, in the order they were made, and the event must have let go of them.
    Frames(6, 0.1);
    EXPECT_TRUE(b.LiveLineEvents().empty());
    EXPECT_EQ(pool->stored, pool->made);
    EXPECT_TRUE(line.LineEffect.empty());
  }
}

TEST_F(PerformanceTest, ReferenceNodesAreTheBoundAttackersOwnAndABindingAgainReplacesThemAll) {
  // Names out of order, repeated, longer than a short string and absent.
  const char* const names[] = {"weapon", "hand", "a_reference_node_with_a_long_name", "hand", "missing", ""};
  SkillBehaviour& b = Action(SkillTypes::DirectOneShot);
  // Even places go to the sing timeline and odd ones to the skill timeline, so the names have to
  // be collected from both.
  for (std::size_t i = 0; i < std::size(names); ++i)
    AddEvent(b, i % 2 == 0, 0.1f * static_cast<float>(i), SkillEventTypes::PlayParticleFX).ParticleFXSelfRefTransName = names[i];
  Actor* other = Make(BattleSide::Enemy, 9);
  for (const char* node : {"hand", "weapon", "a_reference_node_with_a_long_name"}) SceneObject::Create(node, &attacker->Object());
  // This actor has no "hand", so a node left over from the first binding would be noticed, and it
  // has an "unused" node that no event names.
  for (const char* node : {"weapon", "a_reference_node_with_a_long_name", "unused"}) SceneObject::Create(node, &other->Object());
  struct Case {
    const char* name;
    Actor* bound;
    std::vector<std::string> found;  // the names with a node on `bound`
  };
  const Case cases[] = {
      {"the first attacker", attacker, {"weapon", "hand", "a_reference_node_with_a_long_name"}},
      {"another attacker", other, {"weapon", "a_reference_node_with_a_long_name"}},
      {"the first again", attacker, {"weapon", "hand", "a_reference_node_with_a_long_name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.InitAttackerData(c.bound->Object());
    // A node is found if an event names it and the bound actor has it. "unused" exists on the
    // second actor but is still expected as null, because the lookup covers just the names used by
    // the events.
    for (const std::string name : {"weapon", "hand", "a_reference_node_with_a_long_name", "missing", "", "unused", "zzz"}) {
      const bool expected = std::find(c.found.begin(), c.found.end(), name) != c.found.end();
      zarn::engine::Transform* node = b.ReferenceNode(name);
      if (!expected) {
        EXPECT_EQ(node, nullptr) << name;
        continue;
      }
      ASSERT_NE(node, nullptr) << name;
      EXPECT_EQ(node->Object().Name(), name);
      // Both actors have nodes of the same name, so the name alone would not reveal a node of the
      // attacker bound before; the parent does.
      EXPECT_EQ(node->Object().Parent(), &c.bound->Object()) << name;
    }
  }
}

TEST_F(PerformanceTest, AStopReturnsWhatTheEventsSpawnedAndEndsThePerformance) {
  SkillBehaviour& b = Action(SkillTypes::DirectOneShot);
  SkillEvent& line = AddEvent(b, false, 0, SkillEventTypes::PlayLineEffect);
  line.ParticleFXTemplate = "beam";
  // The line would live for 3 s, so what ends it in this test is the stop.
  line.DestroyTime = 3;
  SkillEvent& particle = AddEvent(b, false, 0, SkillEventTypes::PlayParticleFXAtTarget);
  particle.ParticleFXTemplate = "spark";
  AddShake(b, false, 1, 1);
  b.InitAttackerData(attacker->Object());
  b.StartPerforming(nullptr, {targets[0], targets[1]});
  // Two lines and two particles, one of each per target, all made at time 0 inside the start.
  ASSERT_EQ(pool->made.size(), 4u);
  EXPECT_EQ(b.Particles().size(), 2u);
  b.StopSkillAttack();
  EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Interrupted);
  EXPECT_TRUE(b.LiveLineEvents().empty());
  EXPECT_TRUE(b.Particles().empty());
  std::vector<SceneObject*> stored = pool->stored, made = pool->made;
  // Lines and particles may come back in any order, so both lists are sorted before they are
  // compared. Equal lists also mean that no copy was returned twice.
  std::sort(stored.begin(), stored.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(stored, made);
  // 2.5 s pass, well beyond the shake waiting at 1 s.
  Frames(10, 0.25);
  EXPECT_TRUE(NewShakes().empty());  // the timeline stays stopped
}

TEST_F(PerformanceTest, AShowcasePlaysOnItsModelWithABareActorAndSendsNothing) {
  // A model as a showcase screen shows it: an animator and frame events, no actor.
  SceneObject& model = SceneObject::Create("model");
  auto* animator = model.AddComponent<zarn::engine::Animator>();
  auto* frames = model.AddComponent<ActorFramesEvents>();
  auto& b = Action<RecordingAction>(SkillTypes::DirectOneShot);
  b.WarHeadTemplates = {"bolt"};
  AddEvent(b, false, 0, SkillEventTypes::TriggerAnimation).AniTriggerName = "Roar";
  AddShake(b, false, 1, 1);
  // The action played a battle performance on three targets before.
  b.InitAttackerData(attacker->Object());
  b.StartPerforming(nullptr, targets);

  // Binding to a model without an actor gives it one whose avatar is the model itself, and the
  // frame events are pointed at that actor. The model also becomes the one attack target, in place
  // of the three from the battle before.
  b.InitActorDataForRelax(model);
  b.StartPerformingForRelax();
  auto* bare = model.GetComponent<Actor>();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Avatar(), &model);
  EXPECT_EQ(frames->GetActor(), bare);
  EXPECT_EQ(b.Attacker(), bare);
  EXPECT_EQ(b.AttackTargets, std::vector<SceneObject*>{&model});
  EXPECT_TRUE(animator->IsTriggerSet("Roar"));
  // The attack moment of the performance launches at nobody.
  b.StartSkillAttack();
  EXPECT_TRUE(b.jobs.empty());
  EXPECT_TRUE(b.LockedTargets().empty());
  // These 1.25 s reach the shake at 1 s: camera events still play in a showcase, although the
  // attack launched nothing.
  Frames(5, 0.25);
  EXPECT_EQ(NewShakes(), std::vector<float>{1});
  Frames(20, 0.25);
  EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Finished);

  // The scripts play it again: the model keeps its one actor.
  zarn::script::State state;
  // The bindings are registered before the script runs, since it calls methods on both pushed
  // objects. Each lua_setglobal takes the value just pushed off the stack and gives it a name.
  RegisterShellBindings(state.L());
  RegisterActorBindings(state.L());
  zarn::script::Stack<SkillBehaviour*>::Push(state.L(), &b);
  lua_setglobal(state.L(), "action");
  zarn::script::Stack<SceneObject*>::Push(state.L(), &model);
  lua_setglobal(state.L(), "model");
  ASSERT_TRUE(state.Run("action:InitActorDataForRelax(model) action:StartPerformingForRelax()", "test"));
  // The second binding finds the actor added by the first and uses it again; adding another would
  // leave two on the model. The state goes from Finished back to Outputting, so a finished
  // showcase can be replayed.
  EXPECT_EQ(model.GetComponents<Actor>().size(), 1u);
  EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Outputting);

  // Without a model nothing plays.
  auto& unbound = Action(SkillTypes::DirectOneShot);
  unbound.StartPerformingForRelax();
  EXPECT_EQ(unbound.State(), SkillBehaviour::SkillStates::ReadyToGo);
}

TEST_F(PerformanceTest, TheChannelAnimationRunsFromTheAttackForItsTimeUnlessStopped) {
  // An attacker with an avatar (and so an animator).
  Actor::Services().Avatars = avatars;
  // The avatar has to come from the fixture's own source, because the copies made by TemplatePool
  // carry no animator. The pool is put back right afterwards for the performances.
  attacker->InstantiateAvatar(1, true, nullptr, false);
  Actor::Services().Avatars = pool;
  zarn::engine::Animator* animator = attacker->ActorAnimator();
  ASSERT_NE(animator, nullptr);
  struct Case {
    const char* name;
    bool laterEventWithoutChannel;
    bool stop;
    bool channelRuns, channelEnds;
  };
  const Case cases[] = {
      {"the channel ends after the default 10 s", false, false, true, true},
      {"a stop during the channel fires Idle instead of its end", false, true, true, false},
      {"a later event without channel clears it", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one animator, and a trigger set in one of them would otherwise still be set
    // in the next.
    animator->ResetParameters();
    SkillBehaviour& b = Action(SkillTypes::DirectOneShot);
    SkillEvent& attack = AddEvent(b, false, 0, SkillEventTypes::TriggerAnimation);
    attack.AniTriggerName = "Attack";
    attack.ContinueAniTriggerName = "Channel";
    // This event runs at 0.1 s, before the attack is triggered below. It names no channel and so
    // wipes out the one chosen by the event at time 0.
    if (c.laterEventWithoutChannel) AddEvent(b, false, 0.1f, SkillEventTypes::TriggerAnimation).AniTriggerName = "Swing";
    b.InitAttackerData(attacker->Object());
    b.StartPerforming(nullptr, {targets[0]});
    EXPECT_TRUE(animator->IsTriggerSet("Attack"));
    Frames(2, 0.1);
    b.StartSkillAttack();
    EXPECT_EQ(animator->IsTriggerSet("Channel"), c.channelRuns);
    // Five seconds, half of the channel's 10, so its end trigger must not be set yet.
    Frames(50, 0.1);
    if (c.stop) b.StopSkillAttack();
    EXPECT_FALSE(animator->IsTriggerSet("Channel_stop"));
    // Brings the time since the attack to 11 s. The end trigger is set by then, although the
    // output phase was given just 5 s; after a stop it must stay unset.
    Frames(60, 0.1);
    EXPECT_EQ(animator->IsTriggerSet("Channel_stop"), c.channelEnds);
    if (c.stop) {
      EXPECT_TRUE(animator->IsTriggerSet("Idle"));
    }
  }
}

TEST_F(PerformanceTest, ARelockThatFindsNobodyStopsTheAttackAndLaunchesNothing) {
  records_test::LoadTables({{"hero_character", records_test::Json::array({records_test::Json{{"id", 10}, {"heroType", 2}}})},
                            {"skill_base", records_test::Json::array({records_test::Json{{"id", 1}, {"specialArgs", records_test::FloatRows({{5}})}}})},
                            {"skill_effect", records_test::Json::array()},
                            {"buff_base", records_test::Json::array()}});
  Cache().InitConfigData();
  auto skill = InstanceDataObject::Create<Skill>(1);
  skill->Item = Cache().GetSkillItemByItemID(1);
  ASSERT_EQ(skill->Item->SpecialType, SkillSpecialArgTypes::ReLockTargets);
  // The attacker is on the enemy side, so its opponents are the players. The target passed to the
  // start is still a valid actor, but it is no longer among those a new search can find.
  battle->players.clear();  // no opponents left to find
  battle->all = {attacker};
  auto& b = Action<RecordingAction>(SkillTypes::DirectOneShot);
  b.WarHeadTemplates = {"bolt"};
  b.InitAttackerData(attacker->Object());
  b.StartPerforming(skill, {targets[0]});
  b.StartSkillAttack();
  EXPECT_TRUE(b.jobs.empty());
  // The first explosion has number 0, so -1 means that none was begun. The attacker is moved on to
  // its attack interval instead of being left in the attack.
  EXPECT_EQ(b.ExplosionFlag(), -1);
  EXPECT_TRUE(attacker->IsTurnedOn(Actor::InCheckPointBattleState::InAttackinterval));
}

TEST_F(PerformanceTest, AShuttleDashGoesOutBesideTheTargetArrivesFacingItAndGoesHomeOrSnapsHomeWhenStopped) {
  records_test::LoadTables({{"hero_character", records_test::Json::array({records_test::Json{{"id", 10}, {"heroType", 2}}})},
                            {"skill_base", records_test::Json::array({records_test::Json{
                                               {"id", 1}, {"specialArgs", records_test::FloatRows({{6}, {3}, {0.5}})}}})},
                            {"skill_effect", records_test::Json::array()},
                            {"buff_base", records_test::Json::array()}});
  Cache().InitConfigData();
  auto skill = InstanceDataObject::Create<Skill>(1);
  skill->Item = Cache().GetSkillItemByItemID(1);
  ASSERT_TRUE(skill->Item->IsShuttle);
  // Records the hiding and showing of floating numbers in order, so that one hide can be matched
  // with one show.
  struct HudCalls : ActorHud {
    std::vector<std::string> calls;
    void HideNumberFloating(Actor&, float) override { calls.push_back("hide"); }
    void ShowNumberFloating(Actor&) override { calls.push_back("show"); }
  };
  auto hud = std::make_shared<HudCalls>();
  Actor::Services().Hud = hud;
  Actor::Services().Avatars = avatars;
  attacker->InstantiateAvatar(1, true, nullptr, false);
  Actor::Services().Avatars = pool;
  zarn::engine::Transform& avatar = attacker->Avatar()->GetTransform();
  // The scale is remembered before the dash squeezes it, because the way home has to restore this
  // value, while on arrival at the target the scale is (1, 1, 1).
  const Vector3 home = avatar.LocalScale();
  Actor* target = targets[0];  // at (5, 0, 0)
  struct Case {
    const char* name;
    bool stopDuringDash;
  };
  // Both cases use the same attacker and avatar, so the second one also depends on the first
  // having brought the avatar home.
  for (const Case c : {Case{"out, arrival and home", false}, Case{"a stop during the dash", true}}) {
    SCOPED_TRACE(c.name);
    hud->calls.clear();
    SkillBehaviour& b = Action(SkillTypes::DirectOneShot);
    b.TimeOfOutput = 1;
    b.InitAttackerData(attacker->Object());
    b.StartPerforming(skill, {target});
    b.StartSkillAttack();
    EXPECT_EQ(avatar.LocalScale(), Vector3(0, 1, 0));  // hidden while dashing
    Frames(2, 0.1);
    const float halfway = Vector3::Distance(avatar.Position(), target->GetTransform().Position());
    // The avatar ends its way 1 unit from the target, so a distance above 1.5 after 0.2 s shows
    // that it is still travelling when the stop comes.
    EXPECT_GT(halfway, 1.5f);
    if (c.stopDuringDash) {
      b.StopSkillAttack();
      // The avatar is back at its place under the attacker at once, without a frame in between.
      // The ten frames after it check that no dash is left running that would move it again.
      EXPECT_EQ(avatar.LocalPosition(), Vector3());
      EXPECT_EQ(avatar.LocalScale(), home);
      Frames(10, 0.1);
      EXPECT_EQ(avatar.LocalPosition(), Vector3());
      EXPECT_EQ(hud->calls, (std::vector<std::string>{"hide", "show"}));
      continue;
    }
    Frames(3, 0.1);  // 0.5 s: arrived one unit beside the target, facing it
    EXPECT_NEAR(Vector3::Distance(avatar.Position(), target->GetTransform().Position()), 1.0f, 1e-3f);
    EXPECT_EQ(avatar.LocalScale(), Vector3(1, 1, 1));
    const Vector3 toTarget = (target->GetTransform().Position() - avatar.Position()).Normalized();
    EXPECT_TRUE(Vector3::Approximately(avatar.Forward(), toTarget, 1e-3f));
    EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Outputting);
    // The arrival restarts the output counter at the next group's time (0):
    // the output ends 1 s later and the dash home starts.
    Frames(9, 0.1);
    // 0.9 s after the arrival the 1 s of output is not over; two more frames make it 1.1 s and end
    // it.
    EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Outputting);
    Frames(2, 0.1);
    EXPECT_EQ(b.State(), SkillBehaviour::SkillStates::Finished);
    // The state is already Finished while the avatar is still away: the dash home runs on after
    // the output has ended, and the next 0.6 s are enough to complete it.
    EXPECT_NE(avatar.LocalPosition(), Vector3());
    Frames(6, 0.1);
    EXPECT_EQ(avatar.LocalPosition(), Vector3());
    EXPECT_EQ(avatar.LocalScale(), home);
    // One hide and one show cover the whole trip, so the dash home does not add a second pair.
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"hide", "show"}));
  }
}

}  // namespace
}  // namespace actors_test
