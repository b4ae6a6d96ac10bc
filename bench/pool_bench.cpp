// Taking a pooled copy and giving it back, the way the game's callers do it:
// by asset path with a callback, at a position, under the pool. Goal: under
// 200 ns a pair on an idle machine, and no allocation once warm (allocations
// are counted by replacing the global operator new in this program and
// reported per pair).
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/PoolManager.h"

#include "CountingAllocator.h"
#include "GoalReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using zarn::bench::gAllocations;

namespace {

using namespace zarn::engine;

constexpr double kGoalNs = 200;
double gAllocationsPerPair = 0;

void BM_TakeAndReturnPooledCopyByPath(benchmark::State& state) {
  Engine engine;
  auto* pool = SceneObject::Create("pool").AddComponent<ZarnGamePlay::PoolManager>();
  // The template as the asset loader names it: its lower-case key under "assets/".
  const auto original = TemplateAsset("assets/aboriginalresources/zarneffects/hit.prefab",
                                      Template::Parse(R"({"name": "hit", "children": [{"name": "glow"}]})", "hit"));
  pool->PreLoadingBattleTemplate(original, 5, nullptr);
  const Vector3 where{1, 0, 1};
  SceneObject* taken = nullptr;
  const auto take = [&] {
    pool->InstantiateTemplate([&taken](SceneObject* go) { taken = go; }, "ZarnEffects/hit.prefab", where,
                              Quaternion::Identity(), nullptr, true);
  };
  for (int i = 0; i < 10; ++i) {  // warm: every list and buffer at its size
    take();
    pool->Store(taken, 0);
  }
  const long long before = gAllocations.load();
  for (auto _ : state) {
    take();
    benchmark::DoNotOptimize(taken);
    pool->Store(taken, 0);
  }
  gAllocationsPerPair = static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["allocations_per_pair"] = benchmark::Counter(gAllocationsPerPair);
  state.counters["ns_per_pair"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TakeAndReturnPooledCopyByPath);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ns = reporter.Time("BM_TakeAndReturnPooledCopyByPath");
  std::printf("\npool take + return by path: %.0f ns a pair (goal at most %.0f ns on an idle machine: %s), "
              "%.2f allocations a pair (goal 0: %s)\n",
              ns, kGoalNs, zarn::bench::AtMost(ns, kGoalNs), gAllocationsPerPair,
              gAllocationsPerPair == 0 ? "met" : "missed");
  benchmark::Shutdown();
  return 0;
}
