#pragma once
// Two sides of a comparison in one benchmark: a raw side and a bound side,
// and the raw side of a call into the scripts.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zarn::bench {

// The raw side of a call from C++: a global function held by a registry
// reference, called with lua_pcall and no error handler.
struct RawCall {
  RawCall(lua_State* L, const char* name) : L(L) {
    lua_getglobal(L, name);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  bool operator()() const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return lua_pcall(L, 0, 0, 0) == 0;
  }
  lua_State* L;
  int ref;
};

// Runs the raw side and the bound side in alternating batches (the order swapped
// every round) inside one benchmark, so that a change of machine load falls on
// both alike. Reports each side's time per item and the median of the rounds'
// ratios, bound / raw, which is what the goals are about.
template <class Raw, class Bound> void Paired(benchmark::State& bs, const Raw& raw, const Bound& bound, int items) {
  using Clock = std::chrono::steady_clock;
  const int batch = items == 1 ? 20000 : 20;  // about 0.4 ms a side
  auto timed = [batch, &bs](const auto& side) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i)
      if (!side()) bs.SkipWithError("call failed");
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  std::vector<double> ratios;
  double rawTotal = 0, boundTotal = 0;
  bool rawFirst = true;
  for (auto _ : bs) {
    double r = 0, b = 0;
    if (rawFirst) {
      r = timed(raw);
      b = timed(bound);
    } else {
      b = timed(bound);
      r = timed(raw);
    }
    rawFirst = !rawFirst;
    rawTotal += r;
    boundTotal += b;
    ratios.push_back(b / r);
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const double perItem = static_cast<double>(bs.iterations()) * batch * items;
  bs.counters["raw_ns"] = rawTotal / perItem;
  bs.counters["bound_ns"] = boundTotal / perItem;
  bs.counters["ratio"] = ratios[ratios.size() / 2];
}

}  // namespace zarn::bench
