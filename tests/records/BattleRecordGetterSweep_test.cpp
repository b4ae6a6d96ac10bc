// Every getter of the skill level, presentation, mode buff, hero and map
// records over one synthetic table set: a present id builds, a missing id fails
// and caches nothing, and the scripts reach the getter by its exact name.
#include "RecordTables.h"

#include "records/AllRecords.h"
#include "records/RecordErrors.h"
#include "records/RecordScriptAccess.h"

#include "platform/script/State.h"

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// One row of the sweep: the name is what the scripts call, the function is the same getter called
// from C++. Both tests walk the same list, so a getter added here is covered from both sides.
struct Getter {
  const char* name;
  std::function<void(StaticConfigManager&, int)> get;
  // Cleared for a getter that builds a record for any id; the tests then expect success for the
  // missing id too.
  bool failsForMissingId = true;
};

// Makes the name and the call from one token, so the text the scripts use cannot drift from the
// method that C++ calls. The cast to void drops the returned record, because the sweep only cares
// whether the build throws.
#define ZARN_GETTER(getter)                                                      \
  Getter {                                                                       \
#getter, [](StaticConfigManager & cache, int id) { (void)cache.getter(id); } \
  }

// The getters under test, and the tables their records read.
const std::vector<Getter>& Getters() {
  // Built once, on the first call, and shared by both tests. The last entry is written out by hand
  // because the macro has no place for the false flag.
  static const std::vector<Getter> getters{
      ZARN_GETTER(GetHeroItemByItemID),
      ZARN_GETTER(GetHeroCharacterItemByItemID),
      ZARN_GETTER(GetHeroLevelItemByItemID),
      ZARN_GETTER(GetHeroAttributeItemByItemID),
      ZARN_GETTER(GetHeroUpgradeItemByItemID),
      ZARN_GETTER(GetSkillLevelItemByItemID),
      ZARN_GETTER(GetAudioItemByItemID),
      ZARN_GETTER(GetUserLevelItemByItemID),
      ZARN_GETTER(GetTrainingBuffItemByItemID),
      ZARN_GETTER(GetFlyToUIItemByItemID),
      ZARN_GETTER(GetCrusadeBuffItemByItemId),
      ZARN_GETTER(GetTalentItemByItemId),
      ZARN_GETTER(GetLevelParamItemByItemId),
      ZARN_GETTER(GetLevelParam2ItemByItemId),
      ZARN_GETTER(GetDifficultyAuraItemByItemId),
      ZARN_GETTER(GetKnowledgeLevelItemByItemId),
      ZARN_GETTER(GetHeroSynthetiseItemByItemID),
      ZARN_GETTER(GetStoryItemByItemID),
      ZARN_GETTER(GetReviveBuffItemByItemID),
      ZARN_GETTER(GetSoulPartItemByItemID),
      ZARN_GETTER(GetSoulPartPieceItemByItemID),
      ZARN_GETTER(GetRecommendHeroItemByItemID),
      ZARN_GETTER(GetRaceBuffItemByItemID),
      ZARN_GETTER(GetHeroSupportItemByItemID),
      ZARN_GETTER(GetHeroHandbookLevelItemByItemID),
      ZARN_GETTER(GetFriendshipSkillItemByItemID),
      ZARN_GETTER(GetHeroStrategyItemByItemID),
      ZARN_GETTER(GetRecommendFormationItemByItemID),
      ZARN_GETTER(GetHeroQualityItemByItemID),
      ZARN_GETTER(GetBattleFloatingItemByItemID),
      ZARN_GETTER(GetHieronLevelItemByItemID),
      ZARN_GETTER(GetHeroHieronItemByItemID),
      ZARN_GETTER(GetTeam5pChallengeSkillItemByItemID),
      ZARN_GETTER(GetLevelParam3ItemByItemID),
      ZARN_GETTER(GetHeroCharacterSkinItemByItemID),
      ZARN_GETTER(GetMapLevelItemByItemID),
      ZARN_GETTER(GetMapEnemyItemByItemID),
      ZARN_GETTER(GetMapResourcesItemByItemID),
      ZARN_GETTER(GetMapTrainingItemByItemID),
      ZARN_GETTER(GetBossStationItemByItemID),
      ZARN_GETTER(GetMapChapterItemByItemId),
      ZARN_GETTER(GetBattleStarRuleItemByItemID),
      ZARN_GETTER(GetMapTaskItemByItemID),
      ZARN_GETTER(GetMapProgressRewardItemByItemID),
      ZARN_GETTER(GetMapEndlessMissionItem),
      ZARN_GETTER(GetMapAchievementItemByItemID),
      Getter{"GetSkillDescriptionItemByItemID",
             [](StaticConfigManager& cache, int id) { (void)cache.GetSkillDescriptionItemByItemID(id); }, false},
  };
  return getters;
}

#undef ZARN_GETTER

// A getter added above needs its table here, along with the tables its record reads while it
// builds, or id 1 will not be found. The skill description getter has no table of its own in this
// list because it answers for any id.
const char* const kTables[] = {
    "hero_base",
    "hero_character",
    "hero_level",
    "hero_attribute",
    "hero_upgrade",
    "skill_level",
    "audio",
    "user_level",
    "training_buff",
    "item_fly_to_ui",
    "crusade_buff",
    "hero_talent",
    "level_param",
    "level_param2",
    "difficulty_aura",
    "knowledge_level",
    "hero_synthetise",
    "story_base",
    "revive_buff",
    "soul_part",
    "soul_part_piece",
    "recommend_hero",
    "race_buff",
    "hero_support",
    "hero_handbook_level",
    "friendship_skill",
    "hero_strategy",
    "recommend_formation",
    "hero_quality",
    "battle_floating",
    "hieron_level",
    "hero_hieron",
    "team_5p_challenge_skill",
    "level_param3",
    "hero_character_skin",
    "map_base",
    "map_monster",
    "map_resources",
    "training_instance",
    "station_boss",
    "map_chapter",
    "battle_star_rule",
    "map_task",
    "battle_progress_reward",
    "map_endless_mission",
    "map_achievement",
};

class RecordGetterSweepTest : public RecordTables {
protected:
  // Every table holds one row of id 1; hero 1 is a star level of character 1.
  void SetUp() override {
    RecordTables::SetUp();
    std::vector<TableRows> tables;
    // The bare row is enough for most of the records, since cells that are absent read as
    // defaults; the loop below adds the exceptions.
    for (const char* table : kTables) tables.push_back({table, Json::array({Json{{"id", 1}}})});
    for (TableRows& table : tables) {
      // The hero's build goes on to the character that cid names, so it has to point at the one
      // row of hero_character. That character has no quality cell, and quality 0 asks for no
      // further record.
      if (table.name == "hero_base") table.rows[0]["cid"] = 1;
      if (table.name == "map_endless_mission") table.rows[0]["missionIds"] = Ints({1});
    }
    LoadTables(tables);
  }
};

TEST_F(RecordGetterSweepTest, APresentIdBuildsAndAMissingIdFailsCachingNothing) {
  for (const Getter& getter : Getters()) {
    SCOPED_TRACE(getter.name);
    // Starts every getter from an empty cache, so the record counted below must come from this
    // getter and not from an earlier one.
    Cache().InitConfigData();
    EXPECT_NO_THROW(getter.get(Cache(), 1));
    // At least one, not exactly one, because a record may cache others it is built from: a hero
    // also caches its character.
    EXPECT_GE(Cache().CachedRecordCount(), 1u);

    // Emptied again so that the zero expected after the failure is not spoilt by the record of id
    // 1.
    Cache().InitConfigData();
    if (!getter.failsForMissingId) continue;
    // 404 is in none of the tables, which hold id 1 alone.
    EXPECT_THROW(getter.get(Cache(), 404), RecordNotFound);
    EXPECT_EQ(Cache().CachedRecordCount(), 0u);
  }
}

TEST_F(RecordGetterSweepTest, TheScriptsReachEveryGetterByItsName) {
  // One state serves the whole loop, so the global missing_ok outlives each round and is
  // overwritten by the next chunk.
  zarn::script::State state;
  RegisterRecordScriptAccess(state.L());
  for (const Getter& getter : Getters()) {
    SCOPED_TRACE(getter.name);
    Cache().InitConfigData();
    const std::string name = getter.name;
    // The assert makes the chunk itself fail when id 1 gives nil or the method is not reachable by
    // that name. The missing id goes through pcall, which turns an error into false as its first
    // result, the one that missing_ok keeps.
    const std::string code =
        "local cache = ZarnGamePlay.StaticConfigManager.GetInstance()\n"
        "assert(cache:" +
        name +
        "(1) ~= nil)\n"
        "missing_ok = pcall(function() return cache:" +
        name + "(404) end)";
    // Must stop the test on failure: the chunk may have ended before setting missing_ok, and the
    // check below would then read the value left by the previous getter.
    ASSERT_TRUE(state.Run(code, name));
    lua_getglobal(state.L(), "missing_ok");
    // pcall gives true when the call raised no error, so the expected value is the opposite of
    // failsForMissingId.
    EXPECT_EQ(lua_toboolean(state.L(), -1) != 0, !getter.failsForMissingId);
    // Takes the global's value off again, so the stack does not grow with each getter.
    lua_pop(state.L(), 1);
  }
}

}  // namespace
