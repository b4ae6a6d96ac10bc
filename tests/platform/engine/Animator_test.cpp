#include "EngineFixture.h"
#include "ScopedAllocationCount.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An avatar's clips: idle loops, the attack's event is the moment of the hit,
// the death's event its end; "run" lives on the hit-run layer.
constexpr const char* kClips = R"({
  "layers": ["Base Layer", "HitRunLayer"],
  "defaultState": "Idle",
  "parameters": {"Speed": 0.0, "Direction": 0, "IsHitAndRun": false, "AttackSpeed": 1.0},
  "clips": [
    {"state": "Idle", "clip": "idle01", "length": 1.0, "loop": true,
     "events": [{"time": 0.0, "function": "OnIdleTurn"}]},
    {"state": "Attack", "clip": "attack01", "trigger": "Attack", "length": 0.8,
     "speedParameter": "AttackSpeed", "next": "Idle",
     "events": [{"time": 0.3, "function": "OnAttackAnimationEvent", "int": 7}]},
    {"state": "Die", "clip": "die01", "trigger": "Die", "length": 0.5,
     "events": [{"time": 0.5, "function": "OnActorDead"}]},
    {"state": "Run", "clip": "run01", "layer": "HitRunLayer", "length": 0.4, "loop": true,
     "events": [{"time": 0.2, "function": "OnActorHitRunStart"}]},
    {"state": "Wave", "clip": "wave01", "layer": "HitRunLayer", "length": 0.4,
     "events": [{"time": 0.2, "function": "OnWave"}]}
  ]})";

// Notes each event it is sent with the scaled time, as "OnX@0.30".
class Events : public Component, public AnimationEventReceiver {
public:
  std::vector<std::string> seen;
  bool knows = true;
  std::function<void(const AnimationEvent&)> then;

  bool OnAnimationEvent(const AnimationEvent& event) override {
    char at[32];
    std::snprintf(at, sizeof at, "@%.2f", Time::Now());
    seen.push_back(event.function + at);
    if (then) then(event);
    return knows;
  }
  [[nodiscard]] std::vector<std::string> Named(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& s : seen)
      if (s.rfind(name, 0) == 0) out.push_back(s);
    return out;
  }
};

class AnimatorTest : public EngineTest {
protected:
  AnimatorTest() {
    std::string error;
    table = AnimationClipTable::Parse(zarn::io::Json::parse(kClips), error);
    EXPECT_TRUE(table) << error;
    SceneObject& avatar = SceneObject::Create("avatar");
    animator = avatar.AddComponent<Animator>();
    animator->SetClipTable(table);
    events = avatar.AddComponent<Events>();
  }

  std::shared_ptr<const AnimationClipTable> table;
  Animator* animator = nullptr;
  Events* events = nullptr;
};

TEST_F(AnimatorTest, TheAttackEventFiresAtItsTimeScaledByAttackSpeed) {
  struct Case {
    float attackSpeed;
    double after;  // seconds from the trigger to the event at clip time 0.3
  };
  for (Case c : {Case{1, 0.30}, Case{2, 0.15}, Case{0.5f, 0.60}}) {
    SceneObject& avatar = SceneObject::Create("unit");
    auto* unit = avatar.AddComponent<Animator>();
    unit->SetClipTable(table);
    auto* heard = avatar.AddComponent<Events>();
    unit->SetFloat("AttackSpeed", c.attackSpeed);
    double start = Time::Now();
    unit->SetTrigger("Attack");
    Frames(70, 0.01);
    ASSERT_EQ(heard->Named("OnAttack").size(), 1u) << "attack speed " << c.attackSpeed;
    char expected[64];
    std::snprintf(expected, sizeof expected, "OnAttackAnimationEvent@%.2f", start + c.after);
    EXPECT_EQ(heard->Named("OnAttack")[0], expected) << "attack speed " << c.attackSpeed;
    SceneObject::Destroy(&avatar);
  }
  // After the clip's 0.8 s it goes on with idle.
  animator->SetTrigger("Attack");
  Frames(90, 0.01);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_THAT(events->Named("OnAttack"), ElementsAre(::testing::StartsWith("OnAttackAnimationEvent@")));
}

TEST_F(AnimatorTest, AClipStartedInsideAFrameCountsFromThatFrame) {
  struct Attacker : Component {
    Animator* animator = nullptr;
    void OnFrame() override {
      if (Time::FrameCount() == 5) animator->SetTrigger("Attack");
    }
  };
  SceneObject::Create("ai").AddComponent<Attacker>()->animator = animator;
  Frames(50, 0.02);
  // Triggered at 0.10 s: the hit comes 0.3 s later.
  EXPECT_THAT(events->Named("OnAttack"), ElementsAre("OnAttackAnimationEvent@0.40"));
}

TEST_F(AnimatorTest, SpeedZeroFreezesEveryClip) {
  animator->SetTrigger("Attack");
  Frames(10, 0.02);
  animator->SetSpeed(0);
  Frames(50, 0.02);
  EXPECT_THAT(events->Named("OnAttack"), IsEmpty());
  EXPECT_NEAR(animator->GetCurrentState().normalizedTime, 0.2f / 0.8f, 1e-4f);
  animator->SetSpeed(1);
  Frames(5, 0.02);
  EXPECT_THAT(events->Named("OnAttack"), ElementsAre("OnAttackAnimationEvent@1.30"));
}

TEST_F(AnimatorTest, LoopsFireEveryTurnAndOtherLayersOnlyWithWeight) {
  Frames(150, 0.02);  // three seconds of idle
  EXPECT_THAT(events->Named("OnIdle"), ElementsAre("OnIdleTurn@0.02", "OnIdleTurn@1.00", "OnIdleTurn@2.00", "OnIdleTurn@3.00"));

  int layer = animator->GetLayerIndex("HitRunLayer");
  ASSERT_EQ(layer, 1);
  EXPECT_EQ(animator->GetLayerIndex("NoSuchLayer"), -1);
  animator->Play("Run");
  Frames(20, 0.02);
  EXPECT_THAT(events->Named("OnActorHitRun"), IsEmpty());  // weight 0: silent
  animator->SetLayerWeight(layer, 1);
  Frames(20, 0.02);
  EXPECT_EQ(events->Named("OnActorHitRun").size(), 1u);
  EXPECT_TRUE(animator->IsInState("Run", layer));
  EXPECT_TRUE(animator->IsInState("Idle", 0));
}

// A clip that ends fires its events on the base layer whatever its weight,
// and on another layer only while that layer has weight.
TEST_F(AnimatorTest, AClipThatEndsFiresOnTheBaseLayerAtAnyWeightAndElsewhereOnlyWithWeight) {
  const int other = animator->GetLayerIndex("HitRunLayer");
  const struct {
    int layer;
    const char* state;
    float weight;
    const char* event;
    std::size_t heard;
  } cases[] = {
      {0, "Attack", 0.0f, "OnAttack", 1},
      {0, "Attack", 1.0f, "OnAttack", 1},
      {other, "Wave", 0.0f, "OnWave", 0},
      {other, "Wave", 0.5f, "OnWave", 1},
  };
  for (const auto& c : cases) {
    events->seen.clear();
    animator->SetLayerWeight(c.layer, c.weight);
    animator->Play(c.state, c.layer);
    Frames(18, 0.02);  // past the event at 0.2 s / 0.3 s, before the clip ends
    EXPECT_EQ(events->Named(c.event).size(), c.heard) << c.state << " on layer " << c.layer << " at weight " << c.weight;
  }
}

TEST_F(AnimatorTest, EachLayerFiresOrOnlyMovesOnAsItsRateAndWeightSay) {
  // The attack on the base layer runs backwards (firing nothing, holding at
  // its start) and forwards by its speed parameter, the run on the other
  // layer is silent or heard by its weight; each step turns a layer from only
  // moving on to firing or back.
  const int run = animator->GetLayerIndex("HitRunLayer");
  animator->Play("Attack", 0, 0.5f);  // 0.4 s in: past the hit at 0.3 s
  animator->Play("Run", run);         // its event at 0.2 s of each 0.4 s turn
  const struct {
    float attackSpeed;
    float runWeight;
    int frames;          // of 0.02 s
    float attackTime;    // after them, s
    std::size_t hits;    // attack events heard so far
    std::size_t runs;    // run events heard so far
  } steps[] = {
      {-2, 0, 7, 0.12f, 0, 0},   // twice as fast; run 0 -> 0.14 s
      {-1, 1, 14, 0.0f, 0, 1},   // run 0.14 -> 0.42 s, past its event
      {1, 0, 7, 0.14f, 0, 1},    // run 0.42 -> 0.56 s
      {1, 1, 14, 0.42f, 1, 2},   // the hit again; run 0.56 -> 0.84 s, past its next event
  };
  for (const auto& step : steps) {
    animator->SetFloat("AttackSpeed", step.attackSpeed);
    animator->SetLayerWeight(run, step.runWeight);
    Frames(step.frames, 0.02);
    EXPECT_NEAR(animator->GetCurrentState().normalizedTime, step.attackTime / 0.8f, 1e-4f) << step.attackTime;
    EXPECT_EQ(events->Named("OnAttack").size(), step.hits) << step.attackTime;
    EXPECT_EQ(events->Named("OnActorHitRun").size(), step.runs) << step.attackTime;
    EXPECT_TRUE(animator->IsInState("Attack"));
    EXPECT_TRUE(animator->IsInState("Run", run));
  }
  // Played backwards, the attack holds at its start while the looping run
  // goes on turning back through its own.
  animator->SetSpeed(-1);
  Frames(50, 0.02);  // the run 0.84 -> -0.16 s
  EXPECT_NEAR(animator->GetCurrentState().normalizedTime, 0.0f, 1e-4f);
  EXPECT_NEAR(animator->GetCurrentState(run).normalizedTime, -0.16f / 0.4f, 1e-3f);
  EXPECT_EQ(events->Named("OnActorHitRun").size(), 2u);
}

TEST_F(AnimatorTest, AClipFollowsItsSpeedParameterAsTheParametersComeAndGo) {
  // A walk scaled by a parameter the table does not declare: it plays at the
  // animator's speed until a float of that name is made, follows its value,
  // and goes back to the plain speed when a reset drops it, even where other
  // parameters take its place in the list, or one of that name is not a float.
  std::string error;
  auto walks = AnimationClipTable::Parse(zarn::io::Json::parse(R"({
    "layers": ["Base Layer"], "defaultState": "Walk", "parameters": {"Speed": 0.0},
    "clips": [{"state": "Walk", "clip": "walk01", "length": 10.0, "loop": true, "speedParameter": "WalkSpeed"}]})"),
                                             error);
  ASSERT_TRUE(walks) << error;
  animator->SetClipTable(walks);
  const struct {
    std::function<void(Animator&)> change;
    float walkTime;  // after 0.2 s more, s
  } steps[] = {
      {[](Animator&) {}, 0.2f},
      {[](Animator& a) { a.SetFloat("WalkSpeed", 2); }, 0.6f},
      {[](Animator& a) { a.SetFloat("WalkSpeed", 0.5f); }, 0.7f},
      {[](Animator& a) { a.ResetParameters(); }, 0.9f},
      {[](Animator& a) { a.SetFloat("Other", 5); }, 1.1f},  // as many parameters as with the walk's
      {[](Animator& a) { a.SetFloat("WalkSpeed", 3); }, 1.7f},
      {[](Animator& a) {
         a.ResetParameters();
         a.SetInteger("WalkSpeed", 4);
       },
       1.9f},
  };
  for (const auto& step : steps) {
    step.change(*animator);
    Frames(10, 0.02);
    EXPECT_NEAR(animator->GetCurrentState().normalizedTime * 10.0f, step.walkTime, 1e-4f) << step.walkTime;
  }
}

TEST_F(AnimatorTest, PlayShowsANormalisedTimeAndTheEventsAfterIt) {
  animator->Play("Attack", 0, 0.5f);  // 0.4 s in: past the hit
  animator->SetSpeed(0);
  Frames(3);
  EXPECT_FLOAT_EQ(animator->GetCurrentState().normalizedTime, 0.5f);
  EXPECT_EQ(animator->GetCurrentState().clip, "attack01");
  animator->SetSpeed(1);
  Frames(30);
  EXPECT_THAT(events->Named("OnAttack"), IsEmpty());
  animator->Play("NoSuchState");  // a warning, nothing else
  EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, AnEventAtTheEndOfAClipFiresOnceAndTheClipHolds) {
  animator->SetTrigger("Die");
  Frames(60, 0.02);
  EXPECT_THAT(events->Named("OnActorDead"), ElementsAre("OnActorDead@0.50"));
  EXPECT_TRUE(animator->IsInState("Die"));
  EXPECT_FLOAT_EQ(animator->GetCurrentState().normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, AReceiverMayRestartOrSwitchOffTheAnimatorFromAnEvent) {
  int attacks = 0;
  events->then = [&](const AnimationEvent& e) {
    if (e.function != "OnAttackAnimationEvent") return;
    EXPECT_EQ(e.intParameter, 7);
    if (++attacks < 3) animator->SetTrigger("Attack");  // chain the next attack
    else animator->SetEnabled(false);
  };
  animator->SetTrigger("Attack");
  Frames(100, 0.02);
  EXPECT_THAT(events->Named("OnAttack"), ElementsAre("OnAttackAnimationEvent@0.30", "OnAttackAnimationEvent@0.60",
                                                     "OnAttackAnimationEvent@0.90"));
  EXPECT_FALSE(animator->IsActiveAndEnabled());
}

TEST_F(AnimatorTest, AReceiverMaySwapTheClipTableFromAnEvent) {
  // The table being played is the only owner of its clips once the test lets
  // go of it: the event that replaces it must not pull the clip away from
  // under the advance (a sanitizer build sees a use after free).
  std::string error;
  auto other = AnimationClipTable::Parse(zarn::io::Json::parse(kClips), error);
  ASSERT_TRUE(other) << error;
  events->then = [&](const AnimationEvent& e) {
    if (e.function == "OnAttackAnimationEvent") animator->SetClipTable(other);
  };
  animator->SetTrigger("Attack");
  table.reset();
  Frames(30, 0.02);
  EXPECT_THAT(events->Named("OnAttack"), ElementsAre("OnAttackAnimationEvent@0.30"));
  EXPECT_EQ(animator->ClipTable(), other.get());
  EXPECT_TRUE(animator->IsInState("Idle")) << "the new table's default state";
}

TEST_F(AnimatorTest, ParametersByNameAndTheirReset) {
  animator->SetFloat("Speed", 1);
  animator->SetInteger("Direction", -1);
  animator->SetBool("IsHitAndRun", true);
  animator->SetFloat("Made", 3);     // not declared: made by its first set
  animator->SetInteger("Speed", 2);  // the wrong kind: an error, no change
  animator->SetTrigger("Jump");      // no clip: stays set
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
  EXPECT_EQ(animator->GetInteger("Direction"), -1);
  EXPECT_TRUE(animator->GetBool("IsHitAndRun"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Made"), 3);
  EXPECT_TRUE(animator->IsTriggerSet("Jump"));
  animator->ResetTrigger("Jump");
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));
  animator->SetTrigger("Jump");
  animator->ResetParameters();
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
  EXPECT_EQ(animator->GetInteger("Direction"), 0);
  EXPECT_FALSE(animator->GetBool("IsHitAndRun"));
  EXPECT_FALSE(animator->HasParameter("Made"));
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));
  EXPECT_FLOAT_EQ(animator->GetFloat("AttackSpeed"), 1);
  EXPECT_FLOAT_EQ(animator->GetClipLength("attack01"), 0.8f);
  EXPECT_FLOAT_EQ(animator->GetClipLength("nothing"), 0.0f);
}

// A few parameters made by their first set fit the room made at the reset.
TEST_F(AnimatorTest, TheFirstSetsOfAFewUndeclaredParametersNeedNoHeap) {
  for (const bool withTable : {true, false}) {
    if (!withTable) animator = SceneObject::Create("bare").AddComponent<Animator>();
    animator->ResetParameters();
    ScopedAllocationCount count;
    animator->SetTrigger("open");
    animator->SetTrigger("close");
    animator->SetFloat("Made", 2);
    animator->SetBool("Flag", true);
    EXPECT_EQ(count.Count(), 0u) << (withTable ? "with a table" : "without one");
    EXPECT_TRUE(animator->IsTriggerSet("open"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Made"), 2);
  }
}

TEST_F(AnimatorTest, ReceiversAddedToAnObjectOfManyComponentsAreFound) {
  // More components than the receiver list has room for at first: the list
  // grows, and a receiver added after the first event is found for the next.
  struct Filler : Component {};
  for (int i = 0; i < 40; ++i) animator->Object().AddComponent<Filler>();
  auto* late = animator->Object().AddComponent<Events>();
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  auto* later = animator->Object().AddComponent<Events>();
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  EXPECT_EQ(events->Named("OnAttack").size(), 2u);
  EXPECT_EQ(late->Named("OnAttack").size(), 2u);
  EXPECT_EQ(later->Named("OnAttack").size(), 1u);
}

TEST_F(AnimatorTest, AReceiverReplacedWhileTheObjectKeepsItsComponentCountIsFound) {
  // A receiver destroyed and another added before the next event: once the
  // destroyed one is gone the object has as many components as before, but
  // not the same ones; the next event reaches the new receiver.
  struct Filler : Component {};
  animator->Object().AddComponent<Filler>();
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  ASSERT_EQ(events->Named("OnAttack").size(), 1u);
  Component::Destroy(events);
  auto* replacement = animator->Object().AddComponent<Events>();
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  EXPECT_EQ(replacement->Named("OnAttack").size(), 1u);
}

TEST_F(AnimatorTest, AnEventNobodyKnowsIsAWarning) {
  events->knows = false;
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  EXPECT_EQ(events->Named("OnAttack").size(), 1u);  // still sent once
}

TEST_F(AnimatorTest, NamedHandlersTakeTheEventsTheyKnow) {
  struct ActorFrames : Component, NamedAnimationEvents {
    std::vector<std::string> heard;
    void OnCreated() override {
      On("OnActorDead", [this](const AnimationEvent&) { heard.push_back("dead"); });
      On("OnAttackAnimationEvent", [this](const AnimationEvent& e) { heard.push_back("attack " + std::to_string(e.intParameter)); });
    }
  };
  auto* frames = animator->Object().AddComponent<ActorFrames>();
  animator->SetTrigger("Attack");
  Frames(20, 0.02);
  animator->SetTrigger("Die");
  Frames(30, 0.02);
  EXPECT_THAT(frames->heard, ElementsAre("attack 7", "dead"));
  AnimationEvent other;
  other.function = "OnIdleTurn";
  EXPECT_FALSE(frames->OnAnimationEvent(other));  // not its name
}

TEST_F(AnimatorTest, ReactivationGoesBackToTheDefaultState) {
  animator->SetTrigger("Die");
  animator->SetFloat("Speed", 1);
  animator->Object().SetActive(false);
  Frames(30);
  EXPECT_THAT(events->seen, IsEmpty());
  animator->Object().SetActive(true);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
}

TEST_F(AnimatorTest, ClipTablesComeFromTheTemplateDescription) {
  source->AddTemplate("Avatar", std::string(R"({"name": "hero", "components": [{"type": "Animator", "fields": )") + kClips +
                                    "}]}");
  SceneObject* hero = SceneManager::Instantiate(SceneManager::LoadTemplate("Avatar"));
  ASSERT_NE(hero, nullptr);
  auto* copy = hero->GetComponent<Animator>();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsInState("Idle"));
  EXPECT_EQ(copy->LayerCount(), 2);
  EXPECT_FLOAT_EQ(copy->GetClipLength("die01"), 0.5f);

  // A malformed table is an error in the log: the animator plays nothing.
  source->AddTemplate("Broken", R"({"name": "bad", "components": [{"type": "Animator",
                                    "fields": {"clips": [{"state": "A", "length": -1}]}}]})");
  SceneObject* bad = SceneManager::Instantiate(SceneManager::LoadTemplate("Broken"));
  ASSERT_NE(bad, nullptr);
  ASSERT_NE(bad->GetComponent<Animator>(), nullptr);
  EXPECT_EQ(bad->GetComponent<Animator>()->ClipTable(), nullptr);
  bad->GetComponent<Animator>()->Play("A");
  Frames(2);
  EXPECT_TRUE(bad->GetComponent<Animator>()->GetCurrentState().state.empty());
}

struct BadTable {
  const char* name;
  const char* json;
};

class BadTables : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadTables, AreRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(AnimationClipTable::Parse(zarn::io::Json::parse(GetParam().json), error), nullptr);
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Animator, BadTables,
    ::testing::Values(BadTable{"NoLayers", R"({"layers": []})"},
                      BadTable{"ZeroLength", R"({"clips": [{"state": "A", "length": 0}]})"},
                      BadTable{"UnknownLayer", R"({"clips": [{"state": "A", "layer": "Top"}]})"},
                      BadTable{"LayerOutOfRange", R"({"clips": [{"state": "A", "layer": 3}]})"},
                      BadTable{"EventWithoutName", R"({"clips": [{"state": "A", "events": [{"time": 0.1, "function": ""}]}]})"},
                      BadTable{"NextNowhere", R"({"clips": [{"state": "A", "next": "B"}]})"},
                      BadTable{"MissingDefault", R"({"defaultState": "B", "clips": [{"state": "A"}]})"},
                      BadTable{"WeightsMismatch", R"({"layers": ["a", "b"], "layerWeights": [1]})"},
                      BadTable{"OddParameter", R"({"parameters": {"P": "text"}})"},
                      BadTable{"StateNotText", R"({"clips": [{"state": 3}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
