// JSON values to and from Lua.
#include "platform/script/ScriptJson.h"

#include "platform/script/Class.h"
#include "platform/script/Function.h"

#include "ScriptTest.h"

namespace zarn::script::test {
namespace {

using Json = zarn::io::Json;

// Takes and returns Json, so a single call from a script converts a table to JSON and back again.
struct Store {
  static Json Echo(const Json& value) { return value; }
};

class ScriptJsonTest : public ScriptTest {};

TEST_F(ScriptJsonTest, ValuesSurviveARoundTrip) {
  const char* cases[] = {
      R"({"a":1,"b":[1,2,{"c":"x"}],"d":{"e":true,"f":false}})",
      R"([1,2.5,-3,"s",[1],{"k":[null,2]}])",
      R"({"big":9007199254740992,"neg":-42,"text":"a\u0000b"})",
      R"("plain")",
      R"(12)",
      R"(true)",
  };
  for (const char* text : cases) {
    Json in = Json::parse(text);
    if (in.is_object()) in = Json::parse(in.dump());  // members come back in key order; these are sorted already
    PushJson(L, in);
    // ToJson leaves the value on the stack, so it has to be popped afterwards.
    const Json out = ToJson(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(out, in) << text << " -> " << out.dump();
  }
}

TEST_F(ScriptJsonTest, ScriptTablesBecomeJson) {
  // Only keys running from 1 without a gap make an array. A missing 2 or an extra "x" turns the
  // table into an object, and its number keys become strings such as "1".
  const struct {
    const char* lua;
    const char* json;
  } cases[] = {
      {"{}", "{}"},  // an empty table is an empty object
      {"{3, 4, 5}", "[3,4,5]"},
      {"{[1] = 'a', [3] = 'c'}", R"({"1":"a","3":"c"})"},
      {"{1, 2, x = 3}", R"({"1":1,"2":2,"x":3})"},
      {"{z = 1, a = {b = 1.5}}", R"({"a":{"b":1.5},"z":1})"},
      {"{1, json_null, 3}", "[1,null,3]"},
      {"nil", "null"},
      {"2^40", "1099511627776"},
  };
  // A null light userdata stands for JSON null inside a table, where assigning nil would store
  // nothing. The global has to exist before the loop runs the case that uses it.
  lua_pushlightuserdata(L, nullptr);
  lua_setglobal(L, "json_null");
  for (const auto& c : cases) {
    Run(std::string("value = ") + c.lua);
    lua_getglobal(L, "value");
    EXPECT_EQ(ToJson(L, -1).dump(), c.json) << c.lua;
    lua_pop(L, 1);
  }
}

TEST_F(ScriptJsonTest, NullKeepsArrayPositionsAndIsNilAtTheTop) {
  // A nil in the middle would leave a hole, and Lua may then report a length of 1 or 3. The
  // userdata placeholder keeps the length at 3.
  PushJson(L, Json::parse(R"([1,null,3])"));
  lua_setglobal(L, "list");
  PushJson(L, Json(nullptr));
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  Run("length = #list; middle_is_null = type(list[2]) == 'userdata'");
  EXPECT_EQ(Global<int>("length"), 3);
  EXPECT_TRUE(Global<bool>("middle_is_null"));
}

TEST_F(ScriptJsonTest, ValuesThatCannotBeJsonAreArgumentErrors) {
  // The third case returns a table that contains itself. The conversion ends at a depth limit,
  // which is why the message names both deep nesting and a cycle.
  const struct {
    const char* lua;
    const char* message;
  } cases[] = {
      {"{f = print}", "cannot convert a function to JSON"},
      {"{[true] = 1}", "cannot convert a table with boolean keys to JSON"},
      {"(function() local t = {} t.self = t return t end)()", "nested too deep (or a cycle)"},
      {"coroutine.create(print)", "cannot convert a thread to JSON"},
  };
  for (const auto& c : cases) {
    Run(std::string("value = ") + c.lua);
    lua_getglobal(L, "value");
    try {
      (void)ToJson(L, -1);
      // Reached when ToJson throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.lua;
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.lua << ": " << e.what();
    }
    lua_pop(L, 1);
  }
}

TEST_F(ScriptJsonTest, JsonCrossesBoundFunctionsAndScriptCalls) {
  Class<Store>(L, "ZarnNet", "Store").StaticMethod("Echo", &Store::Echo);
  // pcall returns false and then the message, and select(2, ...) keeps the message. Storing the
  // result in a local first keeps the call to Echo from being a tail call, which would remove the
  // calling function's frame.
  Run(R"(
    echoed = ZarnNet.Store.Echo({route = "connector.push", body = {gold = 5}}).body.gold
    function OnPush(route, message) return route .. ":" .. message.items[2] end
    bad = select(2, pcall(function() local r = ZarnNet.Store.Echo({print}) return r end))
  )");
  EXPECT_EQ(Global<int>("echoed"), 5);
  EXPECT_NE(Global<std::string>("bad").find("bad argument #1 to 'Echo' (cannot convert a function to JSON)"), std::string::npos)
      << Global<std::string>("bad");
  // The Json argument arrives in the script as a table. Lua counts from 1, so items[2] is "b".
  const auto reply = Function::Global(state, "OnPush").Invoke<std::string>("onItems", Json::parse(R"({"items":["a","b"]})"));
  EXPECT_EQ(reply, "onItems:b");
}

}  // namespace
}  // namespace zarn::script::test
