// The battle core's speed: whole fixture battles (the melee fixture, and the
// ranged one with its arrows, lined up N against N, their recorders on) from
// the first frame of the fight to its end
// at 60 frames and 50 physics steps per simulated second, and the paths that
// grow with the number of units: a death's fan-out and a physics step's
// movement and separation. The heap allocations of warm frames (after the first
// simulated second, before the frame the battle ends in) are counted.
#include "CountingAllocator.h"
#include "GoalReport.h"
#include "FixtureBattle.h"

#include "battle/actors/ClientActor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/ActorSeparation.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using flow_test::FixtureBattle;
using flow_test::FixtureSetup;
using flow_test::LineUp;
using flow_test::MeleeFixture;
using flow_test::RangedFixture;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWatchdogFrames = 600 * 60;  // ten simulated minutes
constexpr int kWarmFrames = 60;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Whole battles of the fixture's `perSide` against `perSide`: their wall time (manual
// time), simulated seconds per wall second, wall microseconds per simulated
// second, and the heap allocations of the frames after the first simulated second.
void RunBattles(benchmark::State& state, FixtureSetup (*fixture)()) {
  const int perSide = static_cast<int>(state.range(0));
  double simulated = 0;
  double wall = 0;
  long long warmAllocations = 0;
  long long warmFrames = 0;
  long long allocatingFrames = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    FixtureBattle battle(seed++, LineUp(fixture(), perSide), kFrame);
    const Clock::time_point start = Clock::now();
    while (!battle.Over() && battle.Frames() < kWatchdogFrames) {
      const long long before = zarn::bench::gAllocations.load(std::memory_order_relaxed);
      battle.Frame();
      // The frame the battle ends in does the end's one-off work (the result,
      // the end request), so it is not a warm frame.
      if (battle.Frames() > kWarmFrames && !battle.Over()) {
        const long long made = zarn::bench::gAllocations.load(std::memory_order_relaxed) - before;
        warmAllocations += made;
        allocatingFrames += made > 0;
        ++warmFrames;
      }
    }
    const double seconds = Seconds(Clock::now() - start);
    state.SetIterationTime(seconds);
    if (!battle.Over()) state.SkipWithError("the battle did not end");
    wall += seconds;
    simulated += battle.SimulatedSeconds();
  }
  state.counters["x_realtime"] = simulated / wall;
  state.counters["us_per_sim_s"] = wall / simulated * 1e6;
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["allocs_per_warm_frame"] = warmFrames ? static_cast<double>(warmAllocations) / static_cast<double>(warmFrames) : 0;
  state.counters["allocating_frames_pct"] = warmFrames ? 100.0 * static_cast<double>(allocatingFrames) / static_cast<double>(warmFrames) : 0;
}
void BM_Battle(benchmark::State& state) { RunBattles(state, MeleeFixture); }
BENCHMARK(BM_Battle)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with the ranged fixture: knights and archers, whose homing arrows
// are warheads, against goblins.
void BM_RangedBattle(benchmark::State& state) { RunBattles(state, RangedFixture); }
BENCHMARK(BM_RangedBattle)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 20-against-20 battle, warm and in its fight, for the per-path figures;
// made again when too few of its units are left standing.
struct WarmBattle {
  std::unique_ptr<FixtureBattle> battle;
  std::uint64_t seed = 1;

  FixtureBattle& Get(benchmark::State& state, int minAlive) {
    if (!battle || Alive() < minAlive || battle->Over()) {
      state.PauseTiming();
      battle.reset();
      battle = std::make_unique<FixtureBattle>(seed++, LineUp(MeleeFixture(), 20), kFrame);
      for (int i = 0; i < kWarmFrames; ++i) battle->Frame();
      state.ResumeTiming();
    }
    return *battle;
  }
  [[nodiscard]] int Alive() const {
    return static_cast<int>(std::count_if(battle->Actors().begin(), battle->Actors().end(),
                                          [](const ZarnGamePlay::ClientActor* a) { return !a->IsDead(); }));
  }
};

// One unit's death among 40: hit points to zero and the death check, with
// everything its fan-out reaches (the bus's handlers, the camps, the HUD).
void BM_Death40(benchmark::State& state) {
  WarmBattle warm;
  for (auto _ : state) {
    FixtureBattle& battle = warm.Get(state, 30);
    ZarnGamePlay::ClientActor* victim = nullptr;
    for (ZarnGamePlay::ClientActor* actor : battle.Actors())
      if (!actor->IsDead()) victim = actor;
    victim->GetHero()->SetHP(0);
    victim->CheckActorDeadState(nullptr);
  }
}
BENCHMARK(BM_Death40)->Unit(benchmark::kMicrosecond);

// Runs a component's physics step, as the engine's world does.
template <class C>
struct PhysicsStepOf : C {
  static void Run(C& component) { (component.*(&PhysicsStepOf::OnPhysicsStep))(); }
};

// The movement and separation of 40 units in one physics step, in the middle
// of their fight; a frame of the battle runs between steps (not timed) so
// that the units keep moving, turning and closing on their targets.
void BM_MoveAndSeparate40(benchmark::State& state) {
  WarmBattle warm;
  std::vector<AILocomotion::ActorMovement*> movements;
  std::vector<AILocomotion::ActorSeparation*> separations;
  const FixtureBattle* collected = nullptr;
  for (auto _ : state) {
    FixtureBattle& battle = warm.Get(state, 20);
    state.PauseTiming();
    battle.Frame();
    if (collected != &battle) {
      collected = &battle;
      movements.clear();
      separations.clear();
      for (ZarnGamePlay::ClientActor* actor : battle.Actors()) {
        movements.push_back(actor->Object().GetComponent<AILocomotion::ActorMovement>());
        separations.push_back(actor->Object().GetComponent<AILocomotion::ActorSeparation>());
      }
    }
    state.ResumeTiming();
    for (std::size_t i = 0; i < movements.size(); ++i) {
      PhysicsStepOf<AILocomotion::ActorSeparation>::Run(*separations[i]);
      PhysicsStepOf<AILocomotion::ActorMovement>::Run(*movements[i]);
    }
  }
}
BENCHMARK(BM_MoveAndSeparate40)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The fixture avatars carry no death animation event: every death warns of
  // its fallback. Keep the console for errors, as a batch run would.
  zarn::engine::Log::SetLevel(zarn::engine::LogLevel::Error);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  using zarn::bench::AtMost;
  std::printf("\nGoals (medians where repeated):\n");
  const struct {
    int perSide;
    double goal;
  } realTime[] = {{5, 2000}, {20, 200}, {100, 10}};
  for (const auto& [perSide, goal] : realTime) {
    const double ratio = reporter.Counter("BM_Battle/" + std::to_string(perSide) + "/manual_time", "x_realtime");
    std::printf("  %3d v %-3d battle: %8.0fx real time, goal at least %5.0fx: %s\n", perSide, perSide, ratio, goal,
                ratio >= goal ? "met" : "missed");
  }
  // The ranged battle, with warheads in the mix, against the client battle's goals.
  const struct {
    int perSide;
    double goal;
  } rangedRealTime[] = {{5, 2000}, {20, 300}, {100, 20}};
  for (const auto& [perSide, goal] : rangedRealTime) {
    const double ratio = reporter.Counter("BM_RangedBattle/" + std::to_string(perSide) + "/manual_time", "x_realtime");
    const double allocations =
        reporter.Counter("BM_RangedBattle/" + std::to_string(perSide) + "/manual_time", "allocs_per_warm_frame");
    std::printf("  %3d v %-3d ranged battle: %8.0fx real time, goal at least %5.0fx: %s; %.3f allocations per warm frame, goal 0: %s\n",
                perSide, perSide, ratio, goal, ratio >= goal ? "met" : "missed", allocations, AtMost(allocations, 0));
  }
  const int sides[] = {5, 10, 20, 40};
  for (int i = 1; i < 4; ++i) {
    const double before = reporter.Counter("BM_RangedBattle/" + std::to_string(sides[i - 1]) + "/manual_time", "us_per_sim_s");
    const double after = reporter.Counter("BM_RangedBattle/" + std::to_string(sides[i]) + "/manual_time", "us_per_sim_s");
    std::printf("  %2d -> %2d units, ranged: %7.1f -> %7.1f us per simulated second, %4.2fx, goal at most 3x: %s\n",
                2 * sides[i - 1], 2 * sides[i], before, after, after / before, AtMost(after / before, 3));
  }
  for (int i = 1; i < 4; ++i) {
    const double before = reporter.Counter("BM_Battle/" + std::to_string(sides[i - 1]) + "/manual_time", "us_per_sim_s");
    const double after = reporter.Counter("BM_Battle/" + std::to_string(sides[i]) + "/manual_time", "us_per_sim_s");
    std::printf("  %2d -> %2d units: %7.1f -> %7.1f us per simulated second, %4.2fx, goal at most 4.5x: %s\n", 2 * sides[i - 1],
                2 * sides[i], before, after, after / before, AtMost(after / before, 4.5));
  }
  const double death = reporter.Time("BM_Death40");
  std::printf("  a death among 40 actors: %7.1f us, goal at most 200 us: %s\n", death, AtMost(death, 200));
  const double step = reporter.Time("BM_MoveAndSeparate40");
  std::printf("  movement and separation of 40 actors: %5.1f us per physics step, goal at most 30 us: %s\n", step, AtMost(step, 30));
  for (int perSide : {5, 20, 100}) {
    const double allocations = reporter.Counter("BM_Battle/" + std::to_string(perSide) + "/manual_time", "allocs_per_warm_frame");
    std::printf("  %3d v %-3d heap allocations per warm frame: %.3f, goal 0: %s\n", perSide, perSide, allocations,
                AtMost(allocations, 0));
  }
  return 0;
}
