/*
 * Tests the table API as scripts see it, by running Lua chunks whose asserts decide the result. A
 * JSON description is compiled into a table file in a temporary folder and loaded into a store,
 * and a chunk then reads it through the bound classes. Each test has its own folder and script
 * state, but BinLoader::Instance, Configs, the column maps and the GlobalSetting object are shared
 * by the process, so a chunk and the C++ code around it work on the same data. The bindings must
 * be registered before a chunk uses them, which the fixture does in SetUp.
 */
#include "config/TableScriptAccess.h"

#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/GlobalSetting.h"
#include "config/IndexMappers.h"
#include "platform/engine/Log.h"
#include "platform/script/State.h"
#include "platform/script/Stack.h"

#include "TableJsonCompiler.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zarn::engine::LogCapture;
using zarn::script::Push;

// One table of every cell kind; the columns lie at positions 0 to 12.
constexpr std::string_view kFixture = R"({"tables":[{
  "name": "script_fixture", "number": 299,
  "columns": [
    {"name": "id", "kind": "Int"},
    {"name": "i", "k": 1, "kind": "Int"},
    {"name": "f", "k": 2, "kind": "Float"},
    {"name": "s", "k": 3, "kind": "String"},
    {"name": "ia", "k": 4, "kind": "IntArray1D"},
    {"name": "fa", "k": 5, "kind": "FloatArray1D"},
    {"name": "sa", "k": 6, "kind": "StringArray1D"},
    {"name": "i2", "k": 7, "kind": "IntArray2D"},
    {"name": "f2", "k": 8, "kind": "FloatArray2D"},
    {"name": "s2", "k": 9, "kind": "StringArray2D"},
    {"name": "io", "k": 10, "kind": "StringIntObject"},
    {"name": "fo", "k": 11, "kind": "StringFloatObject"},
    {"name": "so", "k": 12, "kind": "StringStringObject"}],
  "rows": [
    [7, 42, 1.5, "h\u00e9llo \ud83d\ude00", [1, -2, 3], [0.5, 2, 0.1], ["a", 5, 1.5, null],
     [[1, 2], [], [3]], [[0.25], [1, 2.5]], [["x", "y"], [], ["z"]],
     {"hp": 10, "mp": 2.5}, {"a": 1.5, "b": 2}, {"k": "v", "n": 3}],
    [9, -1, 0.1, "", [], [], [], [], [], [], {}, {}, {}],
    [7, 5, 2, "dup", [], [], [], [], [], [], {}, {}, {}]]
}]})";

// The id column and k 1 to 12. It presizes the expected Lua table; the script chunks repeat the
// number as a literal, so a new fixture column means changing those as well.
constexpr int kColumns = 13;

// A temporary table file and a script state with the tables bound.
class ScriptTables : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite name, test name and process id keep the folders of test processes running at the same
    // time apart, so one cannot remove the files of another.
    folder_ = std::filesystem::temp_directory_path() / fmt::format("zarn_{}_{}_{}", test->test_suite_name(), test->name(), ::getpid());
    std::filesystem::create_directories(folder_);
    RegisterTableScriptAccess(state_.L());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Compiles a table description into the folder, as `name`.
  std::string Write(std::string_view json, const std::string& name) {
    // The caller picks the file name because the tests that load a whole folder rely on the order
    // a.bbb, b.bbb for their table indices.
    const auto path = (folder_ / name).string();
    CompileTableFile(json, path);
    return path;
  }
  // The tests address their table as index 0 afterwards, even when an earlier test has already
  // loaded tables into the same shared store.
  void LoadInto(BinLoader& store, std::string_view json) {
    const std::string files[] = {Write(json, "tables.bbb")};
    store.LoadTableFiles(files);
  }

  // Runs a chunk; on failure the logged script error is the message.
  ::testing::AssertionResult Run(std::string_view code) {
    // The capture has to exist before the chunk runs, since a script error is reported through the
    // log and Run of the state returns just success or failure.
    LogCapture log;
    if (state_.Run(code, "test")) return ::testing::AssertionSuccess();
    std::string lines;
    for (const auto& line : log.Lines()) lines += line.text + "\n";
    return ::testing::AssertionFailure() << lines;
  }
  // Pops the value on top of the Lua stack into a global, so the caller must have pushed exactly
  // the value it wants to name.
  void SetGlobal(const char* name) { lua_setglobal(state_.L(), name); }

  std::filesystem::path folder_;
  zarn::script::State state_;
};

// Pushes a key/value object as a script table, as the tests expect it.
template <class V> void PushObject(lua_State* L, const TableObject<V>& object) {
  lua_createtable(L, 0, 0);
  for (const auto& [key, value] : object) {
    Push(L, key);
    Push(L, value);
    // Takes the key and the value off the stack and leaves the table on top, ready for the next
    // pair or, after the loop, for the caller to store.
    lua_rawset(L, -3);
  }
}

// Pushes every cell of a row as the C++ readers give it, in the kinds of the
// fixture's columns.
void PushExpectedRow(lua_State* L, const BinLoader& store, int t, int row) {
  // This table stays on the stack as the one result. Everything pushed below is taken off again by
  // set, which keeps the row at the fixed place that set expects.
  lua_createtable(L, kColumns, 0);
  // Expects the cell on top and the row just beneath it. Lua lists start at 1, so column 0 goes to
  // slot 1 and column 12 to slot 13.
  auto set = [&](int column) { lua_rawseti(L, -2, column + 1); };
  // A 2D cell refers to a list of 1D references, so it is read in two steps: GetPolyArray1D
  // fetches the k-th inner reference and read turns that into values. An empty inner array stays
  // in the result as an empty list.
  auto rows = [&](int column, auto read) {
    const auto ref = store.GetQXPolyArray2DField(t, row, column);
    // The element type is taken from what read returns for a 1D reference, which lets one lambda
    // serve ints, floats and texts; the call inside decltype is not executed.
    std::vector<decltype(read(StaticConfigStructures::QXPolyArray{}))> values;
    for (int k = 0; k < ref.length; ++k) values.push_back(read(store.GetPolyArray1D(ref, k, t)));
    Push(L, values);
    set(column);
  };
  // The comma operator finishes the push before set runs, and set needs the value to be on the
  // stack already.
  Push(L, store.GetIntField(t, row, 0)), set(0);
  Push(L, store.GetIntField(t, row, 1)), set(1);
  Push(L, store.GetFloatField(t, row, 2)), set(2);
  Push(L, store.GetString(store.GetQXStringField(t, row, 3), t)), set(3);
  Push(L, store.GetIntArray1D(store.GetQXPolyArrayField(t, row, 4), t)), set(4);
  Push(L, store.GetFloatArray1D(store.GetQXPolyArrayField(t, row, 5), t)), set(5);
  Push(L, store.GetStringArray1D(store.GetQXPolyArrayField(t, row, 6), t)), set(6);
  rows(7, [&](auto a) { return store.GetIntArray1D(a, t); });
  rows(8, [&](auto a) { return store.GetFloatArray1D(a, t); });
  rows(9, [&](auto a) { return store.GetStringArray1D(a, t); });
  PushObject(L, store.GetIntObject(store.GetQXPolyObjectField(t, row, 10), t)), set(10);
  PushObject(L, store.GetFloatObject(store.GetQXPolyObjectField(t, row, 11), t)), set(11);
  PushObject(L, store.GetStringObject(store.GetQXPolyObjectField(t, row, 12), t)), set(12);
}

// Defines the global function same, which later chunks of the same test can call because they
// share one script state. The first loop compares the values under the keys of a, and the second
// finds keys that exist in b alone. Error level 2 reports the position of the caller instead of a
// line inside same.
constexpr std::string_view kDeepEqual = R"(
function same(a, b, path)
  path = path or "value"
  if type(a) ~= type(b) then error(path .. ": " .. tostring(a) .. " vs " .. tostring(b), 2) end
  if type(a) ~= "table" then
    if a ~= b then error(path .. ": " .. tostring(a) .. " vs " .. tostring(b), 2) end
    return
  end
  for k, v in pairs(a) do same(v, b[k], path .. "." .. tostring(k)) end
  for k, v in pairs(b) do if a[k] == nil then error(path .. "." .. tostring(k) .. " missing", 2) end end
end
)";

// The script asks with pairs of kind and column, where the kind is a number: 0, 1, 2 for Int,
// Float, String; 3, 4, 5 for the int 1D array, 2D array and object; 6 to 8 for the same shapes of
// floats and 9 to 11 for texts. ipairs counts from 1, so column - 1 gives the position. The
// literal spot checks catch a mistake that the C++ readers and the bound call have in common. They
// also show that the number 5 in a text array reads as "5", while the number 3 in a text object
// reads as "".
TEST_F(ScriptTables, AWholeRowReadsAsTheCppReadersReadIt) {
  BinLoader& store = BinLoader::Instance();
  LoadInto(store, kFixture);
  // Row 0 is addressed by index here, whereas the script looks up id 7, which rows 0 and 2 both
  // carry. The two agree only if the first row with an id wins.
  PushExpectedRow(state_.L(), store, 0, 0);
  SetGlobal("expected");
  // A fatal check, because the next chunk calls same and would fail with a misleading error if it
  // were not defined.
  ASSERT_TRUE(Run(kDeepEqual));
  // Kinds by column: Int, Int, Float, String, IntArray1D, FloatArray1D,
  // StringArray1D, IntArray2D, FloatArray2D, StringArray2D and the objects.
  EXPECT_TRUE(Run(R"(
    local store = BinLoader.Instance
    local kinds = { 0, 0, 1, 2, 3, 6, 9, 4, 7, 10, 5, 8, 11 }
    local params = {}
    for column, kind in ipairs(kinds) do params[#params + 1] = kind; params[#params + 1] = column - 1 end
    local row = store:GetStaticItemForLuaById(7, 0, params)
    assert(#row == 13)
    same(row, expected, "row")
    -- Spot checks against the fixture itself.
    assert(row[2] == 42 and row[3] == 1.5 and row[4] == "h\195\169llo \240\159\152\128")
    assert(row[7][1] == "a" and row[7][2] == "5" and row[7][3] == "1.5" and row[7][4] == nil)
    assert(#row[8] == 3 and #row[8][2] == 0 and row[8][3][1] == 3)
    assert(row[10][1][2] == "y" and #row[10][2] == 0 and row[10][3][1] == "z")
    assert(row[11].hp == 10 and row[12].b == 2 and row[13].k == "v" and row[13].n == "")
  )"));
}

TEST_F(ScriptTables, PackageParamsAreValidatedBeforeAnyCellIsRead) {
  LoadInto(BinLoader::Instance(), kFixture);
  LogCapture log;
  // An empty parameter list gives an empty table even for the absent id 8, so no row is needed
  // when no cell is asked for. A kind outside 0 to 11 leaves a gap and does not shift the rest:
  // the pairs (12, 1), (0, 1), (-1, 2) give nil, -1, nil.
  EXPECT_TRUE(Run(R"(
    local store = BinLoader.Instance
    local two = store:GetStaticItemForLuaById(7, 0, { 0, 1, 2, 3 })
    assert(#two == 2 and two[1] == 42 and two[2] == "h\195\169llo \240\159\152\128")
    -- An odd-length list and an absent id are errors naming the table and the id.
    local ok, err = pcall(store.GetStaticItemForLuaById, store, 7, 0, { 0, 1, 2 })
    assert(not ok and err:find("id 7, table 0 \"script_fixture\"", 1, true) and err:find("3 parameters", 1, true), err)
    ok, err = pcall(store.GetStaticItemForLuaById, store, 8, 0, { 0, 1 })
    assert(not ok and err:find("id 8, table 0 \"script_fixture\"", 1, true) and err:find("no row", 1, true), err)
    local empty = store:GetStaticItemForLuaById(8, 0, {})
    assert(type(empty) == "table" and #empty == 0)
    local mixed = store:GetStaticItemForLuaById(9, 0, { 12, 1, 0, 1, -1, 2 })
    assert(mixed[1] == nil and mixed[2] == -1 and mixed[3] == nil)     -- kinds outside the list give nil
  )"));
  // The chunk caught the error with pcall, yet it must be logged too. Run has a capture of its own
  // during the call, so this also relies on the outer capture receiving the lines.
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "GetStaticItemForLuaById(id 8, table 0"));
  // A column outside the row is an error of the call, not a crash.
  EXPECT_FALSE(Run("BinLoader.Instance:GetStaticItemForLuaById(7, 0, { 0, 40 })"));
  // The table index is checked like the column: 57 is far beyond the one table of the fixture, and
  // the call must fail as a script error.
  EXPECT_FALSE(Run("BinLoader.Instance:GetStaticItemForLuaById(7, 57, { 0, 1 })"));
}

TEST_F(ScriptTables, IdsCellsAndPoolsThroughTheBoundStore) {
  LoadInto(BinLoader::Instance(), kFixture);
  // Ids come back in row order with duplicates kept, so 7 appears twice. Plain field calls take a
  // row index and those ending in AsId take an id, which is why row 2, hidden behind the first id
  // 7, is read by index to get "dup". The last meta id is 299 * 100000 + 1000 + 12 = 29901012. An
  // inner index equal to the length gives an empty reference, not an error. The handmade text
  // reference reads "h" because the first text of the fixture starts the text pool.
  EXPECT_TRUE(Run(R"(
    local store = BinLoader.Instance
    local ids = store:GetIdsByConfigTableIndex(0, 0)
    assert(#ids == 3 and ids[1] == 7 and ids[2] == 9 and ids[3] == 7)
    assert(store:GetObjectCount(0) == 3 and store:GetIdIndex(0, 9) == 1 and store:GetIdIndex(0, 8) == -1)
    assert(store:IsIdExist(0, 7) and not store:IsIdExist(0, 8))
    assert(store:GetIntFieldAsId(0, 9, 1) == -1)
    local text = store:GetQXStringField(0, 2, 3)
    assert(BinLoader.GetString(text, 0) == "dup")
    local columns = store:GetFieldORInfo(0)
    assert(#columns == 13 and columns[1].metaId == 29900001 and columns[13].metaId == 29901012)
    assert(store:GetStructureSize(0) == columns[13].start + columns[13].length)
    local rows = store:GetQXPolyArray2DField(0, 0, 7)
    assert(rows.length == 3)
    local past = BinLoader.GetPolyArray1D(rows, 3, 0)
    assert(past.length == 0 and #BinLoader.GetIntArray1D(past, 0) == 0)
    local o = BinLoader.GetFloatObject(store:GetQXPolyObjectFieldAsId(0, 7, 11), 0)
    assert(o.a == 1.5 and o.b == 2)
    local made = StaticConfigStructures.QXString.New()
    made.index, made.length = 0, 1
    assert(BinLoader.GetString(made, 0) == "h")
  )"));
  EXPECT_FALSE(Run("BinLoader.Instance:GetIntFieldAsId(0, 8, 1)"));  // absent id
}

TEST_F(ScriptTables, HandlesAndColumnMapsAreSharedWithCpp) {
  // Both values are read at run time because they depend on what earlier tests in the process
  // loaded; the chunk gets them spliced in as literals.
  const int handle = Configs::ItemBase;
  const int field = FunctionUnlockIndexMapper::unlockLevel;
  EXPECT_TRUE(Run(R"(
    assert(Configs.ItemBase == )" + std::to_string(handle) + R"()
    Configs.ItemBase = 42
    assert(FunctionUnlockIndexMapper.unlockLevel == )" + std::to_string(field) + R"()
    FunctionUnlockIndexMapper.unlockLevel = 7
    PanelIndexMapper.path = 3
  )"));
  EXPECT_EQ(Configs::ItemBase, 42);
  EXPECT_EQ(FunctionUnlockIndexMapper::unlockLevel, 7);
  EXPECT_EQ(PanelIndexMapper::path, 3);
  // The other direction: a value written in C++ must be seen by the scripts, which rules out
  // copies taken when the bindings were registered.
  Configs::GlobalSetting = 5;
  FunctionUnlockIndexMapper::id = 9;
  EXPECT_TRUE(Run("assert(Configs.GlobalSetting == 5 and FunctionUnlockIndexMapper.id == 9)"));
  // Init from the scripts resolves a column map from descriptors they made.
  EXPECT_TRUE(Run(R"(
    local id, level = FieldOffRetInfo.New(), FieldOffRetInfo.New()
    id.metaId, level.metaId = 19100001, 19101002
    FunctionUnlockIndexMapper.Init({ level, id })
  )"));
  // The descriptors were passed as level, then id, so the positions are 0 and 1. The fields held 7
  // and 9 just before, so Init must match by meta id and not by the current contents.
  EXPECT_EQ(FunctionUnlockIndexMapper::unlockLevel, 0);
  EXPECT_EQ(FunctionUnlockIndexMapper::id, 1);
  // Assigning to a name that is not a known handle fails the chunk, so a misspelt table name does
  // not silently create a new field.
  EXPECT_FALSE(Run("Configs.NoSuchTable = 1"));
  Configs::ItemBase = handle;
}

// The scripts see the column maps of exactly the tables they read by column.
TEST_F(ScriptTables, OnlyTheListedColumnMapsAreBound) {
  // Counts the globals by their name ending, with a type check first because keys of _G need not
  // be strings. The exact total fails when a map is bound or dropped unnoticed, and the two lists
  // then check some names on either side.
  EXPECT_TRUE(Run(R"(
    local count = 0
    for name in pairs(_G) do
      if type(name) == "string" and name:match("IndexMapper$") then count = count + 1 end
    end
    assert(count == 89, count)
    for _, bound in ipairs({ "PanelIndexMapper", "FunctionEntranceIndexMapper", "HeroCharacterIndexMapper",
                             "MapXpIndexMapper", "TrainingBuffIndexMapper", "ItemDropBonusIndexMapper",
                             "PayRewardIndexMapper" }) do
      assert(_G[bound] ~= nil, bound)
    end
    for _, hidden in ipairs({ "GlobalSettingIndexMapper", "MapWorldIndexMapper", "SkillBaseIndexMapper",
                              "BuffBaseIndexMapper", "IgbEventsIndexMapper" }) do
      assert(_G[hidden] == nil, hidden)
    end
  )"));
}

TEST_F(ScriptTables, LoadBinaryFileForLuaReportsEveryTable) {
  Write(kFixture, "a.bbb");
  Write(R"({"tables":[{"name":"global_setting","columns":["id","value"],"rows":[["x",1]]}]})", "b.bbb");
  // The path is handed over as a global value instead of being spliced into the chunk, so
  // characters special to Lua strings need no escaping.
  lua_pushstring(state_.L(), folder_.string().c_str());
  SetGlobal("folder");
  // The callback gets the table index, the name and the descriptors for each table; a.bbb supplies
  // index 0 and b.bbb index 1. The store made with New is separate from the shared one: "x" is
  // found in the new store, while Instance does not know it.
  EXPECT_TRUE(Run(R"(
    local store = BinLoader.New()
    local seen = {}
    store:LoadBinaryFileForLua(folder, function(index, name, columns)
      seen[#seen + 1] = { index = index, name = name, count = #columns, meta = columns[1].metaId }
    end)
    assert(#seen == 2)
    assert(seen[1].index == 0 and seen[1].name == "script_fixture" and seen[1].count == 13 and seen[1].meta == 29900001)
    assert(seen[2].index == 1 and seen[2].name == "global_setting" and seen[2].count == 2 and seen[2].meta == 1100001)
    assert(store:GetGlobalSettingValueById("x") == 1)
    assert(BinLoader.Instance:IsGlobalSettingsIdExist("x") == false)
  )"));
  // A folder that does not exist is an error for the script, not an empty load.
  EXPECT_FALSE(Run(R"(BinLoader.New():LoadBinaryFileForLua(folder .. "/missing", function() end))"));
}

TEST_F(ScriptTables, LoadBinaryFileForLuaAddsASecondSetAfterTheFirst) {
  Write(kFixture, "a.bbb");
  Write(R"({"tables":[{"name":"global_setting","columns":["id","value"],"rows":[["x",1]]}]})", "b.bbb");
  lua_pushstring(state_.L(), folder_.string().c_str());
  SetGlobal("folder");
  LogCapture log;
  // The first load takes indices 0 and 1, so the second set gets 2 and 3. During the callback the
  // rows of the new table can already be read, but Configs.GlobalSetting still holds 1, the handle
  // from the first set; it becomes 3 by the time the call returns. A callback must therefore use
  // the index it is given and not the handle. The error raised for index 2 does not keep table 3
  // from being reported.
  EXPECT_TRUE(Run(R"(
    local store = BinLoader.New()
    store:LoadBinaryFile(folder)
    local seen = {}
    store:LoadBinaryFileForLua(folder, function(index, name, columns)
      seen[#seen + 1] = { index = index, name = name, handle = Configs.GlobalSetting, rows = store:GetObjectCount(index) }
      if index == 2 then error("the script stumbles") end
    end)
    assert(#seen == 2)
    assert(seen[1].index == 2 and seen[1].name == "script_fixture" and seen[1].rows == 3)
    assert(seen[2].index == 3 and seen[2].name == "global_setting" and seen[2].handle == 1)
    assert(Configs.GlobalSetting == 3)
    assert(store:GetGlobalSettingValueById("x") == 1)
    assert(store:GetIntFieldAsId(2, 9, 1) == -1)
  )"));
  // The script's error is logged and the load goes on.
  EXPECT_TRUE(log.Contains("the script stumbles"));
}

TEST_F(ScriptTables, GlobalSettingsFromTheScripts) {
  LoadInto(BinLoader::Instance(),
           R"({"tables":[{"name":"global_setting","columns":["id","value"],"rows":[
               ["arenaUnlockLevel",12.7],["resMissionType2UnlockLevel",30],["trainingHistoryScoreDiscount",0.8]]}]})");
  // ArenaUnlockLevel cuts 12.7 down to 12 and does not round to 13. The argument 2 is put inside
  // the setting name, giving resMissionType2UnlockLevel. The discount comes back as the short text
  // "0.8", without the extra digits of a float widened to double. GetValueByName is compared with
  // a tolerance because 12.7 has no exact float form.
  EXPECT_TRUE(Run(R"(
    local settings = ZarnAux.GlobalSetting.GetInstance()
    assert(settings:ArenaUnlockLevel() == 12)
    assert(settings:GetResMissionTypeUnlockLevel(2) == 30)
    assert(settings:TrainingHistoryScoreDiscount() == "0.8")
    assert(math.abs(ZarnAux.GlobalSetting.GetValueByName("arenaUnlockLevel") - 12.7) < 1e-6)
    settings.MaxAttackIntervalBonus = 2.5
    assert(#settings.BattlePointAttrMod == 0)
  )"));
  // The script wrote to the same object that C++ gets from GetInstance. Exact comparison works
  // because 2.5 has an exact float form.
  EXPECT_EQ(ZarnAux::GlobalSetting::GetInstance().MaxAttackIntervalBonus, 2.5f);
  EXPECT_FALSE(Run("ZarnAux.GlobalSetting.GetInstance():FriendMaxCount()"));  // a missing setting
}

TEST_F(ScriptTables, JsonTablesFromTheScripts) {
  // The first inner list holds the column names and the later ones become rows keyed by their
  // first cell as text, so id 1 is found under "1" while the id field stays a number. With a
  // repeated id the last row wins, giving "c", the opposite of the id lookup in the binary tables.
  // No rows give an empty table, and a name that leads out of the folder gives nil instead of an
  // error.
  EXPECT_TRUE(Run(R"(
    local loader = JsonLoader.GetInstance()
    local t = loader:ConvertJson({ { "id", "name" }, { 1, "a" }, { 2, "b" }, { 1, "c" } })
    assert(t["1"].name == "c" and t["2"].id == 2)
    assert(next(loader:ConvertJson({})) == nil)
    assert(loader:GetConfigByName("../secret") == nil)
  )"));
}

}  // namespace
