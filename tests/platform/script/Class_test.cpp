// A sample bound class that uses every kind of registration, driven from Lua.
#include "platform/script/Class.h"
#include "platform/script/Enum.h"

#include "ScriptTest.h"

#include <stdexcept>
#include <string>

namespace zarn::script::test {
namespace {

// Each way of binding a member has something to bind here: a plain field, a const field, a getter,
// a getter with a setter, overloads, functions that throw, and statics.
struct Item {
  Item() = default;
  // The made-up name shows which constructor ran: New(5) gives "item5", New(5, 'axe') gives "axe".
  explicit Item(int i) : id(i), name("item" + std::to_string(i)) {}
  Item(int i, std::string n) : id(i), name(std::move(n)) {}

  [[nodiscard]] const std::string& GetName() const { return name; }
  // Derived from id, so a script that writes id sees the change through this method: id 4 gives
  // 40.
  [[nodiscard]] int GetLevel() const { return id * 10; }
  [[nodiscard]] int GetWeight() const { return weight; }
  void SetWeight(int w) { weight = w; }
  void Rename(std::string_view n) { name = n; }

  // Each overload puts its own prefix in the result, so a test can tell which one was chosen.
  [[nodiscard]] std::string Cost(int n) const { return "int:" + std::to_string(n); }
  [[nodiscard]] std::string Cost(std::string_view s) const { return "string:" + std::string(s); }
  [[nodiscard]] std::string Cost(int a, int b) const { return "two:" + std::to_string(a + b); }
  [[nodiscard]] std::string Cost(const Item& other) const { return "item:" + other.name; }

  void Fail() const { throw std::runtime_error("no stock for " + name); }
  void FailOddly() const { throw 42; }  // not a std::exception

  static Item Find(int id) { return Item(id, "found"); }
  static int Twice(int n) { return 2 * n; }
  static std::string Twice(std::string_view s) { return std::string(s) + std::string(s); }
  static int Cap() { return cap; }
  static void SetCap(int c) { cap = c; }

  int id = 0;
  std::string name;
  // A const member removes the implicit copy assignment but leaves copy construction, so binding
  // code has to construct an Item and cannot assign one.
  const int serial = 7;
  int weight = 1;

  static int Count;
  static const int kMax;
  static int cap;
};

int Item::Count = 0;
const int Item::kMax = 99;
int Item::cap = 5;

// A table of static ints bound in one call (the shape of the column maps).
struct Columns {
  static int heroName;
  static int heroLevel;
};
int Columns::heroName = 3;
int Columns::heroLevel = 4;

// A free function bound as a method: the object before the colon becomes the first parameter, so
// a:Heavier(3) passes 3 as extra.
int Heavier(const Item& item, int extra) { return item.weight + extra; }

class ScriptClassTest : public ScriptTest {
protected:
  void SetUp() override {
    // Statics outlive a test, so values a script wrote in an earlier one must be put back before
    // the next.
    Item::Count = 0;
    Item::cap = 5;
    // All overloads of a name go into one Method or StaticMethod call, because registering a name
    // again replaces what was there. Resolve picks the overload whose address is meant, since
    // &Item::Cost alone is ambiguous.
    Class<Item>(L, "ZarnGamePlay", "Item")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<int, std::string>()
        .Property("id", &Item::id)
        .Property("serial", &Item::serial)  // const member: read-only
        .ReadOnly("name", &Item::GetName)
        .Property("weight", &Item::GetWeight, &Item::SetWeight)
        .Method("GetLevel", &Item::GetLevel)
        .Method("Rename", &Item::Rename)
        .Method("Heavier", &Heavier)
        .Method("Lighter", [](Item& item, int less) { return item.weight - less; })
        .Method("Cost", Resolve<std::string(int) const>(&Item::Cost), Resolve<std::string(std::string_view) const>(&Item::Cost),
                Resolve<std::string(int, int) const>(&Item::Cost), Resolve<std::string(const Item&) const>(&Item::Cost))
        .Method("Fail", &Item::Fail)
        .Method("FailOddly", &Item::FailOddly)
        .StaticField("Count", &Item::Count)
        .StaticField("Max", &Item::kMax)
        .StaticProperty("Cap", &Item::Cap, &Item::SetCap)
        .StaticProperty("Doubled", [] { return Item::cap * 2; })
        .StaticMethod("Find", &Item::Find)
        .StaticMethod("Twice", Resolve<int(int)>(&Item::Twice), Resolve<std::string(std::string_view)>(&Item::Twice));
    // Passes the addresses of the ints and not their values, so scripts and C++ work on the same
    // variables.
    Class<Columns>(L, "ZarnConfig", "HeroBaseIndexMapper")
        .StaticInts({{"heroName", &Columns::heroName}, {"heroLevel", &Columns::heroLevel}});
    Enum(L, "ZarnGamePlay", "BattleTypes", {{"None", 0}, {"PVE", 1}, {"PVP", 2}});
  }
};

TEST_F(ScriptClassTest, EveryRegistrationKindWorksFromLua) {
  // The object starts with id 3 and is set to 4, so GetLevel gives 40. The weight of 12 gives 12 +
  // 3 = 15 for Heavier and 12 - 2 = 10 for Lighter. Item.Cap = 8 goes through SetCap, and Doubled
  // then computes 16 from it.
  Run(R"(
    local Item = ZarnGamePlay.Item
    local a = Item.New(3, "sword")
    a.id = 4
    a.weight = 12
    a:Rename("blade")
    Item.Count = Item.Count + 5
    Item.Cap = 8
    result = table.concat({
      a.id, a.name, a.serial, a.weight, a:GetLevel(), a:Heavier(3), a:Lighter(2),
      Item.New().id, Item.New(2).name, Item.Find(9).name, Item.Max, Item.Cap, Item.Doubled,
      ZarnGamePlay.BattleTypes.PVE, ZarnGamePlay.BattleTypes[2],
      ZarnConfig.HeroBaseIndexMapper.heroName, ZarnConfig.HeroBaseIndexMapper.heroLevel,
      tostring(a == a), getmetatable(a)
    }, ",")
  )");
  // The last field comes from getmetatable(a), which gives the class name as a string and not the
  // metatable itself.
  EXPECT_EQ(Global<std::string>("result"), "4,blade,7,12,40,15,10,0,item2,found,99,8,16,1,PVP,3,4,true,ZarnGamePlay.Item");
  EXPECT_EQ(Item::Count, 5);
  EXPECT_EQ(Item::cap, 8);
}

TEST_F(ScriptClassTest, OverloadsAreChosenByArgumentCountAndKind) {
  Run("item = ZarnGamePlay.Item.New(1, 'shield')");
  // Three of the Cost calls take one argument and differ in its kind alone, so the count cannot
  // decide between them; item:Cost(2, 3) is settled by the count.
  const struct {
    const char* call;
    const char* expected;
  } cases[] = {
      {"item:Cost(4)", "int:4"},
      {"item:Cost('gold')", "string:gold"},
      {"item:Cost(2, 3)", "two:5"},
      {"item:Cost(ZarnGamePlay.Item.New(2, 'gem'))", "item:gem"},
      {"ZarnGamePlay.Item.Twice(21)", "42"},
      {"ZarnGamePlay.Item.Twice('ab')", "abab"},
      {"ZarnGamePlay.Item.New(5).name", "item5"},
      {"ZarnGamePlay.Item.New(5, 'axe').name", "axe"},
  };
  for (const auto& c : cases) {
    // tostring brings numbers and strings to one form, so the int overload of Twice can be
    // compared as the text "42".
    Run(std::string("out = tostring(") + c.call + ")");
    EXPECT_EQ(Global<std::string>("out"), c.expected) << c.call;
  }
}

TEST_F(ScriptClassTest, ACallThatFitsNoOverloadNamesTheClass) {
  Run("item = ZarnGamePlay.Item.New()");
  // The message lists the Lua types of the arguments without the receiver. New(1, 2) fails because
  // a number is not accepted for the std::string parameter, although Lua itself converts numbers
  // to strings freely.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"ZarnGamePlay.Item.New('a', 'b', 'c')", "no overload of ZarnGamePlay.Item.New takes (string, string, string)"},
      {"ZarnGamePlay.Item.New(1, 2)", "no overload of ZarnGamePlay.Item.New takes (number, number)"},
      {"item:Cost(true)", "no overload of ZarnGamePlay.Item.Cost takes (boolean)"},
      {"item:Cost(1, 'x')", "no overload of ZarnGamePlay.Item.Cost takes (number, string)"},
      {"ZarnGamePlay.Item.Twice()", "no overload of ZarnGamePlay.Item.Twice takes ()"},
  };
  // Searches for the message instead of comparing it whole, so text around it, such as a script
  // position, does not matter. The streamed ErrorOf runs the code a second time only when the
  // check fails.
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.call).find(c.message), std::string::npos) << c.call << ": " << ErrorOf(c.call);
}

TEST_F(ScriptClassTest, WritesThatTheClassDoesNotAllowAreScriptErrors) {
  Run("item = ZarnGamePlay.Item.New(1)");
  // Covers instance members, statics and an enumeration. Assigning a string to id names the
  // property and both types, while an unknown name is an error and does not create a new field.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"item.name = 'x'", "property 'name' of ZarnGamePlay.Item is read-only"},
      {"item.serial = 1", "property 'serial' of ZarnGamePlay.Item is read-only"},
      {"item.GetLevel = 1", "cannot assign to method 'GetLevel' of ZarnGamePlay.Item"},
      {"item.colour = 'red'", "ZarnGamePlay.Item has no property 'colour'"},
      {"item.id = 'x'", "bad value for ZarnGamePlay.Item.id (number expected, got string)"},
      {"ZarnGamePlay.Item.Max = 1", "property 'Max' of ZarnGamePlay.Item is read-only"},
      {"ZarnGamePlay.Item.Doubled = 1", "property 'Doubled' of ZarnGamePlay.Item is read-only"},
      {"ZarnGamePlay.Item.Find = nil", "cannot assign to method 'Find' of ZarnGamePlay.Item"},
      {"ZarnGamePlay.BattleTypes.PVE = 5", "enumeration ZarnGamePlay.BattleTypes is read-only"},
  };
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.code).find(c.message), std::string::npos) << c.code << ": " << ErrorOf(c.code);
  // The refused writes must also have had no effect, on the C++ constant as well as on the
  // enumeration read next.
  EXPECT_EQ(Item::kMax, 99);
  Run("enum_pve = ZarnGamePlay.BattleTypes.PVE");
  EXPECT_EQ(Global<int>("enum_pve"), 1);
}

TEST_F(ScriptClassTest, BadArgumentsAreReportedTheWayLuaReportsThem) {
  Run("item = ZarnGamePlay.Item.New(1)");
  // Arguments are counted after the receiver, so the missing number in item:Heavier() is #1. A
  // call with a dot and no object fails on the receiver itself. 1e20 is beyond an int and 0/0 is
  // NaN, and both must be refused before the conversion to int, which C++ leaves undefined for
  // them.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"item:Rename(5)", "bad argument #1 to 'Rename' (string expected, got number)"},
      {"item:Heavier()", "bad argument #1 to 'Heavier' (number expected, got no value)"},
      {"item.GetLevel()", "ZarnGamePlay.Item expected, got no value"},
      {"item.GetLevel(5)", "ZarnGamePlay.Item expected, got number"},
      {"ZarnGamePlay.Item.Find(1e20)", "number out of range"},
      {"ZarnGamePlay.Item.Find(0/0)", "number out of range"},
  };
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.code).find(c.message), std::string::npos) << c.code << ": " << ErrorOf(c.code);
}

TEST_F(ScriptClassTest, ACppExceptionReachesTheScriptsPcallWithItsMessage) {
  Run(R"(
    local ok, err = pcall(function() ZarnGamePlay.Item.New(1, "bow"):Fail() end)
    caught = tostring(ok) .. " " .. err
  )");
  const auto caught = Global<std::string>("caught");
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(caught.rfind("false ", 0), 0u) << caught;
  EXPECT_NE(caught.find("test:2: no stock for bow"), std::string::npos) << caught;
}

TEST_F(ScriptClassTest, AnExceptionOfAnotherKindIsStillAScriptErrorAndTheStateGoesOn) {
  // The thrown int has no message to pass on, so a general text takes its place.
  EXPECT_NE(ErrorOf("ZarnGamePlay.Item.New(1):FailOddly()").find("C++ exception"), std::string::npos);
  Run("after = ZarnGamePlay.Item.New(2).id");
  EXPECT_EQ(Global<int>("after"), 2);
}

TEST_F(ScriptClassTest, StaticFieldsWrittenFromLuaAreSeenInCpp) {
  // heroName starts at 3 and becomes 13. The checks below read the C++ variables directly, so a
  // write that stayed on the Lua side would fail.
  Run(R"(
    local M = ZarnConfig.HeroBaseIndexMapper
    M.heroName = M.heroName + 10
    ZarnGamePlay.Item.Count = 42
  )");
  EXPECT_EQ(Columns::heroName, 13);
  EXPECT_EQ(Columns::heroLevel, 4);
  EXPECT_EQ(Item::Count, 42);
  Columns::heroLevel = 9;  // and C++ writes are seen by the scripts
  Run("level = ZarnConfig.HeroBaseIndexMapper.heroLevel");
  EXPECT_EQ(Global<int>("level"), 9);
  Columns::heroName = 3;
}

TEST_F(ScriptClassTest, ValueObjectsAreCopies) {
  Item cpp(1, "cpp");
  // Push by value gives the script its own Item, so setting copy.id to 50 leaves cpp.id at 1.
  Push(L, cpp);
  lua_setglobal(L, "copy");
  Run("copy.id = 50; same = ZarnGamePlay.Item.New(1); other = ZarnGamePlay.Item.New(1); equal = (same == other)");
  EXPECT_EQ(cpp.id, 1);
  EXPECT_EQ(Global<Item>("copy").id, 50);
  // Both objects were made by New(1) and hold the same values, but == compares identity and not
  // content.
  EXPECT_FALSE(Global<bool>("equal"));
}

TEST_F(ScriptClassTest, RegisteringAgainAddsMembersToTheSameClass) {
  // The same C++ type under the same name reopens the class. GetLevel from SetUp must still work
  // beside the new method: 4 * 10 = 40.
  Class<Item>(L, "ZarnGamePlay", "Item").Method("Later", [](const Item& item) { return item.id + 1; });
  Run("later = ZarnGamePlay.Item.New(4):Later(); level = ZarnGamePlay.Item.New(4):GetLevel()");
  EXPECT_EQ(Global<int>("later"), 5);
  EXPECT_EQ(Global<int>("level"), 40);
  // One C++ type belongs to one script class, so binding Item under a second module name throws.
  EXPECT_THROW(Class<Item>(L, "ZarnAux", "Item"), ScriptError);
}

TEST_F(ScriptClassTest, AMemberRegisteredAgainUnderTheSameNameReplacesTheOldOne) {
  // Property reads go through an index beside the members table: it must follow
  // a property replaced by a method, a method by a property, and a new property.
  Class<Item>(L, "ZarnGamePlay", "Item")
      .Method("weight", [](const Item& item) { return item.weight * 100; })
      .ReadOnly("GetLevel", [](const Item& item) { return item.id * 1000; })
      .ReadOnly("id", [](const Item& item) { return -item.id; })
      .StaticMethod("Count", [] { return 77; });
  // weight is now a method giving 1 * 100, GetLevel a property giving 3 * 1000, id reads as -3,
  // and the static field Count has become a method. Inside the lambdas item.weight and item.id are
  // the C++ fields, which the new registrations do not touch.
  Run(R"(
    local item = ZarnGamePlay.Item.New(3)
    out = item:weight() .. "," .. item.GetLevel .. "," .. item.id .. "," .. ZarnGamePlay.Item.Count()
  )");
  EXPECT_EQ(Global<std::string>("out"), "100,3000,-3,77");
}

TEST_F(ScriptClassTest, MemberAccessThroughTheDebugLibraryChecksItsReceiver) {
  // The metatable is hidden from getmetatable, but the debug library reaches it;
  // a foreign value as the receiver must be refused, never read as an object.
  const struct {
    // A Lua expression, pasted into the scripts below. The list mixes userdata of other types with
    // plain values; the expression with next gives the number 1.
    const char* receiver;
  } cases[] = {{"io.stdout"}, {"newproxy(true)"}, {"next(debug.getregistry(), nil) and 1"}, {"'a string of some length'"},
               {"{}"}, {"42"}};
  for (const auto& c : cases) {
    const std::string receiver = c.receiver;
    // Calls __index directly with the foreign value, as a property read would.
    const std::string read = "local mt = debug.getmetatable(ZarnGamePlay.Item.New(1)); return mt.__index(" + receiver + ", 'id')";
    EXPECT_NE(ErrorOf(read).find("ZarnGamePlay.Item expected"), std::string::npos) << receiver << ": " << ErrorOf(read);
    // Fetches the method through a proper object first, so that the check under test is the one in
    // the method call and not the one in __index.
    const std::string call = "local mt = debug.getmetatable(ZarnGamePlay.Item.New(1)); return mt.__index(ZarnGamePlay.Item.New(1), 'GetLevel')(" +
                             receiver + ")";
    EXPECT_NE(ErrorOf(call).find("ZarnGamePlay.Item expected"), std::string::npos) << receiver << ": " << ErrorOf(call);
  }
  // Light userdata are refused too: the registry's keys include some.
  EXPECT_NE(ErrorOf(R"(
    local light
    for k in pairs(debug.getregistry()) do if type(k) == "userdata" and not getmetatable(k) then light = k end end
    assert(light, "no light userdata key")
    return debug.getmetatable(ZarnGamePlay.Item.New(1)).__index(light, 'id'))")
                .find("expected"),
            std::string::npos);
}

TEST_F(ScriptClassTest, EnumerationsGiveMembersByNameAndValue) {
  // The names give 0, 1 and 2, the values 0 and 1 give "None" and "PVE", and an unknown name or
  // value reads as nil without an error.
  Run(R"(
    local T = ZarnGamePlay.BattleTypes
    out = T.None .. T.PVE .. T.PVP .. T[0] .. T[1] .. tostring(T.Missing) .. tostring(T[7])
  )");
  EXPECT_EQ(Global<std::string>("out"), "012NonePVEnilnil");
}

}  // namespace
}  // namespace zarn::script::test
