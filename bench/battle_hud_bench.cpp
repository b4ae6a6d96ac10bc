// The battle panel's per-frame work in a running boss battle, the way the
// game pays it: one engine frame with the panel shown and its boss
// information revealed, the boss's HP and shield moving every frame (so the
// HP text is written each frame), the clock running (the time text changing
// once a second and the last ten seconds pulsing), the strategy cool-down
// and the escort progress advancing. The same frame without the panel is
// measured beside it; the difference is the panel's share. Goal: the panel's
// frame under 50 us.
//
//   build/bench/battle_hud_bench --benchmark_repetitions=5
#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/BattleMainUI.h"
#include "net/data/InstanceDataObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

#include "GoalReport.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <fstream>
#include <sstream>

namespace {

using namespace zarn::engine;
using namespace ZarnGamePlay;

constexpr double kGoalUs = 50;
constexpr double kDt = 1.0 / 60.0;

// Escorted heroes walking their path; everything else on the defaults.
struct BenchHudServices : ZarnGameUI::BattleHudServices {
  float walked = 0;
  int StratagemHeroesCount() const override { return 1; }
  EscortDistances Escort() const override { return {walked, 500, walked / 2}; }
  std::string Text(std::string_view key, const std::vector<std::string>&) const override { return std::string(key); }
  float GlobalSetting(const std::string&) const override { return 0; }
  void PlayOneShotAudio(int) override {}
};

Template PanelTemplate() {
  std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/content/resources/ZarnTemplates/UI/BattleUI/BattleMainUI.prefab");
  std::stringstream text;
  text << in.rdbuf();
  return Template::Parse(text.str(), "BattleMainUI");
}

// A boss battle on a fresh engine; with the panel when `withPanel`.
void RunBattleFrames(benchmark::State& state, bool withPanel) {
  Engine engine;
  auto services = std::make_shared<BenchHudServices>();
  ZarnGameUI::BattleHudServices::Install(services);
  SceneObject& daemon = SceneObject::Create("daemon");
  auto* manager = daemon.AddComponent<BattleManager>();
  BattleManager::Instance = manager;
  auto* client = daemon.AddComponent<ClientBattleManager>();
  ClientBattleManager::Instance = client;
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  SceneObject& bossObject = SceneObject::Create("boss");
  bossObject.SetTag("Boss");
  auto* boss = bossObject.AddComponent<Actor>();
  auto hero = InstanceDataObject::Create<Hero>(1);
  (*hero->BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = 100000;
  hero->SetHP(100000);
  boss->SetHero(hero);
  boss->ActorId = 1;
  manager->SetCurrentBossActor(boss);
  manager->BattleTotalDuration = 180;

  if (withPanel) {
    auto* panel = SceneManager::Instantiate(PanelTemplate(), nullptr)->GetComponent<ZarnGameUI::BattleMainUI>();
    panel->OnShowCompleted();
    panel->RefreshContainerState();
    panel->RefreshBattleMainUI(BattleTypes::PVE, BattleStates::CheckPointBattle, true);
    panel->ConfigEnergyBallContainer(4);
    for (int key = 1; key <= 6; ++key) panel->ShowBuffIcon(key, "Icons/buff", 30, 2, key, 0);
  }
  for (int i = 0; i < 120; ++i) engine.Frame(kDt);  // warm

  float hp = 100000;
  for (auto _ : state) {
    hp = hp > 1000 ? hp - 37.5f : 100000;
    hero->SetHP(hp);
    hero->ShieldData.ShieldValue = hp / 10;
    services->walked = services->walked < 500 ? services->walked + 0.1f : 0;
    manager->BattleUsedTime = manager->BattleUsedTime < 179 ? manager->BattleUsedTime + static_cast<float>(kDt) : 0;
    engine.Frame(kDt);
  }
  ZarnGameUI::BattleHudServices::Install(nullptr);
  BattleManager::Instance = nullptr;
  ClientBattleManager::Instance = nullptr;
}

void BM_BattleFrameWithPanel(benchmark::State& state) { RunBattleFrames(state, true); }
void BM_BattleFrameWithoutPanel(benchmark::State& state) { RunBattleFrames(state, false); }

BENCHMARK(BM_BattleFrameWithPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrameWithoutPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetLevel(LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double with = reporter.Time("BM_BattleFrameWithPanel");
  const double without = reporter.Time("BM_BattleFrameWithoutPanel");
  const double panel = with - without;
  fmt::print("\nbattle panel per frame: {:.2f} us (frame {:.2f} us with it, {:.2f} us without); goal under {:.0f} us: {}\n",
             panel, with, without, kGoalUs, zarn::bench::AtMost(panel, kGoalUs));
  fmt::print("whole frame with the panel against the goal: {:.2f} us, {}\n", with, zarn::bench::AtMost(with, kGoalUs));
  benchmark::Shutdown();
}
