// Dispatch of a named event by the number of handlers. A post must allocate
// nothing (handler lists are replaced on change, never copied for a post);
// allocations are counted by replacing the global operator new in this program
// and reported per post.
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using zarn::bench::gAllocations;

namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

struct Listener {
  int sum = 0;
  void On(const std::any*, ZarnEventArgs* e) { sum += *e->Data().Get(ArgKeys::actorId); }
};

void BM_PostNamedEvent(benchmark::State& state) {
  auto& bus = NotificationCenter::GetInstance();
  std::vector<std::shared_ptr<Listener>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_shared<Listener>());
    bus.AddEventHandler(Events::CHECK_IS_IN_EFFECT_RANGE, EventHandler::Bind<&Listener::On>(listeners.back()));
  }
  ZarnEventArgs args;  // one argument object, refilled for each post as the frequent posters do
  args.Data().Add(ArgKeys::actorId, 1);
  const long long before = gAllocations.load();
  for (auto _ : state) bus.PostNotification(Events::CHECK_IS_IN_EFFECT_RANGE, nullptr, &args);
  state.counters["allocations_per_post"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  for (const auto& l : listeners) {
    bus.RemoveEventHandler(Events::CHECK_IS_IN_EFFECT_RANGE, EventHandler::Bind<&Listener::On>(l));
  }
}
BENCHMARK(BM_PostNamedEvent)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
