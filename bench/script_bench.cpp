// The binding layer's costs beside the raw Lua C API, in the same run:
// a cached call of a script function, a bound C++ function called from a script,
// and a property read. Goal: the cached call within 1.5x of raw lua_pcall.
#include "platform/script/Class.h"
#include "platform/script/Function.h"
#include "platform/script/State.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using zarn::script::CachedFunction;
using zarn::script::Class;
using zarn::script::State;

constexpr int kLoop = 1000;  // calls or reads per script run

struct Record {
  int id = 7;
};

int Add(int a, int b) { return a + b; }

// The hand-written equivalents.
int RawAdd(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
  return 1;
}
int RawRecordIndex(lua_State* L) {
  const auto* record = static_cast<const Record*>(lua_touserdata(L, 1));
  if (std::strcmp(lua_tostring(L, 2), "id") == 0) lua_pushnumber(L, record->id);
  else lua_pushnil(L);
  return 1;
}

struct Fixture {
  Fixture() {
    L = state.L();
    Class<Record>(L, "Bench", "Record").Constructor<>().Property("id", &Record::id);
    Class<Record>(L, "Bench", "Record").StaticMethod("Add", &Add);
    lua_register(L, "RawAdd", &RawAdd);
    auto* raw = static_cast<Record*>(lua_newuserdata(L, sizeof(Record)));
    new (raw) Record();
    lua_newtable(L);
    lua_pushcfunction(L, &RawRecordIndex);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "raw_record");
    state.Run(R"(
      function Empty() end
      local add, raw_add = Bench.Record.Add, RawAdd
      function CallBound() local s = 0 for i = 1, 1000 do s = add(s, 1) end return s end
      function CallRaw() local s = 0 for i = 1, 1000 do s = raw_add(s, 1) end return s end
      local record = Bench.Record.New()
      function ReadBound() local s = 0 for i = 1, 1000 do s = s + record.id end return s end
      function ReadRaw() local s = 0 for i = 1, 1000 do s = s + raw_record.id end return s end
    )", "bench");
  }
  State state;
  lua_State* L = nullptr;
};

// Raw: a registry reference and lua_pcall without an error handler.
void RawCall(benchmark::State& bs, const char* name, int items) {
  Fixture f;
  lua_getglobal(f.L, name);
  const int ref = luaL_ref(f.L, LUA_REGISTRYINDEX);
  for (auto _ : bs) {
    lua_rawgeti(f.L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(f.L, 0, 0, 0) != 0) bs.SkipWithError("call failed");
  }
  bs.SetItemsProcessed(bs.iterations() * items);
}

void CachedCall(benchmark::State& bs, const char* name, int items) {
  Fixture f;
  CachedFunction function(f.state, name);
  for (auto _ : bs) {
    if (!function.Call()) bs.SkipWithError("call failed");
  }
  bs.SetItemsProcessed(bs.iterations() * items);
}

void BM_CallScriptFunction_RawPcall(benchmark::State& bs) { RawCall(bs, "Empty", 1); }
void BM_CallScriptFunction_Cached(benchmark::State& bs) { CachedCall(bs, "Empty", 1); }
void BM_ScriptCallsCFunction_Raw(benchmark::State& bs) { RawCall(bs, "CallRaw", kLoop); }
void BM_ScriptCallsCFunction_Bound(benchmark::State& bs) { RawCall(bs, "CallBound", kLoop); }
void BM_ScriptReadsProperty_Raw(benchmark::State& bs) { RawCall(bs, "ReadRaw", kLoop); }
void BM_ScriptReadsProperty_Bound(benchmark::State& bs) { RawCall(bs, "ReadBound", kLoop); }

BENCHMARK(BM_CallScriptFunction_RawPcall);
BENCHMARK(BM_CallScriptFunction_Cached);
BENCHMARK(BM_ScriptCallsCFunction_Raw);
BENCHMARK(BM_ScriptCallsCFunction_Bound);
BENCHMARK(BM_ScriptReadsProperty_Raw);
BENCHMARK(BM_ScriptReadsProperty_Bound);

}  // namespace

BENCHMARK_MAIN();
