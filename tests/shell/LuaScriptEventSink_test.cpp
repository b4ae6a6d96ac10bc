/*
 * Drives the script sink against a live Lua state, through the same bus that other code posts to.
 * The fixture runs a small script whose two dispatchers write what they receive into one Lua
 * global, and the tests compare that global with expected text. Order matters: the script runs
 * first, its functions are looked up next, and events pass only once the startup flag is set.
 */
#include "shell/LuaScriptEventSink.h"

#include "ScriptEventSinkRecorder.h"
#include "platform/engine/Log.h"
#include "platform/script/ObjectArray.h"
#include "platform/script/State.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

using ZarnNotification::Events;
using ZarnNotification::LuaScriptEventSink;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::io::Json;

namespace {

// Each dispatcher appends "function id:what it got;" to the global `seen`.
constexpr std::string_view kEntrance = R"lua(
  seen = ""
  local function describe(args)
    if args == nil then return "none" end
    local parts = { tostring(args.Length) }
    for i = 1, args.Length do
      local v = args[i]
      if type(v) == "table" then v = "{msg=" .. tostring(v.msg) .. "}" end
      parts[#parts + 1] = tostring(v)
    end
    return table.concat(parts, ",")
  end
  function DistributeCSEvents(id, args)
    if id == 999 then error("the logout handler broke") end
    seen = seen .. "cs " .. id .. ":" .. describe(args) .. ";"
  end
  function DistributeIGBEvents(id, args)
    seen = seen .. "igb " .. id .. ":" .. describe(args) .. ";"
  end
)lua";

struct LuaScriptEventSinkTest : testing::Test {
  void SetUp() override {
    zarn::test::ResetBus();
    ASSERT_TRUE(state.Run(kEntrance, "entrance"));
    sink->LookUpFunctions(state);
    bus.SetScriptEventSink(sink);
  }
  void TearDown() override { zarn::test::ResetBus(); }

  // The text is copied into `out` before the pop, because Lua guarantees the pointer only while
  // the value is on the stack. The pop leaves the stack as it was found.
  std::string Seen() {
    lua_getglobal(state.L(), "seen");
    std::string out = lua_isstring(state.L(), -1) ? lua_tostring(state.L(), -1) : "";
    lua_pop(state.L(), 1);
    return out;
  }

  zarn::script::State state;
  std::shared_ptr<LuaScriptEventSink> sink = std::make_shared<LuaScriptEventSink>();
  NotificationCenter& bus = NotificationCenter::GetInstance();
};

ScriptArgs Args(std::initializer_list<Json> values) {
  ScriptArgs args;
  for (const auto& v : values) args.elements.emplace_back(v);
  return args;
}

}  // namespace

TEST_F(LuaScriptEventSinkTest, EventsReachTheScriptsOnlyWhileTheyAreUp) {
  bus.PostNotificationToLUA(Events::LUA_EVENT_HOURLY_AlARM, nullptr);
  bus.PostIGBEvents(Events::IGB_EVENT_PLAYER_COIN);
  EXPECT_EQ(Seen(), "");

  sink->SetLuaStartupSuccess(true);
  bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_GAME, nullptr);
  const ScriptArgs empty;
  bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_BATTLEFIELD, &empty);
  const ScriptArgs chat = Args({Json{{"msg", "hi"}}});
  bus.PostNotificationToLUA(Events::LUA_EVENT_ONCHAT, &chat);
  const ScriptArgs notice = Args({Json(5), Json(R"({"type":8})")});
  bus.PostNotificationToLUA(Events::LUA_EVENT_DOWN_NPUSH_MSG, &notice);
  bus.PostIGBEvents(Events::IGB_EVENT_HERO_STAR_UP);
  bus.PostIGBEvents(Events::IGB_EVENT_HERO_LEVEL_UP, Json(10021));
  // A null argument reaches the script as nil (`none`), an empty array as a table of Length 0.
  // JSON text stays a string: event 53 has Length 2, then 5, then the unparsed text. An IGB event
  // posted without data still carries one element, nil. The two posts made before startup are
  // absent, so they were dropped, not queued.
  const std::string delivered =
      "cs 6:none;cs 24:0;cs 1:1,{msg=hi};cs 53:2,5,{\"type\":8};igb 6110:1,nil;igb 6000:1,10021;";
  EXPECT_EQ(Seen(), delivered);

  sink->SetLuaStartupSuccess(false);  // the state is disposed
  bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_GAME, nullptr);
  EXPECT_EQ(Seen(), delivered);
}

TEST_F(LuaScriptEventSinkTest, AHostObjectGoesOverAsItIs) {
  sink->SetLuaStartupSuccess(true);
  ScriptArgs args = Args({Json(7)});
  args.elements.emplace_back(std::any(zarn::script::Any(std::string("red point"))));
  args.elements.emplace_back(std::any(42));  // not for the scripts: nil, with a warning
  LogCapture log;
  bus.PostNotificationToLUA(Events::LUA_EVENT_IGB_INIT, &args);
  // The rejected element keeps its place: Length is 3 and the third value reads as nil. The script
  // counts by Length, so a trailing nil still shows.
  EXPECT_EQ(Seen(), "cs 996:3,7,red point,nil;");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown kind"));
}

TEST_F(LuaScriptEventSinkTest, ScriptErrorsAndMissingFunctionsStopAtTheBoundary) {
  sink->SetLuaStartupSuccess(true);
  LogCapture log;
  EXPECT_NO_THROW(bus.PostNotificationToLUA(Events::LUA_EVENT_LOGOUT_GAME, nullptr));
  EXPECT_TRUE(log.Contains("the logout handler broke"));

  // Looking up again once the global is gone leaves the sink without an IGB dispatcher. The log is
  // cleared so that the warning must come from the next post.
  ASSERT_TRUE(state.Run("DistributeIGBEvents = nil", "reload"));
  sink->LookUpFunctions(state);
  log.Clear();
  EXPECT_NO_THROW(bus.PostIGBEvents(Events::IGB_EVENT_PLAYER_COIN));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "DistributeIGBEvents is not defined: script event 6015 dropped"));
  bus.PostNotificationToLUA(Events::LUA_EVENT_REFRESH_MAIL, nullptr);  // the other still works
  // Event 999 left no entry, as its dispatcher raised the error before appending to `seen`.
  EXPECT_EQ(Seen(), "cs 111:none;");
}
