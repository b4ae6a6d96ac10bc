// The buff engine's per-frame and per-event cost: 1,000 running buffs ticking
// in one frame (goal: under 50 us), and one damage post on one actor among
// 40 (or 400) actors of 10 buffs each, whose cost must not grow with the
// buffs of the other actors.
#include "RecordTables.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "platform/engine/Engine.h"
#include "records/buffs/BuffItem.h"
#include "shell/SceneBehaviourSimulator.h"

#include <benchmark/benchmark.h>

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
  explicit Battle(int actors) {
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
    for (auto& actor : _actors) {
      for (int id = 1; id <= 10; ++id) {
        actor->manager->HandleBuffEffect(SkillEffectTypes::None, StaticConfigManager::GetInstance().GetBuffItemByItemID(id),
                                         _actors.front().get(), skill, 1, {}, 0);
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

void BM_ThousandBuffsTickOneFrame(benchmark::State& state) {
  zarn::engine::Engine engine;
  Battle battle(100);
  for (auto _ : state) ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
  state.counters["buffs"] = 1000;
}
BENCHMARK(BM_ThousandBuffsTickOneFrame)->Unit(benchmark::kMicrosecond);

void BM_DamagePostOnOneActor(benchmark::State& state) {
  zarn::engine::Engine engine;
  Battle battle(static_cast<int>(state.range(0)));
  BuffManager& manager = *battle.First().manager;
  for (auto _ : state) manager.InterruptBuffsByType(InterruptBuffType::Interrupt_By_Single_Damage, nullptr, -1, 0);
  state.counters["actors"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DamagePostOnOneActor)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
