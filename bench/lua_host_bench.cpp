// The Lua host's calls into the scripts and the widget registry's calls from
// them, as the game makes them, in one run:
//   - a call through a slot with no argument beside a registry reference and
//     lua_pcall (goal: at most 2x);
//   - "ShowPanelByName" with the panel's name, its object, a flag and a table
//     of three parameters (goal: under 2 us);
//   - a panel script calling a registry operation (util:SetActive(id, true))
//     beside the same call of a hand-written lua_CFunction (goal: at most 3x),
//     with the JIT on and off;
//   - the frame driver's three ticks of a frame together (goal: under 5 us);
//   - heap allocations of a slot call with number and boolean arguments
//     (goal: none).
// At the end every figure is printed beside its goal.
//
// For stable figures: a Release build, pinned to one core, with repetitions:
//   taskset -c 2 build/bench/lua_host_bench --benchmark_repetitions=5
#include "CountingAllocator.h"
#include "GoalReport.h"
#include "PairedRuns.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/SceneManager.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/FrameDriver.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/HostBindLua.h"
#include "ui/LuaHostServices.h"
#include "ui/UILua2HostUtil.h"
#include "ui/UiBindings.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using ZarnGameUI::HostBindLua;
using ZarnGameUI::LuaSlot;
using zarn::engine::SceneObject;

constexpr double kSlotGoal = 2.0;
constexpr double kShowPanelGoalMicroseconds = 2.0;
constexpr double kWidgetGoal = 3.0;
constexpr double kFrameGoalMicroseconds = 5.0;
constexpr int kWarmUpCalls = 100000;

// Bindings of the shell and the UI framework, quietly.
struct BenchServices : ZarnGameUI::LuaHostServices {
  void RegisterBindings(lua_State* L) override {
    RegisterShellBindings(L);
    ZarnGameUI::RegisterUiBindings(L);
  }
  bool IsClientFixing() override { return false; }
  void ClearClientFixing() override {}
};

constexpr const char* kEntrance = R"(
  function HideHeader() end
  function ShowPanelByName(name, panel, isNew, params) end
  function OnFrame(dt, unscaled) end
  function OnLateFrame() end
  function OnPhysicsStep(step) end
  function Main() end
  function Numbers(a, b, c) end
)";

// An engine with "daemon", a started host and a panel with a widget registry.
struct World {
  World() {
    folder = fs::temp_directory_path() / ("zarn-lua-host-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "LuaEntrance.lua") << kEntrance;
    std::ofstream(folder / "CSGuideAssistant.lua") << "function HideHeaderFromGuide() end return {}";
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = (folder / "persistent").string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    SceneObject::Create("daemon");
    panel = zarn::engine::SceneManager::Instantiate(
        zarn::engine::Template::Parse(R"({"name": "Panel", "components": [{"type": "UILua2HostUtil"}],
                                          "children": [{"name": "Button"}]})", "bench"),
        nullptr);
    util = panel->GetComponent<UILuaToHostUtility::UILua2HostUtil>();
    buttonId = util->FindControl("Button", UILuaToHostUtility::ControlState::Static);
    HostBindLua::ResetInstance();
    host = &HostBindLua::GetInstance();
    host->SetServices(std::make_shared<BenchServices>());
    host->SetShippedScriptsFolder(folder);
    if (!host->StartUpLua()) std::fprintf(stderr, "lua_host_bench: the scripts did not start\n");
    L = host->LuaEntranceState()->L();
  }
  ~World() {
    HostBindLua::ResetInstance();
    engine.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path folder;
  std::unique_ptr<zarn::engine::Engine> engine;
  SceneObject* panel = nullptr;
  UILuaToHostUtility::UILua2HostUtil* util = nullptr;
  int buttonId = 0;
  HostBindLua* host = nullptr;
  lua_State* L = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

// The hand-written registry operation: the receiver a registry (its metatable,
// an upvalue, compared), an id that is a number within the static pool, a
// boolean; then the same SetActive.
int RawSetActive(lua_State* L) {
  auto** util = static_cast<UILuaToHostUtility::UILua2HostUtil**>(lua_touserdata(L, 1));
  if (!util || !lua_getmetatable(L, 1) || !lua_rawequal(L, -1, lua_upvalueindex(1))) return luaL_typerror(L, 1, "registry");
  lua_pop(L, 1);
  if (lua_type(L, 2) != LUA_TNUMBER) return luaL_typerror(L, 2, "number");
  const lua_Number n = lua_tonumber(L, 2);
  if (!(n > -2147483649.0 && n < 2147483648.0)) return luaL_argerror(L, 2, "number out of range");
  if (lua_type(L, 3) != LUA_TBOOLEAN) return luaL_typerror(L, 3, "boolean");
  const int id = static_cast<int>(n);
  if (!(*util)->IsContainStaticControl(id)) return luaL_error(L, "Static control : can not do this operation.");
  (*util)->GetItem(id, UILuaToHostUtility::ControlState::Static).Object()->SetActive(lua_toboolean(L, 3) != 0);
  return 0;
}

// The scripts' two loops over the registry: bound and raw.
void PrepareWidgetLoops(World& w, bool jit) {
  lua_State* L = w.L;
  zarn::script::Push(L, w.util);
  lua_setglobal(L, "util");
  auto** raw = static_cast<UILuaToHostUtility::UILua2HostUtil**>(lua_newuserdata(L, sizeof(void*)));
  *raw = w.util;
  lua_newtable(L);                      // [raw mt]
  lua_newtable(L);                      // [raw mt methods]
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, &RawSetActive, 1);
  lua_setfield(L, -2, "SetActive");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);              // [raw]
  lua_setglobal(L, "raw_util");
  w.host->LuaEntranceState()->Run(jit ? "jit.on() jit.flush()" : "jit.off() jit.flush()", "bench-jit");
  w.host->LuaEntranceState()->Run(fmt::format(R"(
    local id = {}
    function WidgetBound() local u = util for i = 1, 1000 do u:SetActive(id, true) end end
    function WidgetRaw() local u = raw_util for i = 1, 1000 do u:SetActive(id, true) end end
  )", w.buttonId), "bench");
}

void BM_SlotCall_vs_RawPcall(benchmark::State& bs) {
  World& w = TheWorld();
  w.host->LuaEntranceState()->Run("jit.on() jit.flush()", "bench-jit");
  zarn::bench::Paired(bs, zarn::bench::RawCall(w.L, "HideHeader"), [&w] { return w.host->Call(LuaSlot::HideHeader); }, 1);
}

void BM_ShowPanelByName(benchmark::State& bs) {
  World& w = TheWorld();
  const ZarnGameUI::PanelParams params{std::int64_t{3}, std::string("heroes"), true};
  SceneObject* panel = w.panel;
  for (int i = 0; i < kWarmUpCalls; ++i) w.host->ShowPanelByName("HeroListPanel", panel, true, params);
  for (auto _ : bs) {
    if (!w.host->ShowPanelByName("HeroListPanel", panel, true, params)) bs.SkipWithError("call failed");
  }
  // Unreferenced objects and tables go at the collector's pace, as in the game.
}

template <bool kJit> void BM_WidgetOperation_Bound_vs_Raw(benchmark::State& bs) {
  World& w = TheWorld();
  PrepareWidgetLoops(w, kJit);
  zarn::bench::Paired(bs, zarn::bench::RawCall(w.L, "WidgetRaw"), zarn::bench::RawCall(w.L, "WidgetBound"), 1000);
}

void BM_FrameDriverTicks(benchmark::State& bs) {
  World& w = TheWorld();
  w.host->LuaEntranceState()->Run("jit.on() jit.flush()", "bench-jit");
  zarn::script::FrameDriver* driver = w.host->Driver();
  driver->Refresh();
  for (int i = 0; i < kWarmUpCalls; ++i) driver->Frame(0.016f, 0.016f);
  for (auto _ : bs) {
    const bool ok = driver->PhysicsStep(0.02f) & driver->Frame(0.016f, 0.016f) & driver->LateFrame();
    if (!ok) bs.SkipWithError("tick failed");
  }
}

void BM_SlotCallAllocations(benchmark::State& bs) {
  World& w = TheWorld();
  // The slot a guide query would use, filled with a function of three arguments.
  lua_getglobal(w.L, "Numbers");
  w.host->SetSlot(LuaSlot::TriggerGuideBySkillFunc, zarn::script::Function::FromStack(w.L, -1));
  lua_pop(w.L, 1);
  for (int i = 0; i < kWarmUpCalls; ++i) w.host->Call(LuaSlot::TriggerGuideBySkillFunc, 7, 0.25, true);
  long long calls = 0;
  const long long before = zarn::bench::gAllocations.load();
  for (auto _ : bs) {
    w.host->Call(LuaSlot::TriggerGuideBySkillFunc, 7, 0.25, true);
    ++calls;
  }
  bs.counters["allocations_per_call"] = static_cast<double>(zarn::bench::gAllocations.load() - before) / static_cast<double>(calls);
}

// Plain names (no time options in them), so that the figures can be found by
// name below; each benchmark warms up by itself first.
BENCHMARK(BM_SlotCall_vs_RawPcall);
BENCHMARK(BM_ShowPanelByName);
BENCHMARK(BM_WidgetOperation_Bound_vs_Raw<true>)->Name("BM_WidgetOperation_Bound_vs_Raw/jit");
BENCHMARK(BM_WidgetOperation_Bound_vs_Raw<false>)->Name("BM_WidgetOperation_Bound_vs_Raw/interpreter");
BENCHMARK(BM_FrameDriverTicks);
BENCHMARK(BM_SlotCallAllocations);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  using zarn::bench::AtMost;
  const double slot = reporter.Counter("BM_SlotCall_vs_RawPcall", "ratio");
  const double show = reporter.Time("BM_ShowPanelByName") / 1000.0;
  const double widgetJit = reporter.Counter("BM_WidgetOperation_Bound_vs_Raw/jit", "ratio");
  const double widgetInterpreter = reporter.Counter("BM_WidgetOperation_Bound_vs_Raw/interpreter", "ratio");
  const double frame = reporter.Time("BM_FrameDriverTicks") / 1000.0;
  const double allocations = reporter.Counter("BM_SlotCallAllocations", "allocations_per_call");
  fmt::print("\nfigures (goal):\n");
  fmt::print("  slot call / raw lua_pcall                     {:6.2f}x  (at most {:.0f}x): {}\n", slot, kSlotGoal, AtMost(slot, kSlotGoal));
  fmt::print("  ShowPanelByName, four arguments               {:6.3f} us (under {:.0f} us): {}\n", show, kShowPanelGoalMicroseconds,
             AtMost(show, kShowPanelGoalMicroseconds));
  fmt::print("  registry operation / raw C function (JIT on)  {:6.2f}x  (at most {:.0f}x): {}\n", widgetJit, kWidgetGoal,
             AtMost(widgetJit, kWidgetGoal));
  fmt::print("  registry operation / raw C function (interp.) {:6.2f}x  (at most {:.0f}x): {}\n", widgetInterpreter, kWidgetGoal,
             AtMost(widgetInterpreter, kWidgetGoal));
  fmt::print("  frame driver's three ticks                    {:6.3f} us (under {:.0f} us): {}\n", frame, kFrameGoalMicroseconds,
             AtMost(frame, kFrameGoalMicroseconds));
  fmt::print("  allocations of a slot call with numbers       {:6.2f}    (none): {}\n", allocations, AtMost(allocations, 0.0));
  return 0;
}
