// The binding layer's costs beside hand-written Lua C API code doing the same
// work, in the same run:
//   - a cached call of a script function from C++ beside a registry reference and
//     lua_pcall (goal: within 1.25x);
//   - a script calling a bound C++ function beside a hand-written lua_CFunction
//     (goal: within 1.3x);
//   - a script reading a bound property beside a hand-written __index (goal:
//     within 1.3x).
// Both sides of a pair run the same script loop over an upvalue, so they differ
// only in the C side. Loops that call C functions are not compiled by the JIT
// (the trace aborts and the loop runs in the interpreter); each script pair runs
// once with the JIT on, as the client runs, and once with it off, so that a trace
// decision cannot favour one side. Every benchmark warms up first, and the two
// sides of a comparison alternate in short batches within one benchmark, so that
// other work on the machine slows both alike. At the end the ratios are printed
// beside their goals.
//
// For stable figures: a Release build, pinned to one core, with repetitions:
//   taskset -c 2 build/bench/script_bench --benchmark_repetitions=5
#include "platform/script/Class.h"
#include "platform/script/Function.h"
#include "platform/script/State.h"

#include "PairedRuns.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using zarn::script::CachedFunction;
using zarn::script::Class;
using zarn::script::State;

constexpr int kLoop = 1000;  // calls or reads per script run

struct Record {
  int id = 7;
};

int Add(int a, int b) { return a + b; }

// The hand-written equivalents, with the checks that make them as safe as the
// bound side: arguments that are numbers (not numeric strings) and fit an int, a
// receiver that is a record (its metatable, held as an upvalue, compared), a key
// that is text.
int ToInt(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) return luaL_typerror(L, idx, "number");
  const lua_Number n = lua_tonumber(L, idx);
  if (!(n > -2147483649.0 && n < 2147483648.0)) return luaL_argerror(L, idx, "number out of range");
  return static_cast<int>(n);
}
int RawAdd(lua_State* L) {
  lua_pushnumber(L, ToInt(L, 1) + ToInt(L, 2));
  return 1;
}
int RawRecordIndex(lua_State* L) {  // upvalue: the records' metatable
  const auto* record = static_cast<const Record*>(lua_touserdata(L, 1));
  if (!record || !lua_getmetatable(L, 1) || !lua_rawequal(L, -1, lua_upvalueindex(1))) return luaL_typerror(L, 1, "record");
  lua_pop(L, 1);
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "id") == 0) lua_pushnumber(L, record->id);
  else lua_pushnil(L);
  return 1;
}

struct Fixture {
  explicit Fixture(bool jit) {
    L = state.L();
    Class<Record>(L, "Bench", "Record").Constructor<>().Property("id", &Record::id);
    Class<Record>(L, "Bench", "Record").StaticMethod("Add", &Add);
    lua_register(L, "RawAdd", &RawAdd);
    auto* raw = static_cast<Record*>(lua_newuserdata(L, sizeof(Record)));
    new (raw) Record();
    lua_newtable(L);                 // [raw mt]
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &RawRecordIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);         // [raw]
    lua_setglobal(L, "raw_record");
    state.Run(jit ? "jit.on() jit.flush()" : "jit.off() jit.flush()", "bench-jit");
    state.Run(R"(
      function Empty() end
      local add, raw_add = Bench.Record.Add, RawAdd
      function CallBound() local s = 0 for i = 1, 1000 do s = add(s, 1) end return s end
      function CallRaw() local s = 0 for i = 1, 1000 do s = raw_add(s, 1) end return s end
      local record, raw = Bench.Record.New(), raw_record
      function ReadBound() local s = 0 for i = 1, 1000 do s = s + record.id end return s end
      function ReadRaw() local s = 0 for i = 1, 1000 do s = s + raw.id end return s end
    )", "bench");
  }
  State state;
  lua_State* L = nullptr;
};

// The bound side of a call from C++: the binding layer's cached call.
struct BoundCall {
  BoundCall(State& state, const char* name) : function(state, name) {}
  bool operator()() const { return function.Call(); }
  CachedFunction function;
};

void BM_CachedCall_vs_RawPcall(benchmark::State& bs) {
  Fixture f(true);
  zarn::bench::Paired(bs, zarn::bench::RawCall(f.L, "Empty"), BoundCall(f.state, "Empty"), 1);
}
template <bool kJit> void BM_ScriptCallsFunction_Bound_vs_Raw(benchmark::State& bs) {
  Fixture f(kJit);
  zarn::bench::Paired(bs, zarn::bench::RawCall(f.L, "CallRaw"), zarn::bench::RawCall(f.L, "CallBound"), kLoop);
}
template <bool kJit> void BM_ScriptReadsProperty_Bound_vs_Raw(benchmark::State& bs) {
  Fixture f(kJit);
  zarn::bench::Paired(bs, zarn::bench::RawCall(f.L, "ReadRaw"), zarn::bench::RawCall(f.L, "ReadBound"), kLoop);
}

constexpr double kWarmUp = 0.2;  // seconds
BENCHMARK(BM_CachedCall_vs_RawPcall)->MinWarmUpTime(kWarmUp)->MinTime(1.0);
BENCHMARK(BM_ScriptCallsFunction_Bound_vs_Raw<true>)->Name("BM_ScriptCallsFunction_Bound_vs_Raw/jit")->MinWarmUpTime(kWarmUp)->MinTime(1.0);
BENCHMARK(BM_ScriptCallsFunction_Bound_vs_Raw<false>)->Name("BM_ScriptCallsFunction_Bound_vs_Raw/interpreter")->MinWarmUpTime(kWarmUp)->MinTime(1.0);
BENCHMARK(BM_ScriptReadsProperty_Bound_vs_Raw<true>)->Name("BM_ScriptReadsProperty_Bound_vs_Raw/jit")->MinWarmUpTime(kWarmUp)->MinTime(1.0);
BENCHMARK(BM_ScriptReadsProperty_Bound_vs_Raw<false>)->Name("BM_ScriptReadsProperty_Bound_vs_Raw/interpreter")->MinWarmUpTime(kWarmUp)->MinTime(1.0);

// The console output, then the ratios of every comparison beside its goal (the
// median over repetitions when there are some).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string name = run.run_name.function_name;
      if (median || (run.run_type == Run::RT_Iteration && !fromMedian_.contains(name))) ratios_[name] = ratio->second.value;
      if (median) fromMedian_[name] = true;
    }
  }
  void PrintRatios() const {
    const struct {
      const char* what;
      const char* name;
      double goal;
    } goals[] = {
        {"cached call / raw lua_pcall", "BM_CachedCall_vs_RawPcall", 1.25},
        {"bound function call / raw (JIT on)", "BM_ScriptCallsFunction_Bound_vs_Raw/jit", 1.3},
        {"bound function call / raw (interpreter)", "BM_ScriptCallsFunction_Bound_vs_Raw/interpreter", 1.3},
        {"bound property read / raw (JIT on)", "BM_ScriptReadsProperty_Bound_vs_Raw/jit", 1.3},
        {"bound property read / raw (interpreter)", "BM_ScriptReadsProperty_Bound_vs_Raw/interpreter", 1.3},
    };
    fmt::print("\nratios, bound / raw (goal):\n");
    for (const auto& g : goals) {
      const auto it = ratios_.find(g.name);
      if (it != ratios_.end()) fmt::print("  {:<42} {:.2f}x  ({:.2f}x)\n", g.what, it->second, g.goal);
    }
  }

private:
  std::map<std::string, double> ratios_;
  std::map<std::string, bool> fromMedian_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
