// Calls into the scripts through cached functions, and script callbacks held by C++.
#include "platform/script/Class.h"
#include "platform/script/Function.h"
#include "platform/script/ObjectArray.h"

#include "ScriptTest.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace zarn::script::test {
namespace {

// Registry references in use: luaL_unref leaves a number (the free list) where
// a released reference was, and we never take references to numbers.
int LiveReferences(lua_State* L) {
  int count = 0;
  lua_pushnil(L);
  // lua_next takes the previous key from the stack and pushes the next pair, so the key must stay
  // there between rounds. The nil pushed above starts the walk.
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {  // [k v]
    // Looks at types only. lua_tolstring on a numeric key would turn it into a string in place and
    // confuse the next lua_next.
    if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) != LUA_TNUMBER) ++count;
    lua_pop(L, 1);
  }
  return count;
}

struct Point {
  int x = 0;
  int y = 0;
};

// A C++ event list of the kind the game keeps: callbacks added and removed by the scripts.
struct EventHub {
  void Add(Delegate<void(int)> d) { listeners.push_back(std::move(d)); }
  // Relies on == of Delegate comparing the script function behind it, because the argument is a
  // different wrapper from the one stored in the list.
  void Remove(const Delegate<void(int)>& d) { std::erase(listeners, d); }
  void Fire(int value) const {
    for (const auto& d : listeners) d(value);
  }
  // A nil from the script arrives as an empty function and gives -1. This keeps it apart from a
  // callback that failed, which gives 0.
  int Transform(const std::function<int(int)>& f, int value) const { return f ? f(value) : -1; }
  std::vector<Delegate<void(int)>> listeners;
};

class ScriptFunctionTest : public ScriptTest {
protected:
  void SetUp() override {
    Class<Point>(L, "ZarnGamePlay", "Point").Constructor<>().Property("x", &Point::x).Property("y", &Point::y);
    Class<EventHub>(L, "ZarnGamePlay", "EventHub")
        .Method("Add", &EventHub::Add)
        .Method("Remove", &EventHub::Remove)
        .Method("Transform", &EventHub::Transform);
    // Gives the scripts a reference to the fixture's hub and not a copy, so listeners they add are
    // the ones Fire calls. The lambda is the liveness check and always reports the hub as alive.
    Push(L, CheckedRef<EventHub>{&hub, [] { return true; }});
    lua_setglobal(L, "hub");
  }
  // A member of the derived fixture is destroyed before the members of the base, so delegates
  // still in the list are released while the state is open.
  EventHub hub;
};

TEST_F(ScriptFunctionTest, ACachedFunctionConvertsArgumentsAndResults) {
  Run(R"(
    function Describe(n, flag, text, missing, list, point)
      return string.format("%g %s %s %s %d %d", n, tostring(flag), text, tostring(missing), #list, point.x + point.y)
    end
    function Sum(list) local s = 0 for _, v in ipairs(list) do s = s + v end return s end
    function MakePoint(x) local p = ZarnGamePlay.Point.New() p.x = x return p end
    function Nothing() end
    function Prices(map) local out = {} for k, v in pairs(map) do out[k .. "!"] = v * 2 end return out end
  )");
  CachedFunction describe(state, "Describe");
  ASSERT_TRUE(describe);
  // The empty optional arrives as nil, the vector as a table of length 3, and the Point as an
  // object whose fields add up to 4 + 5 = 9.
  const auto text = describe.Invoke<std::string>(2.5, true, "hi", std::optional<int>(), std::vector<int>{1, 2, 3}, Point{4, 5});
  EXPECT_EQ(text, "2.5 true hi nil 3 9");
  EXPECT_EQ(CachedFunction(state, "Sum").Invoke<int>(std::vector<int>{4, 5, 6}), 15);
  const auto point = CachedFunction(state, "MakePoint").Invoke<Point>(7);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->x, 7);
  // The outer optional says whether the call worked, the inner one holds its result. A function
  // that returns nothing therefore gives a filled outer optional with an empty one inside, not a
  // plain nullopt.
  EXPECT_EQ(CachedFunction(state, "Nothing").Invoke<std::optional<int>>(), std::optional<std::optional<int>>(std::in_place, std::nullopt));
  // Lua drops arguments a function does not declare, so the extra ones are no failure.
  EXPECT_TRUE(CachedFunction(state, "Nothing").Call(1, "ignored"));
  const auto prices = CachedFunction(state, "Prices").Invoke<std::map<std::string, int>>(std::map<std::string, int>{{"gold", 2}, {"gem", 5}});
  EXPECT_EQ(prices, (std::map<std::string, int>{{"gem!", 10}, {"gold!", 4}}));
}

TEST_F(ScriptFunctionTest, HostArraysReachTheScriptAsObjectOrAsTable) {
  Run(R"(
    function Join(args)
      local parts = {}
      for i = 1, #args do parts[#parts + 1] = tostring(args[i]) end
      return table.concat(parts, ",") .. "|" .. tostring(args.Length) .. "|" .. tostring(args[9])
    end
  )");
  CachedFunction join(state, "Join");
  // The host array counts its nullptr, so Length and # are both 4. Scripts index it from 1, and
  // reading index 9 past the end gives nil.
  EXPECT_EQ(join.Invoke<std::string>(ObjectArray{1, "two", true, nullptr}), "1,two,true,nil|4|nil");
  // A vector becomes a plain Lua table, which has no Length field, so that reads as nil.
  EXPECT_EQ(join.Invoke<std::string>(std::vector<Any>{3, "four"}), "3,four|nil|nil");
}

TEST_F(ScriptFunctionTest, AScriptErrorIsLoggedWithItsTracebackAndTheNextCallWorks) {
  // Pick stores the result of inner before returning it. Written as "return inner(n)" it would be
  // a tail call, and the traceback would lose the name 'inner' that is looked for below.
  Run(R"(
    calls = 0
    local function inner(n) if n > 1 then error("too many heroes: " .. n) end return n end
    function Pick(n) calls = calls + 1 local r = inner(n) return r end
  )");
  CachedFunction pick(state, "Pick");
  EXPECT_EQ(pick.Invoke<int>(5), std::nullopt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "too many heroes: 5")) << LogText();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stack traceback:")) << LogText();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "in function 'inner'")) << LogText();
  EXPECT_EQ(pick.Invoke<int>(1), 1);
  // Both calls entered the script: the failed one counted itself before the error, and the later
  // one still ran.
  EXPECT_EQ(Global<int>("calls"), 2);
}

TEST_F(ScriptFunctionTest, MissingFunctionsAndWrongResultsAreLoggedFailures) {
  Run("function Text() return 'x' end");
  // The look-up happens on construction and warns at once; calling the empty function afterwards
  // just fails.
  CachedFunction missing(state, "NoSuchFunction");
  EXPECT_FALSE(missing);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "script function 'NoSuchFunction' is not defined"));
  EXPECT_FALSE(missing.Call());
  // The call itself succeeds, but the string is not converted to a bool by Lua's truth rules. It
  // counts as a wrong result and gives nullopt.
  EXPECT_EQ(CachedFunction(state, "Text").Invoke<bool>(), std::nullopt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unexpected result of a script call: boolean expected, got string")) << LogText();
}

TEST_F(ScriptFunctionTest, RefreshLooksTheNameUpAgainAfterAReload) {
  Run("function Version() return 1 end");
  CachedFunction version(state, "Version");
  Run("function Version() return 2 end");
  EXPECT_EQ(version.Invoke<int>(), 1);  // still the cached function
  EXPECT_TRUE(version.Refresh());
  EXPECT_EQ(version.Invoke<int>(), 2);
  Run("Version = nil");
  // After the global is gone, Refresh reports that nothing was found instead of quietly staying
  // with the old function.
  EXPECT_FALSE(version.Refresh());
}

TEST_F(ScriptFunctionTest, ADelegateIsCalledFromCppAndReleasedWhenDropped) {
  // Setting up the classes and the hub may hold references of its own, so the test compares
  // against this count and not against zero.
  const int baseline = LiveReferences(L);
  Run(R"(
    seen = {}
    listener = function(v) seen[#seen + 1] = v end
    hub:Add(listener)
    hub:Add(function(v) seen[#seen + 1] = v * 10 end)
  )");
  // One reference for each of the two delegates in the list.
  EXPECT_EQ(LiveReferences(L), baseline + 2);
  hub.Fire(3);
  Run("got = table.concat(seen, ',')");
  EXPECT_EQ(Global<std::string>("got"), "3,30");

  Run("hub:Remove(listener)");  // a second wrapper of the same function finds the first
  ASSERT_EQ(hub.listeners.size(), 1u);
  hub.listeners.clear();
  // Back to the baseline, so the temporary wrapper made for Remove has released its reference as
  // well.
  EXPECT_EQ(LiveReferences(L), baseline);
}

TEST_F(ScriptFunctionTest, AFailingCallbackIsLoggedAndGivesTheDefault) {
  Run("double = function(v) return v * 2 end; broken = function(v) error('callback broke') end");
  // All three calls sit in one chunk, so the later ones run only if the failure of broken stays
  // inside its callback. It gives the default int, 0, while nil gives the -1 from Transform.
  Run("doubled = hub:Transform(double, 21); broken_result = hub:Transform(broken, 1); none = hub:Transform(nil, 1)");
  EXPECT_EQ(Global<int>("doubled"), 42);
  EXPECT_EQ(Global<int>("broken_result"), 0);
  EXPECT_EQ(Global<int>("none"), -1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "callback broke"));
}

TEST_F(ScriptFunctionTest, AFunctionThatOutlivesItsStateFailsCleanly) {
  // Held in an optional so that the Function can be made inside the block and destroyed at a
  // chosen point after its state has closed.
  std::optional<Function> kept;
  {
    State other;
    ASSERT_TRUE(other.Run("function F() return 1 end", "other"));
    kept = Function::Global(other, "F");
  }
  EXPECT_FALSE(kept->Call());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "after its state was closed"));
  kept.reset();  // releasing into a closed state touches nothing
}

TEST_F(ScriptFunctionTest, OnlyAFunctionWithAnEmptyBodyIsKnownToDoNothing) {
  // What counts is an empty body, whatever the parameters. A body whose work has no visible
  // effect, such as "local t = {}", still counts as doing something, and so do print and
  // string.len, which are C functions without a script body.
  const struct {
    const char* code;
    bool nothing;
  } cases[] = {
      {"F = function() end", true},
      {"F = function(a, b, c) end", true},
      {"F = function(...) end", true},
      {"function F(step) end", true},
      {"F = function() x = 1 end", false},
      {"F = function() return 1 end", false},
      {"F = function(a) return a end", false},
      {"F = function() error('no') end", false},
      {"F = function() F() end", false},
      {"local up = 0; F = function() up = up + 1 end", false},
      {"F = function() local t = {} end", false},
      {"F = print", false},
      {"F = string.len", false},
  };
  for (const auto& c : cases) {
    Run(c.code);
    EXPECT_EQ(Function::Global(state, "F").DoesNothing(), c.nothing) << c.code;
  }
  // An empty Function is not reported as doing nothing, so true means that a real function was
  // found and looked at.
  EXPECT_FALSE(Function{}.DoesNothing());
  std::optional<Function> kept;
  {
    State other;
    ASSERT_TRUE(other.Run("function F() end", "other"));
    kept = Function::Global(other, "F");
    EXPECT_TRUE(kept->DoesNothing());
  }
  EXPECT_FALSE(kept->DoesNothing());  // its state is closed
  // The answer comes without running script code: a replaced require is not asked.
  Run("require = function() error('asked') end; F = function() end");
  EXPECT_TRUE(Function::Global(state, "F").DoesNothing());
}

TEST_F(ScriptFunctionTest, TheProtectedCallHelperLeavesResultsOrNothing) {
  Run("function Pair(a) return a, a + 1 end; function Bad() error('bad') end");
  lua_getglobal(L, "Pair");
  lua_pushinteger(L, 4);
  // Takes one argument and asks for two results. The function and its argument leave the stack and
  // the results take their place: 4 at index 1 and 5 at index 2.
  ASSERT_TRUE(state.ProtectedCall(1, 2));
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_EQ(lua_tointeger(L, 2), 5);
  // Clears the results so that the check below sees just what the failed call leaves behind.
  lua_settop(L, 0);
  lua_getglobal(L, "Bad");
  EXPECT_FALSE(state.ProtectedCall(0, 1));
  // On failure neither the requested result nor the error message stays on the stack, so callers
  // have nothing to pop.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptFunctionTest, CallsFromACoroutineUseTheMainState) {
  Run(R"(
    co = coroutine.create(function() hub:Add(function(v) from_co = v end) coroutine.yield() end)
    coroutine.resume(co)
  )");
  // With co gone, the coroutine can be collected. A delegate that had kept the coroutine's own
  // lua_State would now call into freed memory, so it must hold the main state.
  Run("co = nil; collectgarbage()");
  hub.Fire(8);
  EXPECT_EQ(Global<int>("from_co"), 8);
}

TEST_F(ScriptFunctionTest, CallsNestedThroughCppEachSeeTheirOwnArgumentsAndErrors) {
  // C++ calls a script, which calls C++, which calls a script again, two levels
  // deep, and one inner call fails: each call gets its own arguments and results,
  // the failure stays inside its call, and later calls work as before.
  Run(R"(
    function Inner(n) if n > 5 then error("too deep") end return n * 2 end
    function Middle(n) return hub:Transform(Inner, n) + 1 end
    function Outer(n) return hub:Transform(Middle, n) * 10 + n end
  )");
  CachedFunction outer(state, "Outer");
  EXPECT_EQ(outer.Invoke<int>(2), std::optional<int>(52));  // (2 * 2 + 1) * 10 + 2
  EXPECT_EQ(outer.Invoke<int>(7), std::optional<int>(17));  // Inner fails and gives 0: (0 + 1) * 10 + 7
  EXPECT_NE(LogText().find("too deep"), std::string::npos) << LogText();
  // Inner gives 6, Middle 7 and Outer 7 * 10 + 3 = 73, so the failure in the call before has left
  // nothing behind.
  EXPECT_EQ(outer.Invoke<int>(3), std::optional<int>(73));
  EXPECT_TRUE(CachedFunction(state, "Inner").Call(1));
}

TEST_F(ScriptFunctionTest, ScriptsCalledFromCppRunAsOnTheMainThread) {
  // Here coroutine.running() gives nil on the main thread, and that is what a function called from
  // C++ must see.
  Run("function Where() return coroutine.running() == nil end");
  EXPECT_EQ(CachedFunction(state, "Where").Invoke<bool>(), std::optional<bool>(true));
  // The counter-check: inside a real coroutine the same test gives a value, so the result above is
  // not simply always nil.
  Run("co_sees = nil; local co = coroutine.create(function() co_sees = coroutine.running() ~= nil end); coroutine.resume(co)");
  EXPECT_TRUE(Global<bool>("co_sees"));
}

}  // namespace
}  // namespace zarn::script::test
