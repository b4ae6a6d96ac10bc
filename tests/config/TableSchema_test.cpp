/*
 * Checks the built-in table schemas and the way they are tied to the static position fields and
 * handles that the program reads cells through. A position field has two states: before a resolve
 * it holds the column's meta id, and afterwards the column's index in the descriptors of the
 * loaded table, if the table carries that column. The schemas hold pointers to these fields, so
 * ResolveColumnMap writes through a schema and the tests read the result from the mapper classes.
 * The fields and handles are shared by the whole process, which is why the fixture resets them
 * around each test.
 */
#include "config/TableSchema.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace {

// The handle naming rule: underscore-separated words, each capitalised, joined.
std::string PascalCase(std::string_view name) {
  std::string out;
  bool upper = true;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // A digit after an underscore uses up the capital: toupper leaves the 2 of "team_2p_instance"
    // as it is and the p stays small, giving "Team2pInstance". The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

// Every test starts and ends with the maps as a fresh process has them (other
// tests of the same program load tables, which resolves the maps).
class TableSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllColumnMaps(); }
  void TearDown() override { ResetAllColumnMaps(); }
};

TEST_F(TableSchemaTest, FieldsStartAtTheirMetaIdsAndHandlesInvalid) {
  for (const TableSchema& table : KnownTables()) {
    SCOPED_TRACE(std::string(table.name));
    EXPECT_EQ(*table.handle, kInvalidHandle);
    // The id column has its own slot, 1, below the other columns, which start at 1000 + k. For
    // global_setting, number 11, this gives 1100001 for id and 1101001 for value with k 1.
    EXPECT_EQ(*table.idPosition, table.number * 100000 + 1);
    for (const ColumnSchema& c : table.columns) EXPECT_EQ(*c.position, table.number * 100000 + 1000 + c.k) << c.name;
  }
  // Values the column-map descriptions state outright.
  const std::pair<int, int> stated[] = {
      {GlobalSettingIndexMapper::id, 1100001},      {GlobalSettingIndexMapper::value, 1101001},
      {HeroCharacterIndexMapper::templateURL, 401024}, {SkillBaseIndexMapper::descComCalParams, 601208},
      {MapBaseIndexMapper::id, 9000001},            {MapBaseIndexMapper::type, 9001003},
      {MapBaseIndexMapper::cheatParam, 9001026},    {MapMonsterIndexMapper::rewardItem, 1601201},
      {MapTalentIndexMapper::enemyIds, 28801004},   {MapXpIndexMapper::enemyIds, 28901004},
      {StationBossIndexMapper::id, 2100001},        {StationBossIndexMapper::gap3, 2101201},
      {StationBossIndexMapper::gap5, 2101203},      {Team5pChallengeSkillIndexMapper::data, 31201001},
      {ItemBaseIndexMapper::id, 100001},            {ItemBaseIndexMapper::icon, 101004},
      {ItemBaseIndexMapper::quality, 101201},       {ItemDropBonusIndexMapper::bonusValue, 32401002},
      {VipLevelIndexMapper::id, 4900001},           {VipLevelIndexMapper::shopRefreshCount, 4901037},
      {AllianceWeekWelfareIndexMapper::unlockCondition, 7701005},
  };
  // The pairs copied the fields when the array was built, so this compares the values right after
  // the reset. Literal numbers catch a wrong table number or k, which the loop above cannot see
  // because it computes its expectation from the same schema.
  for (const auto& [field, metaId] : stated) EXPECT_EQ(field, metaId);
  EXPECT_EQ(Configs::GlobalSetting, kInvalidHandle);
  EXPECT_EQ(Configs::Team2pInstance, kInvalidHandle);
}

TEST_F(TableSchemaTest, NamesFollowTheTableName) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"item_base", "ItemBase"},           {"team_2p_instance", "Team2pInstance"},
      {"global_setting", "GlobalSetting"}, {"panel", "Panel"},
      {"gfx_config_sets_override_android", "GfxConfigSetsOverrideAndroid"},
  };
  // These names are written out by hand to prove PascalCase itself before the loop below uses it
  // as the measure for the whole schema.
  for (const auto& [name, pascal] : cases) {
    EXPECT_EQ(PascalCase(name), pascal);
    const TableSchema* table = FindKnownTable(name);
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(table->handleName, pascal);
  }
  // Comparing addresses shows that the schema points at the real static variables; a matching name
  // string alone would not show that a resolve reaches the right field.
  EXPECT_EQ(FindKnownTable("team_2p_instance")->handle, &Configs::Team2pInstance);
  EXPECT_EQ(FindKnownTable("team_2p_instance")->idPosition, &Team2pInstanceIndexMapper::id);

  for (const TableSchema& table : KnownTables()) {
    EXPECT_EQ(table.handleName, PascalCase(table.name));
    EXPECT_EQ(table.mapper, PascalCase(table.name) + "IndexMapper");
  }
}

TEST_F(TableSchemaTest, TablesAndColumnsAreUniqueAndComplete) {
  EXPECT_EQ(KnownTables().size(), 237u);
  std::size_t columns = 0;
  std::set<std::string_view> names;
  std::set<int> numbers;
  // Addresses of the position fields, id fields included. If two columns shared one field,
  // resolving one would overwrite the position of the other.
  std::set<const int*> fields;
  for (const TableSchema& table : KnownTables()) {
    SCOPED_TRACE(std::string(table.name));
    EXPECT_TRUE(names.insert(table.name).second);
    // Table numbers are the leading part of every meta id, so two tables with the same number
    // would claim the same ids.
    EXPECT_TRUE(numbers.insert(table.number).second);
    EXPECT_GE(table.number, 1);
    EXPECT_LE(table.number, 326);
    EXPECT_FALSE(table.columns.empty());
    EXPECT_TRUE(fields.insert(table.idPosition).second);
    std::set<std::string_view> columnNames;
    std::set<int> ks;
    for (const ColumnSchema& c : table.columns) {
      // The id column is reached through idPosition and is not part of columns. Its meta id does
      // not follow the 1000 + k rule, so it must not be listed here.
      EXPECT_NE(c.name, "id");
      EXPECT_TRUE(columnNames.insert(c.name).second) << c.name;
      EXPECT_TRUE(ks.insert(c.k).second) << c.name;
      EXPECT_GE(c.k, 1) << c.name;
      EXPECT_LT(c.k, 1000) << c.name;  // keeps meta ids of different tables apart
      EXPECT_TRUE(fields.insert(c.position).second) << c.name;
    }
    columns += table.columns.size();
    // The lookup has to return the very entry of KnownTables(), not a copy, because the addresses
    // are compared.
    EXPECT_EQ(FindKnownTable(table.name), &table);
  }
  // The id columns are not counted, as they are not in columns; with one for each of the 237
  // tables there are 1717 position fields.
  EXPECT_EQ(columns, 1480u);
}

// One expected column, together with facts about its table. columnCount leaves out id, and
// position is the index in the schema's columns, which is unrelated to both k and the index in a
// loaded table. Where kindFixed is false the kind is still compared, and the samples expect Int
// there.
struct ColumnCase {
  std::string_view table;
  int number;
  std::size_t columnCount;
  std::size_t position;  // in declaration order
  std::string_view column;
  int k;
  bool kindFixed;
  CellKind kind;
};

TEST_F(TableSchemaTest, SampleTablesMatchTheirDescription) {
  // Position and k are listed apart because the k values have gaps: codeId of panel is at position
  // 3 with k 6, and in skill_base the neighbours at 24 and 25 have k 10 and 202.
  const ColumnCase cases[] = {
      {"global_setting", 11, 1, 0, "value", 1, true, CellKind::Float},
      {"panel", 38, 8, 0, "desc", 1, false, CellKind::Int},
      {"panel", 38, 8, 1, "path", 2, true, CellKind::String},
      {"panel", 38, 8, 3, "codeId", 6, false, CellKind::Int},
      {"panel", 38, 8, 7, "scenePath", 11, true, CellKind::String},
      {"devices_list_android", 253, 7, 0, "desc", 3, false, CellKind::Int},
      {"devices_list_android", 253, 7, 1, "gfxConfigID_T0", 5, true, CellKind::Int},
      {"function_entrance", 258, 10, 9, "tag", 15, true, CellKind::IntArray1D},
      {"skill_base", 6, 47, 24, "actionDuration", 10, true, CellKind::Float},
      {"skill_base", 6, 47, 25, "canMoveAttack", 202, true, CellKind::Int},
      {"buff_base", 10, 24, 0, "effects", 3, true, CellKind::FloatArray2D},
      {"skill_condition", 8, 6, 4, "conditionValue", 6, true, CellKind::Double},
      {"hero_character", 4, 62, 21, "templateURL", 24, true, CellKind::String},
      {"item_base", 1, 16, 0, "icon", 4, true, CellKind::String},
      {"map_world", 123, 1, 0, "chapter", 2, false, CellKind::Int},
      {"team_2p_instance", 122, 11, 0, "levels", 3, true, CellKind::IntArray1D},
      {"team_2p_instance", 122, 11, 8, "getYesterdayReward1", 11, false, CellKind::Int},
      {"team_2p_instance", 122, 11, 10, "quickChat", 13, true, CellKind::IntArray1D},
      {"station_boss", 21, 4, 3, "gap5", 203, true, CellKind::Float},
      {"vip_level", 49, 29, 0, "xp", 1, true, CellKind::Int},
      {"alliance_week_welfare", 77, 5, 0, "unlockCondition", 5, true, CellKind::Int},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + std::string(c.column));
    const TableSchema* table = FindKnownTable(c.table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->number, c.number);
    EXPECT_EQ(table->columns.size(), c.columnCount);
    // Guards the index below; a failed ASSERT ends the whole test, so the remaining samples are
    // not checked.
    ASSERT_LT(c.position, table->columns.size());
    const ColumnSchema& column = table->columns[c.position];
    EXPECT_EQ(column.name, c.column);
    EXPECT_EQ(column.k, c.k);
    EXPECT_EQ(IsKindFixed(column), c.kindFixed);
    EXPECT_EQ(column.kind, c.kind);
  }
  // A column that is none of the schema's has no fixed kind.
  const ColumnSchema stray{"value", 1, CellKind::Float, nullptr};
  // The stray column has the name, k and kind of global_setting's value column and differs in its
  // null position, so a match on those three alone would wrongly give true.
  EXPECT_FALSE(IsKindFixed(stray));
}

TEST_F(TableSchemaTest, FindKnownTableComparesExactly) {
  EXPECT_EQ(FindKnownTable("no_such_table"), nullptr);
  EXPECT_EQ(FindKnownTable(""), nullptr);
  EXPECT_EQ(FindKnownTable("Panel"), nullptr);
  EXPECT_EQ(FindKnownTable("panel "), nullptr);
  // A proper prefix of "item_base", which a comparison limited to the length of the argument would
  // accept.
  EXPECT_EQ(FindKnownTable("item_bas"), nullptr);
  ASSERT_NE(FindKnownTable("panel"), nullptr);
  EXPECT_EQ(FindKnownTable("panel")->number, 38);
}

// Only the meta id differs between these descriptors. Start, length and kind can stay the same
// because a resolved position is the index in the descriptor array, not a byte offset.
FieldOffRetInfo Descriptor(int metaId) { return FieldOffRetInfo{0, 6, 1, metaId}; }

TEST_F(TableSchemaTest, ResolveSetsPositionsOfCarriedColumnsOnly) {
  const TableSchema& table = *FindKnownTable("global_setting");
  // Value listed before id.
  const FieldOffRetInfo descriptors[] = {Descriptor(1101001), Descriptor(1100001)};
  ResolveColumnMap(table, descriptors, 4);
  EXPECT_EQ(GlobalSettingIndexMapper::value, 0);
  EXPECT_EQ(GlobalSettingIndexMapper::id, 1);
  EXPECT_EQ(Configs::GlobalSetting, 4);

  // A table file carrying part of the columns, and a meta id (k 1 of map_base)
  // that the map does not list.
  const FieldOffRetInfo partial[] = {Descriptor(9000001), Descriptor(9001001), Descriptor(9001026),
                                     Descriptor(9001003)};
  // The unlisted 9001001 at index 1 still takes up its place, so cheatParam resolves to 2 and type
  // to 3. Leaving it out of the count would shift both by one and make them read the wrong cells.
  ResolveColumnMap(*FindKnownTable("map_base"), partial, 0);
  EXPECT_EQ(MapBaseIndexMapper::id, 0);
  EXPECT_EQ(MapBaseIndexMapper::cheatParam, 2);
  EXPECT_EQ(MapBaseIndexMapper::type, 3);
  EXPECT_EQ(MapBaseIndexMapper::sceneId, 9001004);  // not carried: stays unresolved
  EXPECT_EQ(Configs::MapBase, 0);
  // Other tables are untouched; map_xp's descriptors never reach map_talent.
  const FieldOffRetInfo xp[] = {Descriptor(28901004)};
  ResolveColumnMap(*FindKnownTable("map_xp"), xp, 1);
  EXPECT_EQ(MapXpIndexMapper::enemyIds, 0);
  // Both tables have an enemyIds column with k 4, and only the table number, 288 against 289,
  // keeps their meta ids apart.
  EXPECT_EQ(MapTalentIndexMapper::enemyIds, 28801004);
  EXPECT_EQ(Configs::MapTalent, kInvalidHandle);
}

TEST_F(TableSchemaTest, FirstDescriptorOfAMetaIdWins) {
  const FieldOffRetInfo descriptors[] = {Descriptor(1100001), Descriptor(1101001), Descriptor(1101001)};
  ResolveColumnMap(*FindKnownTable("global_setting"), descriptors, 0);
  // Meta id 1101001 stands at index 1 and again at index 2; a last-one-wins search would give 2.
  EXPECT_EQ(GlobalSettingIndexMapper::value, 1);
}

TEST_F(TableSchemaTest, EveryResolveStartsFromTheMetaIds) {
  const TableSchema& panel = *FindKnownTable("panel");
  const FieldOffRetInfo first[] = {Descriptor(3800001), Descriptor(3801002), Descriptor(3801003), Descriptor(3801011)};
  ResolveColumnMap(panel, first, 1);
  EXPECT_EQ(PanelIndexMapper::path, 1);
  EXPECT_EQ(PanelIndexMapper::isLua, 2);
  EXPECT_EQ(PanelIndexMapper::scenePath, 3);

  // The re-downloaded table moved its columns and dropped isLua.
  const FieldOffRetInfo moved[] = {Descriptor(3800001), Descriptor(3801011), Descriptor(3801008), Descriptor(3801002)};
  // The fields hold 1, 2 and 3 from the first load at this point. A resolve that searched for
  // those values instead of the meta ids would find nothing, so the starting ids must be restored
  // first.
  ResolveColumnMap(panel, moved, 5);
  EXPECT_EQ(PanelIndexMapper::id, 0);
  EXPECT_EQ(PanelIndexMapper::scenePath, 1);
  EXPECT_EQ(PanelIndexMapper::showAudio, 2);
  EXPECT_EQ(PanelIndexMapper::path, 3);
  // Keeping the old position 2 would make isLua read showAudio, which now lies there, without any
  // error.
  EXPECT_EQ(PanelIndexMapper::isLua, 3801003);
  EXPECT_EQ(Configs::Panel, 5);

  ResetAllColumnMaps();
  EXPECT_EQ(Configs::Panel, kInvalidHandle);
  EXPECT_EQ(PanelIndexMapper::id, 3800001);
  EXPECT_EQ(PanelIndexMapper::path, 3801002);
  EXPECT_EQ(PanelIndexMapper::scenePath, 3801011);
  EXPECT_EQ(PanelIndexMapper::showAudio, 3801008);
}

TEST_F(TableSchemaTest, InitResolvesTheMapAndLeavesTheHandle) {
  Configs::ItemBase = 7;
  const FieldOffRetInfo descriptors[] = {Descriptor(100001), Descriptor(101201), Descriptor(101004)};
  // Init takes descriptors but no handle, so unlike ResolveColumnMap it has nothing to store in
  // Configs; the 7 set above must survive.
  ItemBaseIndexMapper::Init(descriptors);
  EXPECT_EQ(ItemBaseIndexMapper::id, 0);
  EXPECT_EQ(ItemBaseIndexMapper::quality, 1);
  EXPECT_EQ(ItemBaseIndexMapper::icon, 2);
  EXPECT_EQ(ItemBaseIndexMapper::type, 101005);
  EXPECT_EQ(Configs::ItemBase, 7);
  [[maybe_unused]] ItemBaseIndexMapper instance;  // scripts may create one
}

TEST_F(TableSchemaTest, CellKindNames) {
  const std::pair<CellKind, std::string_view> cases[] = {
      {CellKind::Int, "Int"},
      {CellKind::Float, "Float"},
      {CellKind::Double, "Double"},
      {CellKind::String, "String"},
      {CellKind::IntArray1D, "IntArray1D"},
      {CellKind::FloatArray1D, "FloatArray1D"},
      {CellKind::StringArray1D, "StringArray1D"},
      {CellKind::IntArray2D, "IntArray2D"},
      {CellKind::FloatArray2D, "FloatArray2D"},
      {CellKind::StringArray2D, "StringArray2D"},
      {CellKind::StringIntObject, "StringIntObject"},
      {CellKind::StringFloatObject, "StringFloatObject"},
      {CellKind::StringStringObject, "StringStringObject"},
  };
  // These are the same spellings that the JSON table descriptions in the other tests use for
  // "kind".
  for (const auto& [kind, name] : cases) EXPECT_EQ(CellKindName(kind), name);
}

}  // namespace
