// Cost of the battle's engine work per fixed step and per frame:
// - the contact pass over 40 unit capsules and 500 projectile spheres that
//   move between passes, beside the same shapes tested pair by pair (what the
//   broad phase saves) and the whole fixed step (the 540 step callbacks with
//   their moves, then the pass);
// - 40 avatar animators advancing one frame, with their events.
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/AnimatorSystem.h"
#include "platform/engine/detail/Geometry.h"
#include "platform/engine/detail/World.h"

#include "GoalReport.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace zarn::engine;

namespace {

constexpr int kUnits = 40;
constexpr int kProjectiles = 500;
constexpr float kField = 40.0f;  // the battle field is kField x kField

// A projectile flying straight, wrapping round the field.
class Flyer : public Component, public ContactReceiver {
public:
  Vector3 velocity;
  int contacts = 0;
  void OnContactEntered(ContactVolume&) override { ++contacts; }
  void OnContactStaying(ContactVolume&) override { ++contacts; }
  void Fly() {
    Vector3 p = GetTransform().Position() + velocity * Time::FixedDeltaTime();
    if (p.x < 0) p.x += kField;
    if (p.x > kField) p.x -= kField;
    if (p.z < 0) p.z += kField;
    if (p.z > kField) p.z -= kField;
    GetTransform().SetPosition(p);
  }

protected:
  void OnPhysicsStep() override { Fly(); }
};

// A unit walking in a small circle with the usual push down.
class Walker : public Component {
public:
  CharacterController* controller = nullptr;
  float phase = 0;

protected:
  void OnPhysicsStep() override {
    phase += 0.05f;
    controller->Move(Vector3{std::cos(phase), -5.0f, std::sin(phase)} * Time::FixedDeltaTime());
  }
};

struct Battle {
  Engine engine;
  Battle() {
    RandomStream random(1);
    for (int i = 0; i < kUnits; ++i) {
      SceneObject& unit = SceneObject::Create("unit" + std::to_string(i));
      unit.GetTransform().SetPosition({5.0f + (i % 8) * 4.0f, 0, 8.0f + (i / 8) * 6.0f});
      auto* capsule = unit.AddComponent<CapsuleVolume>();
      capsule->SetCenter({0, 1, 0});
      auto* controller = unit.AddComponent<CharacterController>();
      controller->SetCenter({0, 1, 0});
      unit.AddComponent<Walker>()->controller = controller;
    }
    for (int i = 0; i < kProjectiles; ++i) {
      SceneObject& shot = SceneObject::Create("shot" + std::to_string(i));
      shot.GetTransform().SetPosition({random.Range(0.0f, kField), 1.0f, random.Range(0.0f, kField)});
      shot.AddComponent<SphereVolume>()->radius = 0.3f;
      float angle = random.Range(0.0f, 6.2831853f);
      shot.AddComponent<Flyer>()->velocity = Vector3{std::cos(angle), 0, std::sin(angle)} * 8.0f;
    }
    engine.Frame(0.02);  // first frames and the first step
  }
};

// The pass alone, timed by hand: between passes (not timed) every projectile
// flies one step, so the pass sees moving volumes as in a battle.
void ContactPass(benchmark::State& state) {
  Battle battle;
  PhysicsWorld& world = PhysicsWorld::Current();
  std::vector<Flyer*> flyers;
  for (SceneObject* root : detail::World::Get().Roots())
    if (auto* flyer = root->GetComponent<Flyer>()) flyers.push_back(flyer);
  for (auto _ : state) {
    for (Flyer* flyer : flyers) flyer->Fly();
    const auto start = std::chrono::steady_clock::now();
    world.Step();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["contacts"] = static_cast<double>(world.ContactCount());
}
BENCHMARK(ContactPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same shapes, every pair tested exactly: what a pass without a broad phase costs.
void ContactPassPairByPair(benchmark::State& state) {
  Battle battle;
  std::vector<detail::WorldShape> shapes;
  for (SceneObject* root : detail::World::Get().Roots()) {
    if (auto* v = root->GetComponent<ContactVolume>()) v->ComputeWorldShape(shapes.emplace_back());
  }
  for (auto _ : state) {
    int touching = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      for (std::size_t j = i + 1; j < shapes.size(); ++j) touching += detail::Overlaps(shapes[i], shapes[j]);
    }
    benchmark::DoNotOptimize(touching);
  }
}
BENCHMARK(ContactPassPairByPair)->Unit(benchmark::kMicrosecond);

// One whole fixed step: 540 step callbacks (40 controller moves, 500 flights)
// and the contact pass.
void FixedStep(benchmark::State& state) {
  Battle battle;
  for (auto _ : state) battle.engine.Frame(Time::kFixedDeltaTime);
}
BENCHMARK(FixedStep)->Unit(benchmark::kMicrosecond);

constexpr const char* kAvatarClips = R"({
  "layers": ["Base Layer", "HitRunLayer"],
  "defaultState": "Idle",
  "parameters": {"Speed": 0.0, "AttackSpeed": 1.0},
  "clips": [
    {"state": "Idle", "length": 1.2, "loop": true, "events": [{"time": 0.6, "function": "OnStep"}]},
    {"state": "Attack", "trigger": "Attack", "length": 0.8, "speedParameter": "AttackSpeed", "next": "Idle",
     "events": [{"time": 0.3, "function": "OnAttackAnimationEvent"}, {"time": 0.5, "function": "OnMultiAttackAnimationEvent"}]},
    {"state": "Run", "layer": 1, "length": 0.4, "loop": true, "events": [{"time": 0.2, "function": "OnActorHitRunStart"}]}
  ]})";

class FrameEvents : public Component, public AnimationEventReceiver {
public:
  int events = 0;
  bool OnAnimationEvent(const AnimationEvent&) override {
    ++events;
    return true;
  }
};

void AnimatorsPerFrame(benchmark::State& state) {
  Engine engine;
  std::string error;
  auto table = AnimationClipTable::Parse(zarn::io::Json::parse(kAvatarClips), error);
  std::vector<Animator*> animators;
  for (int i = 0; i < kUnits; ++i) {
    SceneObject& avatar = SceneObject::Create("avatar" + std::to_string(i));
    auto* animator = avatar.AddComponent<Animator>();
    animator->SetClipTable(table);
    animator->SetFloat("AttackSpeed", 1.0f + 0.02f * static_cast<float>(i));
    if (i % 2) {
      animator->Play("Run");
      animator->SetLayerWeight(1, 1);
    }
    avatar.AddComponent<FrameEvents>();
    animators.push_back(animator);
  }
  detail::AnimatorSystem& system = *detail::World::Get().animators;
  int frame = 1;
  for (auto _ : state) {
    // Every fifth frame one unit attacks, as units do in turn.
    if (frame % 5 == 0) animators[static_cast<std::size_t>(frame / 5 % kUnits)]->SetTrigger("Attack");
    system.Advance(0.02, ++frame);
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(AnimatorsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double pass = reporter.Time("ContactPass/manual_time"), pairs = reporter.Time("ContactPassPairByPair"),
               step = reporter.Time("FixedStep");
  std::printf("\ncontact pass over moving volumes: %.1f us; the whole fixed step (moves, callbacks, pass): %.1f us, "
              "the pass %.0f %% of it; pair by pair %.1f us, %.1fx the pass\n",
              pass, step, 100.0 * pass / step, pairs, pairs / pass);
  benchmark::Shutdown();
  return 0;
}
