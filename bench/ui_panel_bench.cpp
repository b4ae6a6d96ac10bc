// The panel manager's show and close of a Lua panel that is already
// instantiated, as the game makes them (ShowUIPanel by name, then
// CloseUIPanel), beside the script calls the pair makes (the weak-guide
// query twice, "RefreshPanelByName", "ShowPanelByName" with the parameters,
// "OnClosePanelByName"). Goal: the manager's own share, the pair less the
// script calls, under 20 us. At the end the figure is printed beside its goal.
//
// For stable figures: a Release build, pinned to one core, with repetitions:
//   taskset -c 2 build/bench/ui_panel_bench --benchmark_repetitions=5
#include "GoalReport.h"
#include "RecordTables.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "records/StaticConfigManager.h"
#include "shell/SceneFlowSeams.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/HostBindLua.h"
#include "ui/LuaHostServices.h"
#include "ui/UIManager.h"
#include "ui/UiBindings.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using zarn::engine::SceneObject;
using ZarnGameUI::HostBindLua;
using ZarnGameUI::UIManager;

constexpr double kShowCloseGoalMicroseconds = 20.0;
constexpr const char* kPanel = "HeroListPanel";

struct BenchServices : ZarnGameUI::LuaHostServices {
  void RegisterBindings(lua_State* L) override {
    RegisterShellBindings(L);
    ZarnGameUI::RegisterUiBindings(L);
  }
  bool IsClientFixing() override { return false; }
  void ClearClientFixing() override {}
  void InitChannel(std::function<void()>) override {}
};

constexpr const char* kEntrance = R"(
  function ShowPanelByName(name, panel, isNew, params) end
  function RefreshPanelByName(name) end
  function OnClosePanelByName(name) end
  function Main() end
)";
constexpr const char* kGuide = R"(
  function IsInGuide() return false end
  function IsInConstraintGuide() return false end
  return {}
)";

// An engine with the UI containers, the panel table, a started host and the
// panel instantiated and registered.
struct World {
  World() {
    folder = fs::temp_directory_path() / ("zarn-ui-panel-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "LuaEntrance.lua") << kEntrance;
    std::ofstream(folder / "CSGuideAssistant.lua") << kGuide;
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = (folder / "persistent").string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    zarn::engine::Log::SetLevel(zarn::engine::LogLevel::Error);  // the shown panels' record lines
    SceneObject::Create("daemon");
    SceneObject& ui = SceneObject::Create("camera_ui");
    destroyable = &SceneObject::Create("CanBeDestroyed", &ui);
    resident = &SceneObject::Create("DoNotDestroyed", &ui);
    ZarnDaemon::SceneFlowSeams::Daemon.DestroyableContainer = [this] { return destroyable; };
    ZarnDaemon::SceneFlowSeams::Daemon.ResidentContainer = [this] { return resident; };
    records_test::LoadTables({{"panel", records_test::Json::array({records_test::Json{
                                            {"id", kPanel}, {"path", "Windows/HeroList/HeroListPanel"}, {"isLua", 0},
                                            {"showAudio", -1}, {"closeAudio", -1}}})}});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    HostBindLua::ResetInstance();
    host = &HostBindLua::GetInstance();
    host->SetServices(std::make_shared<BenchServices>());
    host->SetShippedScriptsFolder(folder);
    if (!host->StartUpLua()) std::fprintf(stderr, "ui_panel_bench: the scripts did not start\n");
    host->LuaStartUpCallBack();
    panel = &SceneObject::Create(kPanel, destroyable);
    UIManager::InstantiatedPanelDic[kPanel] = zarn::engine::Handle<SceneObject>(panel);
  }
  ~World() {
    UIManager::Reset();
    HostBindLua::ResetInstance();
    ZarnDaemon::SceneFlowSeams::Reset();
    engine.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path folder;
  std::unique_ptr<zarn::engine::Engine> engine;
  SceneObject* destroyable = nullptr;
  SceneObject* resident = nullptr;
  SceneObject* panel = nullptr;
  HostBindLua* host = nullptr;
};

// Made by the first benchmark and ended in main: the manager's own state is
// made later than the world and would be gone before an exit-time teardown.
std::unique_ptr<World>& WorldSlot() {
  static std::unique_ptr<World> world;
  return world;
}

World& TheWorld() {
  if (!WorldSlot()) WorldSlot() = std::make_unique<World>();
  return *WorldSlot();
}

const ZarnGameUI::PanelParams& Params() {
  static const ZarnGameUI::PanelParams params{std::int64_t{3}, std::string("heroes"), true};
  return params;
}

void BM_ShowAndCloseInstantiatedPanel(benchmark::State& bs) {
  World& w = TheWorld();
  for (auto _ : bs) {
    UIManager::ShowUIPanel(kPanel, true, Params());
    UIManager::CloseUIPanel(false, false);
  }
  if (!w.panel->ActiveSelf() && UIManager::LastShowingPanel() == nullptr && UIManager::ShowingPanelStack.Count() == 1) return;
  bs.SkipWithError("the panel did not show and close");
}

void BM_ScriptCallsOfAShowAndClose(benchmark::State& bs) {
  World& w = TheWorld();
  for (auto _ : bs) {
    bool ok = !w.host->IsInGuide() && w.host->RefreshPanelByName(kPanel);
    ok = w.host->ShowPanelByName(kPanel, w.panel, false, Params()) && ok;
    ok = !w.host->IsInGuide() && w.host->OnClosePanelByName(kPanel) && ok;
    if (!ok) bs.SkipWithError("a script call failed");
  }
}

BENCHMARK(BM_ShowAndCloseInstantiatedPanel);
BENCHMARK(BM_ScriptCallsOfAShowAndClose);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  WorldSlot().reset();
  const double pair = reporter.Time("BM_ShowAndCloseInstantiatedPanel") / 1000.0;
  const double scripts = reporter.Time("BM_ScriptCallsOfAShowAndClose") / 1000.0;
  const double own = pair - scripts;
  fmt::print("\nfigures (goal):\n");
  fmt::print("  show and close of an instantiated panel      {:6.3f} us, of which the scripts' calls {:6.3f} us\n", pair, scripts);
  fmt::print("  the manager's own share                      {:6.3f} us (under {:.0f} us): {}\n", own,
             kShowCloseGoalMicroseconds, zarn::bench::AtMost(own, kShowCloseGoalMicroseconds));
  return 0;
}
