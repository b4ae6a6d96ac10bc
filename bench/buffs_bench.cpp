// The buff engine's per-frame and per-event cost: 1,000 running buffs whose
// starts are spread over a second, as in a battle, so that about one in sixty
// applies in any frame (goals: a mean frame under 50 us and the worst frame
// under 200 us), and one damage post on one actor among 40 (or 400) actors of
// 10 buffs each, whose cost must not grow with the buffs of the other actors.
#include "RecordTables.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "platform/engine/Engine.h"
#include "records/buffs/BuffItem.h"
#include "shell/SceneBehaviourSimulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace ZarnGamePlay;
using records_test::Json;

struct BenchServices : BuffBattleServices {
  int CurrentBattleType() const override { return 1; }
  float FrameDeltaTime() const override { return 1.0f / 60; }
  void Present(const BuffPresentationCall&) override {}
};

struct BenchSkill : BuffSkill {
  int Level() const override { return 1; }
  int ItemID() const override { return 1; }
  bool CanChooseTarget() const override { return true; }
};

struct BenchActor : BuffCarrier {
  explicit BenchActor(int id) : actorId(id), manager(std::make_shared<BuffManager>(this)) {}
  int ActorId() const override { return actorId; }
  std::shared_ptr<Hero> GetHero() const override { return nullptr; }
  BuffManager* GetBuffManager() override { return manager.get(); }
  bool IsActive() const override { return true; }
  bool IsDead() const override { return false; }
  bool IsInCheckPointBattle() const override { return true; }
  bool CompareTag(std::string_view) const override { return false; }
  int ActorTypeCode() const override { return 1; }
  bool IsSameSide(const BuffCarrier&) const override { return false; }
  void ShowImmuneBuffFloating(int) override {}
  void ShowBuffEffectFloating(const std::string&) override {}
  int actorId;
  std::shared_ptr<BuffManager> manager;
};

// Actors with ten long buffs each (one application a second, rows of a
// damage code and a state).
class Battle {
public:
  // stagger: frames pass between applications, so the buffs start spread
  // over about a second instead of all in one frame.
  explicit Battle(int actors, bool stagger = false) {
    BuffManager::SetBattleServices(std::make_shared<BenchServices>());
    Json rows = Json::array();
    for (int id = 1; id <= 10; ++id) {
      rows.push_back(Json{{"id", id}, {"effects", records_test::FloatRows({{101}, {301}})}, {"effectTimer", 1},
                          {"buffDuration", 1e6}, {"effectCount", 1000000}, {"chance", records_test::Floats({1, 0, 0, 0})}});
    }
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    records_test::LoadTables({{"buff_base", rows}, {"buff_base_skin", Json::array()}});
    auto skill = std::make_shared<BenchSkill>();
    for (int a = 0; a < actors; ++a) _actors.push_back(std::make_unique<BenchActor>(a + 1));
    const int perFrame = std::max(1, actors * 10 / 60);
    int applied = 0;
    for (auto& actor : _actors) {
      for (int id = 1; id <= 10; ++id) {
        actor->manager->HandleBuffEffect(SkillEffectTypes::None, StaticConfigManager::GetInstance().GetBuffItemByItemID(id),
                                         _actors.front().get(), skill, 1, {}, 0);
        if (stagger && ++applied % perFrame == 0) ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
      }
    }
  }
  ~Battle() {
    for (auto& actor : _actors) actor->manager->ClearAllBuffs();
    _actors.clear();
    BuffManager::SetBattleServices(nullptr);
  }
  BenchActor& First() { return *_actors.front(); }

private:
  std::vector<std::unique_ptr<BenchActor>> _actors;
};

double gMeanUs = 0, gWorstUs = 0;

// One frame of the buff engine a timed iteration; the mean and the worst
// frame over every whole second run are reported.
void BM_ThousandStaggeredBuffsPerFrame(benchmark::State& state) {
  zarn::engine::Engine engine;
  Battle battle(100, true);
  using Clock = std::chrono::steady_clock;
  double worst = 0, total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    total += seconds;
  }
  gMeanUs = total / static_cast<double>(state.iterations()) * 1e6;
  gWorstUs = worst * 1e6;
  state.counters["worst_frame_us"] = gWorstUs;
  state.counters["buffs"] = 1000;
}
// 3,000 frames (50 s of battle at 60 frames a second): every buff applies about fifty times.
BENCHMARK(BM_ThousandStaggeredBuffsPerFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_DamagePostOnOneActor(benchmark::State& state) {
  zarn::engine::Engine engine;
  Battle battle(static_cast<int>(state.range(0)));
  BuffManager& manager = *battle.First().manager;
  for (auto _ : state) manager.InterruptBuffsByType(InterruptBuffType::Interrupt_By_Single_Damage, nullptr, -1, 0);
  state.counters["actors"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DamagePostOnOneActor)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n1,000 staggered buffs a frame: mean %.1f us (goal under 50 us: %s), worst %.1f us (goal under 200 us: %s)\n",
              gMeanUs, gMeanUs < 50 ? "met" : "missed", gWorstUs, gWorstUs < 200 ? "met" : "missed");
  benchmark::Shutdown();
  return 0;
}
