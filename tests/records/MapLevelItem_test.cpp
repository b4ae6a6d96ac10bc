// The map level record: its "map_base" values, the choice of its type reader
// and what the readers make of their rows.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/maps/MapLevelItem.h"
#include "records/maps/MapLevelTypeReaders.h"

#include "platform/engine/Log.h"

#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The table of the reader of each map type that has one.
const std::map<int, std::string> kReaderTables{
    {1, "map_general"},
    {2, "map_general"},
    {9, "map_general"},
    {11, "map_general"},
    {4, "map_team"},
    {5, "map_team"},
    {6, "map_secret"},
    {7, "map_crusade"},
    {10, "map_resources"},
    {13, "map_endless"},
    {14, "map_alliance"},
    {16, "map_race"},
    {17, "map_profession"},
    {18, "map_teach"},
    {19, "map_dark_area"},
    {20, "map_world_boss"},
    {21, "map_ultimate"},
    {22, "map_race_challenge"},
    {23, "map_alliance_team"},
    {24, "map_holy_temple"},
    {25, "map_festival"},
    {31, "map_talent"},
    {32, "map_xp"},
    {33, "map_spiling"},
    {34, "map_endless_children_mission"},
    {35, "map_bounty_reward"},
    {37, "map_alliance_battle_mission"},
    {38, "team_5p_instance"},
    {39, "team_5p_challenge"},
};

// Walks the codes 0 to 40 plus values outside that range and compares each lookup with
// kReaderTables. A code missing from that map must give a null reader, so a new map type with a
// reader needs an entry there as well.
TEST(MapLevelTypeReaders, EveryMapTypeHasTheReaderOfItsMode) {
  // -1 and 41 sit just outside the 0 to 40 range added below; the other two are far away on either
  // side.
  std::vector<int> codes{-1, 41, 12345, std::numeric_limits<int>::min()};
  for (int code = 0; code <= 40; ++code) codes.push_back(code);
  std::set<std::string> readers;
  for (int code : codes) {
    SCOPED_TRACE(code);
    const MapLevelTypeReader* reader = MapLevelTypeReaderFor(code);
    const auto expected = kReaderTables.find(code);
    if (expected == kReaderTables.end()) {
      EXPECT_EQ(reader, nullptr);
      // Skips the checks below, which dereference the reader.
      continue;
    }
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->table, expected->second);
    readers.insert(reader->name);
  }
  // The 29 listed types use 25 tables: four types share map_general and two share map_team, so 29
  // - 3 - 1 = 25. Distinct names in the same number mean that types sharing a table share a reader
  // name too.
  EXPECT_EQ(readers.size(), 25u);
}

// Fixture that fills in the per-type tables a test does not care about, so each test states just
// the rows it is about.
class MapLevelItemTest : public RecordTables {
protected:
  // Loads map_base rows (type 1 unless given) and the per-type tables, every
  // per-type table empty unless given.
  static void Load(Json levels, std::vector<TableRows> perType = {}) {
    std::vector<TableRows> tables{{"map_base", std::move(levels)}};
    // Several types point at one table, so both checks are needed: "given" keeps an empty table
    // from being added beside the caller's, and "listed" keeps map_general from being added again
    // for types 2, 9 and 11 after type 1 has added it.
    for (const auto& [type, table] : kReaderTables) {
      bool given = false;
      for (const TableRows& t : perType) given = given || t.name == table;
      bool listed = false;
      for (const TableRows& t : tables) listed = listed || t.name == table;
      if (!given && !listed) tables.push_back({table, Json::array()});
    }
    // The caller's tables are moved in after the loop, because the loop still reads their names.
    for (TableRows& t : perType) tables.push_back(std::move(t));
    LoadTables(tables);
  }
  // Builds one map_base row. Cells in "extra" are merged last, so they would replace an id or type
  // of the same key.
  static Json Level(int id, int type, Json extra = Json::object()) {
    Json row{{"id", id}, {"type", type}};
    row.update(extra);
    return row;
  }
};

// Gives each type from -1 to 41 a level with the id 1000 + type, so ids run from 999 to 1041.
// Types with a reader also get a bare row in their table, except the two team types, whose missing
// row is the failure under test.
TEST_F(MapLevelItemTest, ATypeWithAReaderNeedsItsRowAndOneWithoutReadsMapBaseAlone) {
  Json levels = Json::array();
  std::map<std::string, Json> rows;
  for (int type = -1; type <= 41; ++type) {
    levels.push_back(Level(1000 + type, type));
    const auto table = kReaderTables.find(type);
    // Leaving map_team out here makes levels 1004 and 1005 fail in the loop below.
    if (table != kReaderTables.end() && table->second != "map_team")
      rows[table->second].push_back(Json{{"id", 1000 + type}});
  }
  // The id 2004 lies outside 999 to 1041, so it cannot stand in for the missing team rows.
  levels.push_back(Level(2004, 4));  // a team level with its row
  std::vector<TableRows> perType;
  for (auto& [table, tableRows] : rows) perType.push_back({table, tableRows});
  perType.push_back({"map_team", Json::array({Json{{"id", 2004}, {"enemyIds", IntRows({{5001}})}}})});
  Load(levels, perType);

  for (int type = -1; type <= 41; ++type) {
    SCOPED_TRACE(type);
    // Empties the cache for each type. Without it the level built for type 3 would still be
    // counted when type 4 expects a count of 0.
    Cache().InitConfigData();
    if (type == 4 || type == 5) {
      EXPECT_THROW((void)Cache().GetMapLevelItemByItemID(1000 + type), RecordNotFound) << "no map_team row";
      EXPECT_EQ(Cache().CachedRecordCount(), 0u);
      // The level could not be built, so there is nothing to check further.
      continue;
    }
    const MapLevelItem level = Cache().GetMapLevelItemByItemID(1000 + type);
    EXPECT_EQ(static_cast<int>(level->MapType), type);
    EXPECT_EQ(level->DefficultType, type == 25 ? 0 : 1) << "the festival reads its own, a zeroed cell here";
    // Types 14, 19 and 25 have a reader that leaves EnemyIds unset. For the other readers a row
    // without an enemyIds cell still gives a set value, which is why has_value() alone tells the
    // two groups apart.
    EXPECT_EQ(level->EnemyIds.has_value(),
              kReaderTables.contains(type) && type != 4 && type != 5 && type != 14 && type != 19 && type != 25)
        << "waves only where a reader reads them";
  }
  // The boss is the first id of the first enemyIds row.
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(2004)->BossId, 5001);

  // A reader's level whose per-type row is missing fails and caches nothing.
  Load(Json::array({Level(1, 1), Level(7, 7)}));
  // Starts from an empty cache, so the final count of 0 shows that neither failed request left a
  // record behind.
  Cache().InitConfigData();
  EXPECT_THROW((void)Cache().GetMapLevelItemByItemID(1), RecordNotFound);
  EXPECT_THROW((void)Cache().GetMapLevelItemByItemID(7), RecordNotFound);
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
}

// Levels 1 and 2 carry types outside the enumeration and add one log line each, yet both are still
// built with the raw number kept in MapType. Level 3 has a known type without a reader and adds no
// line.
TEST_F(MapLevelItemTest, AMapTypeOutsideTheEnumerationIsLogged) {
  Load(Json::array({Level(1, 41), Level(2, 12), Level(3, 3)}));
  // The capture has to exist before the first request, since the lines are written while the level
  // is built.
  zarn::engine::LogCapture log;
  EXPECT_EQ(static_cast<int>(Cache().GetMapLevelItemByItemID(1)->MapType), 41);
  EXPECT_EQ(static_cast<int>(Cache().GetMapLevelItemByItemID(2)->MapType), 12);
  EXPECT_EQ(log.Lines().size(), 2u);
  (void)Cache().GetMapLevelItemByItemID(3);
  EXPECT_EQ(log.Lines().size(), 2u) << "a mode of the enumeration without a reader is no news";
  // Guards the index below. The first line belongs to level 1 because that level was requested
  // first.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].text.find("map_base 1"), std::string::npos);
}

// Covers the cells read from map_base itself, using type 3, which has no reader. In an otherIds
// row that starts with 4, the second and fourth values drop by one: {4, 3, 7, 5, 900} becomes {4,
// 2, 7, 4, 900}. Rows starting with 1 or 2 stay as they are.
TEST_F(MapLevelItemTest, MapBaseValues) {
  Load(Json::array({
      Level(1, 3,
            {{"otherIds", IntRows({{4, 3, 7, 5, 900}, {1, 10, 11}, {2, 20}})},
             {"needBossIntroduce", 2},
             {"battlePointParameters", Floats({1234.9, 0.5})}}),
      Level(2, 3, {{"battlePointParameters", Floats({-2.5})}}),
      Level(3, 3, {{"otherIds", IntRows({{4, 3, 7}})}}),
  }));
  LoadTexts({{"map_base_name_1", "Pass"}});
  // The second round rebuilds the level from the same loaded table. If the lowering by one were
  // written back into the table, this round would see {4, 1, 7, 3, 900}.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Cache().InitConfigData();
    const MapLevelItem level = Cache().GetMapLevelItemByItemID(1);
    EXPECT_EQ(level->OtherIds, (std::vector<std::vector<int>>{{4, 2, 7, 4, 900}, {1, 10, 11}, {2, 20}}));
    // Constructing the record directly reads the row once more, without asking the cache for it.
    EXPECT_EQ(MapLevelItem(1)->OtherIds, level->OtherIds) << "a record of its own reads the same";
  }
  const MapLevelItem arena = Cache().GetMapLevelItemByItemID(1);
  EXPECT_EQ(arena->Name, "Pass");
  EXPECT_TRUE(arena->NeedBossIntroduce);
  // RecommendPoint takes the first number of the cell and cuts it towards zero: 1234.9 gives 1234
  // and, in the next check, -2.5 gives -2 where rounding down would give -3. The 0.5 in second
  // place has no effect on it.
  EXPECT_EQ(arena->RecommendPoint, 1234);
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(2)->RecommendPoint, -2);
  EXPECT_EQ(MapLevelItem(2).IsBuilt(), true);

  // An arena level has no reader: the per-type fields keep their defaults.
  EXPECT_FALSE(arena->EnemyIds.has_value());
  EXPECT_FALSE(arena->Locations.has_value());
  EXPECT_FALSE(arena->BattleSections.has_value());
  EXPECT_FALSE(arena->StarRules.has_value());
  EXPECT_EQ(arena->BossId, 0);
  EXPECT_EQ(arena->DefficultType, 1);

  // Earlier requests already filled the cache, so the count is compared with this value instead of
  // with 0.
  const std::size_t before = Cache().CachedRecordCount();
  // A row starting with 4 needs its fourth value, which {4, 3, 7} lacks. The try block is used
  // instead of EXPECT_THROW because the message is checked too: it must name the table, the id and
  // the column.
  try {
    (void)Cache().GetMapLevelItemByItemID(3);
    ADD_FAILURE() << "a thief row of three values must fail";
  } catch (const MalformedCell& error) {
    EXPECT_NE(std::string(error.what()).find("map_base 3, otherIds"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Cache().CachedRecordCount(), before);
}

// Each sections row holds a section number counted from 1, then the two numbers of a
// SubSectionInfo. The map key is the section number minus one, so {1, 2, 3} and {1, 3, 0} both
// land under key 0, in row order, while {2, 1, 5} goes under key 1.
TEST_F(MapLevelItemTest, SectionsGroupByPathInRowOrder) {
  Load(Json::array({Level(1, 1), Level(2, 11), Level(3, 1), Level(4, 10)}),
       {{"map_general", Json::array({Json{{"id", 1},
                                          {"sections", FloatRows({{1, 2, 3}, {2, 1, 5}, {1, 3, 0}})},
                                          {"enemyIds", IntRows({{11, 12}, {13}})},
                                          {"locations", IntRows({{1, 0}, {2}})}},
                                     Json{{"id", 2}, {"sections", FloatRows({{2.9, 1, 10}})}},
                                     Json{{"id", 3}, {"sections", FloatRows({{1, 2}})}}})},
        {"map_resources", Json::array({Json{{"id", 4}}})}});
  const MapLevelItem level = Cache().GetMapLevelItemByItemID(1);
  // The lines below dereference the optional, so the test has to stop here if it is unset.
  ASSERT_TRUE(level->BattleSections.has_value());
  const BattleSectionMap& sections = *level->BattleSections;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(*sections.Find(0), (std::vector<SubSectionInfo>{{2, 3}, {3, 0}}));
  EXPECT_EQ(*sections.Find(1), (std::vector<SubSectionInfo>{{1, 5}}));
  EXPECT_EQ(level->EnemyIds, (std::vector<std::vector<int>>{{11, 12}, {13}}));
  EXPECT_EQ(level->Locations, (std::vector<std::vector<int>>{{1, 0}, {2}}));

  const MapLevelItem boss = Cache().GetMapLevelItemByItemID(2);
  // The section number is cut to an integer before one is subtracted: 2.9 becomes 2, which is key
  // 1.
  ASSERT_NE(boss->BattleSections->Find(1), nullptr) << "2.9 is section 2";
  EXPECT_EQ(boss->BattleSections->Find(1)->front(), (SubSectionInfo{1, 10}));

  // Row 4 of map_resources holds nothing but its id, so both fields checked here come from absent
  // cells.
  const MapLevelItem resources = Cache().GetMapLevelItemByItemID(4);
  ASSERT_TRUE(resources->BattleSections.has_value()) << "an empty cell gives an empty map, not none";
  EXPECT_TRUE(resources->BattleSections->empty());
  ASSERT_TRUE(resources->EnemyIds.has_value());
  EXPECT_TRUE(resources->EnemyIds->empty());

  const std::size_t before = Cache().CachedRecordCount();
  // Level 3 has the sections row {1, 2}, one value short of the three a row needs. The message
  // must point at the per-type table, not at map_base.
  try {
    (void)Cache().GetMapLevelItemByItemID(3);
    ADD_FAILURE() << "a section row of two values must fail";
  } catch (const MalformedCell& error) {
    EXPECT_NE(std::string(error.what()).find("map_general 3, sections"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Cache().CachedRecordCount(), before);
}

// Covers readers that reshape a cell or fill in a fixed value. Apart from the second and third
// team levels, ids equal their type, which lets the loop below use one number for both.
TEST_F(MapLevelItemTest, ReadersWithFixedShapes) {
  Load(
      Json::array({Level(4, 4), Level(5, 5), Level(6, 4), Level(7, 7), Level(20, 20), Level(21, 21), Level(22, 22),
                   Level(24, 24), Level(32, 32), Level(25, 25), Level(37, 37)}),
      {{"map_team",
        Json::array({Json{{"id", 4}, {"enemyIds", IntRows({{5001, 5002}, {5003}})}},
                     Json{{"id", 5}, {"enemyIds", IntRows({{6001}})}}, Json{{"id", 6}, {"enemyIds", IntRows({{}})}}})},
       {"map_crusade", Json::array({Json{{"id", 7}, {"enemyIds", IntRows({{1}})}, {"difficulty", 3}}})},
       {"map_world_boss", Json::array({Json{{"id", 20}, {"enemyIds", IntRows({{8}})}}})},
       {"map_ultimate", Json::array({Json{{"id", 21}}})},
       {"map_race_challenge", Json::array({Json{{"id", 22}}})},
       {"map_holy_temple", Json::array({Json{{"id", 24}, {"showReward", IntRows({{1, 2}, {3}})}}})},
       {"map_xp", Json::array({Json{{"id", 32}, {"showReward", Ints({7, 8})}}})},
       {"map_festival", Json::array({Json{{"id", 25}, {"difficultType", 0}, {"chatIds", Ints({9})}}})},
       {"map_alliance_battle_mission",
        Json::array({Json{{"id", 37}, {"enemyIds", IntRows({{3}})}, {"locations", IntRows({{2}})}, {"icon", "ab"}}})}});

  // A team reader takes the first id of the first row, 5001, as the boss and leaves EnemyIds
  // unset, although the cell holds two rows.
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(4)->BossId, 5001);
  EXPECT_FALSE(Cache().GetMapLevelItemByItemID(4)->EnemyIds.has_value());
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(5)->BossId, 6001);
  const std::size_t before = Cache().CachedRecordCount();
  // Level 6 has an enemyIds cell without a first id, so no boss can be taken from it.
  EXPECT_THROW((void)Cache().GetMapLevelItemByItemID(6), MalformedCell) << "a team level needs a boss";
  EXPECT_EQ(Cache().CachedRecordCount(), before);

  const MapLevelItem crusade = Cache().GetMapLevelItemByItemID(7);
  // The crusade row has no sections cell, yet the level gets one section under key 0 holding the
  // single entry {0, 0}.
  ASSERT_TRUE(crusade->BattleSections.has_value());
  ASSERT_EQ(crusade->BattleSections->size(), 1u);
  EXPECT_EQ(*crusade->BattleSections->Find(0), (std::vector<SubSectionInfo>{{0, 0}}));
  EXPECT_EQ(crusade->Difficulty, 3);

  // The rows of these three types have no locations cell; the value {{0}} is supplied by their
  // readers.
  for (int type : {20, 21, 22}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Cache().GetMapLevelItemByItemID(type)->Locations, (std::vector<std::vector<int>>{{0}}));
  }
  // The showReward cell of map_holy_temple is already a list of rows and is kept as it is.
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(24)->ShowReward, (std::vector<std::vector<int>>{{1, 2}, {3}}));
  // The showReward cell of map_xp is a flat list, {7, 8}, which becomes the single row {{7, 8}} so
  // that the field has one shape for both types.
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(32)->ShowReward, (std::vector<std::vector<int>>{{7, 8}}));
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(25)->DefficultType, 0) << "the festival reads its own";
  EXPECT_EQ(Cache().GetMapLevelItemByItemID(25)->QuickChat, (std::vector<int>{9}));
  const MapLevelItem allianceBattle = Cache().GetMapLevelItemByItemID(37);
  // Unlike types 20 to 22, this reader takes the locations from its row.
  EXPECT_EQ(allianceBattle->Locations, (std::vector<std::vector<int>>{{2}}));
  EXPECT_EQ(allianceBattle->Icon, "ab");
}

}  // namespace
