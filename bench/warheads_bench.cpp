// Projectiles per physics step: 500 live contact warheads homing on 40 units
// (goal: under 100 us a step). Each warhead carries its contact sphere, its
// launcher, a linear flight and the contact kind, as the ranged templates do;
// each unit carries its capsule. One timed iteration is one engine frame of
// one fixed step: the 500 flights, the contact pass over the 540 volumes with
// the warheads' contact handling, and their frame checks. As launched, the
// warheads' volumes skip one another (their contact layer) and meet only the
// units' capsules. A warhead that hits is relaunched between iterations
// (untimed) from the edge of the field, so 500 stay in the air. At the end
// the mean step time is printed beside its goal.
//
// For stable figures: a Release build, pinned to one core, with repetitions:
//   taskset -c 2 build/bench/warheads_bench --benchmark_repetitions=5
#include "RecordTables.h"
#include "battle/actors/Actor.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/AttackEvent.h"
#include "battle/actors/warheads/BallisticCurves.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHeadBaseOnCollider.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using records_test::Json;

constexpr int kUnits = 40;
constexpr int kWarheads = 500;
constexpr float kField = 40;
constexpr double kGoalMicroseconds = 100;
double gMeanMicroseconds = 0;
std::size_t gContacts = 0;

// Warhead copies made at once and parked inactive when returned, as the pool does.
struct Templates : ActorAvatarSource {
  std::vector<SceneObject*> idleWarheads, idleVisuals;
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent, bool,
                   Ready ready) override {
    std::vector<SceneObject*>& idle = url == "arrow" ? idleWarheads : idleVisuals;
    SceneObject* copy = nullptr;
    if (!idle.empty()) {
      copy = idle.back();
      idle.pop_back();
    } else {
      copy = &SceneObject::Create(url);
      copy->SetActive(false);
      if (url == "arrow") Build(*copy);
    }
    copy->SetParent(parent, false);
    copy->GetTransform().SetPosition(pos);
    copy->GetTransform().SetRotation(rot);
    copy->SetActive(true);
    ready(copy);
  }
  void Store(SceneObject* object, float) override {
    if (!object->ActiveSelf()) return;
    object->SetActive(false);
    object->SetParent(nullptr, false);
    (object->Name() == "arrow" ? idleWarheads : idleVisuals).push_back(object);
  }
  static void Build(SceneObject& o) {
    o.AddComponent<zarn::engine::SphereVolume>()->radius = 0.3f;
    o.AddComponent<OvixAI::Linear>();
    o.AddComponent<GuidanceSystem>();
    o.AddComponent<WarHeadBaseOnCollider>();
    auto* e = SceneObject::Create("event", &o).AddComponent<AttackEvent>();
    e->Type = AttackEventTypes::PlayParticleFX;
    e->ParticleFXTemplate = "arrow fx";
    e->BallisticType = BallisticCurveType::Linear;
    e->FlyingSpeed = 8;
    o.AddComponent<AttackBehaviour>()->DamageJudgeType = DamageJudgeTypes::BaseOnCollider;
  }
};

class Battle {
public:
  Battle() {
    StaticConfigManager::GetInstance().InitConfigData();
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}}})}});
    templates = std::make_shared<Templates>();
    ActorServices services;
    services.Avatars = templates;
    Actor::SetServices(std::move(services));
    for (int i = 0; i < kUnits; ++i) units.push_back(Unit(5.0f + static_cast<float>(i % 8) * 4.0f, 8.0f + static_cast<float>(i / 8) * 6.0f));
    attacker = Unit(-5, -5);
    for (int i = 0; i < kWarheads; ++i) Fire();
    Frame();  // first frames and the first step
  }
  ~Battle() { Actor::SetServices(ActorServices{}); }

  // A warhead from a random point of the field's edge at a random unit.
  void Fire() {
    WarheadLaunch launch;
    launch.Template = "arrow";
    const float along = random.Range(0.0f, kField);
    launch.Position = random.Range(0, 2) == 0 ? Vector3(along, 1, 0) : Vector3(0, 1, along);
    launch.Attacker = &attacker->Object();
    launch.AttackTarget = units[static_cast<std::size_t>(random.Range(0, kUnits))];
    Actor::Services().Warheads->Launch(launch);
  }
  // Refills the air with new warheads for those that hit.
  void Refill() {
    while (templates->idleWarheads.size() > idleAtStart) Fire();
  }
  void Frame() { engine.Frame(zarn::engine::Time::kFixedDeltaTime); }

  zarn::engine::Engine engine;
  std::shared_ptr<Templates> templates;
  std::size_t idleAtStart = 0;

private:
  Actor* Unit(float x, float z) {
    SceneObject& object = SceneObject::Create("unit");
    object.GetTransform().SetPosition(Vector3(x, 0, z));
    object.AddComponent<zarn::engine::CapsuleVolume>()->SetCenter({0, 1, 0});
    auto* actor = object.AddComponent<Actor>();
    auto hero = InstanceDataObject::Create<Hero>(++nextId);
    hero->CharacterItem = HeroCharacterItem(10);
    actor->SetHero(hero);
    actor->ActorId = nextId;
    actor->Type = ActorType::Actor;
    return actor;
  }
  std::vector<Actor*> units;
  Actor* attacker = nullptr;
  zarn::engine::RandomStream random{7};
  int nextId = 0;
};

void BM_FiveHundredWarheadsOnePhysicsStep(benchmark::State& state) {
  Battle battle;
  double spent = 0;
  for (auto _ : state) {
    battle.Refill();
    const auto start = std::chrono::steady_clock::now();
    battle.Frame();
    const std::chrono::duration<double, std::micro> step = std::chrono::steady_clock::now() - start;
    spent += step.count();
    state.SetIterationTime(step.count() / 1e6);
  }
  if (state.iterations() > 0) gMeanMicroseconds = spent / static_cast<double>(state.iterations());
  gContacts = zarn::engine::PhysicsWorld::Current().ContactCount();
  state.counters["live_warheads"] = static_cast<double>(kWarheads);
  state.counters["contacts"] = static_cast<double>(gContacts);
}
BENCHMARK(BM_FiveHundredWarheadsOnePhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fmt::print("{} warheads against {} units: {:.1f} us a physics step (goal: under {:.0f} us, {:.2f} of the goal)\n", kWarheads, kUnits,
             gMeanMicroseconds, kGoalMicroseconds, gMeanMicroseconds / kGoalMicroseconds);
  return 0;
}
