// Target search: a sorted-rule query (nearest, count 1) over 40 and 200
// candidates, and the same with every candidate taken (no sort). The queries
// reuse the component's lists: once warm, none allocates (allocations are
// counted by replacing the global operator new).
#include "CountingAllocator.h"

#include "RecordTables.h"
#include "battle/actors/Actor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/LocatingActor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/skills/SkillItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ZarnGamePlay;

// Times how an actor at the origin picks targets from a field of enemies. Each benchmark's
// argument is the enemy count: Query builds a Battle from it, warms the search once, then times
// repeated searches. Camps stands in for the game's camp lookup and reads side relative to view,
// so an Enemy viewer asking for Enemy gets the players list. Battle installs it in the static
// actor services, which therefore have to be cleared before the scene goes.
struct Camps : ActorBattleServices {
  ActorList players, enemies;
  const ActorList& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const override {
    return (view == BattleSide::Player) == (side == BattleSide::Player) ? players : enemies;
  }
};

struct Battle {
  explicit Battle(int enemies) {
    // The single row's id matches the HeroCharacterItem(10) that Add gives each hero.
    records_test::LoadTables({{"hero_character", records_test::Json::array({records_test::Json{{"id", 10}}})}});
    camps = std::make_shared<Camps>();
    ActorServices services;
    services.Battle = camps;
    Actor::SetServices(std::move(services));
    searcher = Add(BattleSide::Player, 0, 0);
    // Since 53 is prime, x steps through 1 to 53 out of order (1, 38, 22, ...), so list order is
    // not distance order. No two of the 200 enemies share a position, as the x and z pattern
    // repeats only after 371.
    for (int i = 0; i < enemies; ++i) Add(BattleSide::Enemy, 1.0f + static_cast<float>((i * 37) % 53), static_cast<float>(i % 7));
  }
  // Runs before the members are destroyed, so the static services drop their share of camps, with
  // its raw actor pointers, while the engine still exists.
  ~Battle() { Actor::SetServices(ActorServices{}); }

  Actor* Add(BattleSide side, float x, float z) {
    auto& object = zarn::engine::SceneObject::Create("a");
    object.GetTransform().SetPosition(zarn::engine::Vector3(x, 0, z));
    auto* actor = object.AddComponent<Actor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
    auto hero = InstanceDataObject::Create<Hero>(1);
    hero->CharacterItem = HeroCharacterItem(10);
    actor->SetHero(hero);
    actor->Side = side;
    actor->Type = ActorType::Actor;
    actor->SetBuffState(std::make_shared<BuffStateCounters>());
    (side == BattleSide::Player ? camps->players : camps->enemies).push_back(actor);
    return actor;
  }

  // Declared first so that it exists before the constructor creates objects and is destroyed last.
  zarn::engine::Engine engine;
  std::shared_ptr<Camps> camps;
  Actor* searcher = nullptr;
};

void Query(benchmark::State& state, int count) {
  Battle battle(static_cast<int>(state.range(0)));
  FindAttackTargetsAI& ai = *battle.searcher->GetFindAttackTargetsAI();
  SkillItemData skill;
  skill.TargetTypes = {{static_cast<int>(FindAttackTargetTypes::Nearest_Distance)}};
  skill.TargetSide = static_cast<int>(BattleSide::Enemy);
  skill.AttackRange = -1;
  benchmark::DoNotOptimize(ai.FindAttackTargets(skill, count));  // warm the lists
  // Read after the warm-up query, so setup and first list growth stay out of the count.
  const long long before = zarn::bench::gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(ai.FindAttackTargets(skill, count).data());
  state.counters["allocations_per_query"] =
      benchmark::Counter(static_cast<double>(zarn::bench::gAllocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_NearestCountOne(benchmark::State& state) { Query(state, 1); }
void BM_NearestTakeAll(benchmark::State& state) { Query(state, FindAttackTargetsAI::MAX_COUNT * 3); }

BENCHMARK(BM_NearestCountOne)->Arg(40)->Arg(200);
BENCHMARK(BM_NearestTakeAll)->Arg(40)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
