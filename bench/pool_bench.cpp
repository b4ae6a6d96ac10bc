// Taking a pooled copy and giving it back. Goal: under 200 ns a pair, and no
// allocation once warm (allocations are counted by replacing the global
// operator new in this program and reported per pair).
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/PoolManager.h"

#include "CountingAllocator.h"

#include <benchmark/benchmark.h>


using zarn::bench::gAllocations;

namespace {

using namespace zarn::engine;

void BM_TakeAndReturnPooledCopy(benchmark::State& state) {
  Engine engine;
  auto* pool = SceneObject::Create("pool").AddComponent<ZarnGamePlay::PoolManager>();
  const auto original = TemplateAsset("assets/aboriginalresources/zarneffects/hit.prefab",
                                      Template::Parse(R"({"name": "hit", "children": [{"name": "glow"}]})", "hit"));
  pool->PreLoadingBattleTemplate(original, 1, nullptr);
  const Vector3 where{1, 0, 1};
  for (int i = 0; i < 10; ++i) pool->Store(pool->InstantiateTemplate(original, where, Quaternion::Identity(), nullptr, true), 0);
  const long long before = gAllocations.load();
  for (auto _ : state) {
    SceneObject* copy = pool->InstantiateTemplate(original, where, Quaternion::Identity(), nullptr, true);
    pool->Store(copy, 0);
  }
  state.counters["allocations_per_pair"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TakeAndReturnPooledCopy);

}  // namespace

BENCHMARK_MAIN();
