// Every getter of the record cache, swept over one table set in which every
// known table has a row of id 1 with zeroed cells: the record builds for the
// id, a missing id fails and leaves the cache as it was, and the scripts reach
// the getter by its exact name.
#include "RecordTables.h"

#include "records/AllRecords.h"
#include "records/RecordScriptAccess.h"
#include "records/StaticConfigManager.h"

#include "config/TableSchema.h"
#include "platform/engine/Log.h"
#include "platform/script/State.h"

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The getter names that the scripts and the rest of the client use, letter for
// letter.
constexpr const char* kGetterNames =
    "GetSkillItemByItemID GetHeroItemByItemID GetHeroCharacterItemByItemID GetSkillConditionByItemID "
    "GetSkillEffectItemByItemID GetBuffItemByItemID GetMapLevelItemByItemID GetMapEnemyItemByItemID "
    "GetItemItemByItemID GetConsumableItemByItemID GetHeroLevelItemByItemID GetHeroAttributeItemByItemID "
    "GetHeroUpgradeItemByItemID GetSkillLevelItemByItemID GetAudioItemByItemID GetShopItemByItemID "
    "GetArenaRankSingleRewardItemByItemID GetArenaRankDailyRewardItemByItemID GetArenaScoreRewardItemByItemID "
    "GetUserLevelItemByItemID GetItemBoxItemByItemID GetVipItemByItemID GetMapResourcesItemByItemID "
    "GetMapTrainingItemByItemID GetTrainingBuffItemByItemID GetTrainingScoreRewardItemByItemID "
    "GetTrainingDailyRewardItemByItemID GetEquipmentItemByItemID GetEquipmentQualityItemByItemID "
    "GetEquipmentStarItemByItemID GetCoinCardItemByItemID GetCoinCardAdvItemByItemID "
    "GetDiamondCardItemByItemID GetDiamondCardAdvItemByItemID GetItemHeroItemByItemID GetVipCardItemByItemID "
    "GetTaskItemByItemID GetTaskDailyRewardItemByItemID GetAllianceLevelItemByItemID "
    "GetAllianceWelfareItemByItemID GetAllianceWeekWelfareItemByItemID GetAllianceMissionItemByItemID "
    "GetAllianceDonateItemByItemID GetIconItemByItemID GetItemDonateItemByItemID GetFlyToUIItemByItemID "
    "GetBossStationItemByItemID GetItemWishItemByItemID GetTeamInstanceItemByItemId GetCrusadeItemByItemId "
    "GetCrusadeBuffItemByItemId GetCrusadeMagicItemByItemId GetCrusadeCaveItemByItemId "
    "GetCrusadeFloorItemByItemId GetTalentItemByItemId GetLevelParamItemByItemId GetLevelParam2ItemByItemId "
    "GetSecretInstanceItemByItemId GetDifficultyAuraItemByItemId GetSecretFloorItemByItemId "
    "GetKnowledgeLevelItemByItemId GetUserIconItemByItemId GetSuitItemByItemId GetSuitPartItemByItemId "
    "GetMapChapterItemByItemId GetCarnivalTaskItemByItemId GetCarnivalRewardItemByItemId "
    "GetActivityRewardItemByItemId GetMonthCardItemByItem GetOpenActivityConditionItemByItemId "
    "GetDailySignRewardItemByItemId GetDailySignSpecialRewardItemByItemId GetBuyCoinRewardItemByItemId "
    "GetShopBaseItemByItemId GetHeroSynthetiseItemByItemID GetStoryItemByItemID GetPanelItemByName "
    "GetReviveBuffItemByItemID GetBossStarRewardItemByItemID GetBattleStarRuleItemByItemID "
    "GetSuitPartPieceItemByItemID GetSuitStarItemByItemID GetSuitLevelItemByItemID "
    "GetSuitOverLimitItemByItemID GetSoulPartItemByItemID GetSoulPartPieceItemByItemID GetRecipeItemByItemID "
    "GetAllianceInstanceItemByItemID GetRecommendHeroItemByItemID GetEnergyRewardItemByItemID "
    "GetRaceGroupItemByItemID GetRaceInstanceItemByItemID GetRaceExtraAttrItemByItemID "
    "GetRaceBuffItemByItemID GetProfessionDailyItemByItemID GetProfessionMissionGroupItemByItemID "
    "GetProfessionRewardItemByItemID GetMapTaskItemByItemID GetTeam2pChapterItem GetArtifactItemByItemID "
    "GetArtifactStarItemByItemID GetArtifactConditionItemByItemID GetInstanceZoneMenuItemByItemID "
    "GetExchangeRewardItemByItemID GetActivityGiftItemByItemID GetFinanceRewardItemByItemID "
    "GetMoneyGiftItemByItemID GetToBeStrengthenItemByItemID GetFunctionUnlockItemByItemID "
    "GetHeroSupportItemByItemID GetLastNameItemByItemID GetFirstNameItemByItemID "
    "GetHeroHandbookLevelItemByItemID GetAllianceBuildingItemByItemID GetAllianceTaskItemByItemID "
    "GetAllianceScoreRewardItemByItemID GetAchievementLevelItemByItemID GetAllianceMagicItemByItemID "
    "GetAllianceShopItemByItemID GetFriendshipSkillItemByItemID GetTeam3pChapterItemByItemID "
    "GetTeam3pInstanceItemByItemID GetHeroStrategyItemByItemID GetAllianceBossSigninItemByItemID "
    "GetAuctionItemByItemID GetAllianceBossPersonalItemByItemID GetAllianceBossRewardItemByItemID "
    "GetRecommendFormationItemByItemID GetMapProgressRewardItemByItemID GetWorldBossGroupItemByItemID "
    "GetBossRewardItemByItemID GetHolyStoneGroupItemByItemID GetHolyStoneUnitItemByItemID "
    "GetHolyStoneUpgradeItemByItemID GetHolyStoneExtraAttributeItemByItemID "
    "GetRaceChallengeRewardItemByItemID GetAllianceTeamChapterItemByItemID GetModuleListItemByItemID "
    "GetHeroQualityItemByItemID GetCampLevelItem GetCampRewardItem GetFunctionEntranceItemByItemID "
    "GetRankMatchLevelItemByItemID GetArenaRankItemByItemID GetActivityTextureItemByItemID "
    "GetBattleFloatingItemByItemID GetLuckyHouseItemByItemID GetLuckyHouseRewardItemByItemID "
    "GetPayRewardItemByID GetMapEndlessMissionItem GetItemComposeItemByItemID GetBountyChapterItemByItemID "
    "GetFinanceChapterItemByItemID GetRunningHeroItemByItemID GetExchangeHeroShopItemByItemID "
    "GetAllianceBattleItemByItemID GetTeam5pChapterItemByItemID GetAllianceBattleScoreRewardItemByItemID "
    "GetAllianceBattleDefeatCountRewardByItemID GetMapAchievementItemByItemID "
    "GeAllianceBattleRankRewardItemByItemID GetHieronLevelItemByItemID GetHeroHieronItemByItemID "
    "GetTeam5pChallengeSkillItemByItemID GetDispatchTaskItemByItemID GetLevelParam3ItemByItemID "
    "GetHeroCharacterSkinItemByItemID GetBuffSkinItemByItemID GetSkillSkinItemByItemID "
    "GetSkillEffectSkinItemByItemID GetItemSkinItemByItemID GetItemDropBonusItemByItemID "
    "GetSkillDescriptionItemByItemID GetExclusiveEquipmentItemByItemID";

// One call shape for value, shared and named records lets the tests loop over them without knowing
// the record type.
struct Getter {
  const char* name;
  // The result is dropped, so a request shows only whether the build throws and what it leaves in
  // the cache.
  std::function<void(StaticConfigManager&, int)> request;  // for a named record, the id is made a name
};

// The three macros turn each entry of the included list into a name and a call. Both come from the
// same token, so the name that is reported and searched for is that of the method that runs. A
// getter added to the list joins the three tests below without a change here.
std::vector<Getter> AllGetters() {
  return {
#define ZARN_VALUE_RECORD(getter, Record) {#getter, [](StaticConfigManager& c, int id) { (void)c.getter(id); }},
#define ZARN_SHARED_RECORD(getter, Record) {#getter, [](StaticConfigManager& c, int id) { (void)c.getter(id); }},
#define ZARN_NAMED_RECORD(getter, Record) \
  {#getter, [](StaticConfigManager& c, int id) { (void)c.getter("panel" + std::to_string(id)); }},
#include "records/StaticConfigManager.def"
  };
}

// Records that read no table build for any id.
const std::set<std::string> kNeverFail = {"GetAllianceMissionItemByItemID", "GetSkillDescriptionItemByItemID"};

// The rows that the fixture writes carry this id, apart from the panel and the global setting,
// which are keyed by text.
constexpr int kPresent = 1;
// No row has this id, and no panel is called "panel999", so the same number serves for both kinds
// of key.
constexpr int kMissing = 999;

// The tables come from the schema and not from a list kept here, so a new table gets its row by
// itself. A table needs a line in the loop only when the id alone is not enough for its record to
// build.
class RecordGetterSweep : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    std::vector<TableRows> tables;
    for (const TableSchema& table : KnownTables()) {
      // The row starts with just its id, and the lines below add or replace cells for single
      // tables.
      Json row{{"id", kPresent}};
      // A named request for id 1 asks for "panel" + "1", so the row has to be called exactly
      // "panel1".
      if (table.name == "panel") row["id"] = "panel1";
      // This replaces the whole row, because settings are keyed by text. The shop row below names
      // this setting in its unlockLevel, so the two spellings have to stay the same.
      if (table.name == "global_setting") row = Json{{"id", "shopLevel"}, {"value", 12}};
      if (table.name == "shop_base") row["unlockLevel"] = "shopLevel";
      // The row carries the present id in its group column too, so a lookup by group 1 finds it as
      // well as one by its own id.
      if (table.name == "stone_unit") row["groupId"] = kPresent;
      if (table.name == "hero_base") row["cid"] = kPresent;  // a hero is a star level of a character
      // The cell is a list, so the present id has to be an element of it and not a plain number.
      if (table.name == "map_endless_mission") row["missionIds"] = Ints({kPresent});
      // The row is wrapped in an array because a table is a list of rows, here with a single one.
      tables.push_back({std::string(table.name), Json::array({row})});
    }
    // The tables are loaded in one call after the loop, so rows that refer to each other, such as
    // the shop and its setting, arrive together.
    LoadTables(tables);
  }
};

// Each getter is tried alone: empty the cache, build id 1, note the count, then ask for 999 and
// compare.
TEST_F(RecordGetterSweep, EveryGetterBuildsAPresentIdAndFailsCleanlyForAMissingOne) {
  for (const Getter& getter : AllGetters()) {
    SCOPED_TRACE(getter.name);
    // Without this, records left by earlier getters would be counted, and a getter that caches
    // nothing would still seem to hold one.
    Cache().InitConfigData();
    EXPECT_NO_THROW(getter.request(Cache(), kPresent));
    const std::size_t held = Cache().CachedRecordCount();
    // The bound is at least one and not exactly one, because building a record can cache others
    // that it needs, as a hero character does with its quality.
    EXPECT_GE(held, 1u);
    // These getters build a record for 999 as well, so the two checks below do not apply to them.
    if (kNeverFail.count(getter.name)) continue;
    // The type of the error is left open here, and RecordCacheTest checks the exact types.
    EXPECT_ANY_THROW(getter.request(Cache(), kMissing));
    EXPECT_EQ(Cache().CachedRecordCount(), held) << "a failed build caches nothing";
  }
}

TEST_F(RecordGetterSweep, EveryGetterNameIsOneTheClientUsesAndNoneTwice) {
  std::set<std::string> known;
  std::istringstream names(kGetterNames);
  // The extraction splits at white space. The list is made of adjacent literals that the compiler
  // joins, so each piece but the last must end with a space.
  for (std::string name; names >> name;) known.insert(name);
  // The exact count guards the list itself. A lost space would join two names into one, and a
  // repeated name would vanish in the set. Either brings the count below 174 and stops the test,
  // so a name added to the list needs a new number here.
  ASSERT_EQ(known.size(), 174u);
  std::set<std::string> seen;
  for (const Getter& getter : AllGetters()) {
    EXPECT_TRUE(known.count(getter.name)) << getter.name << " is not a getter name of the cache";
    // The second part of the insert result is false when the name was already there, which is how
    // a repeated entry shows.
    EXPECT_TRUE(seen.insert(getter.name).second) << getter.name << " twice";
  }
}

TEST_F(RecordGetterSweep, TheScriptsReachEveryGetterByItsName) {
  // The capture is declared before the script state, so it is there from the start and is
  // destroyed after it.
  zarn::engine::LogCapture log;
  zarn::script::State state;
  RegisterRecordScriptAccess(state.L());
  // The statements form one chunk, so this local stays visible to the lines that the loop appends.
  std::string code = "local cache = ZarnGamePlay.StaticConfigManager.GetInstance()\n";
  for (const Getter& getter : AllGetters()) {
    const std::string name = getter.name;
    // The panel getter takes a name, so its argument has to be a quoted script string. The others
    // get the bare number.
    const std::string id = name == "GetPanelItemByName" ? "'panel1'" : std::to_string(kPresent);
    // For buffs this gives: assert(cache:GetBuffItemByItemID(1) ~= nil, 'GetBuffItemByItemID').
    // The name as the message tells which getter failed.
    code += "assert(cache:" + name + "(" + id + ") ~= nil, '" + name + "')\n";
    if (!kNeverFail.count(name)) {
      const std::string missing = name == "GetPanelItemByName" ? "'nopanel'" : std::to_string(kMissing);
      // The call is wrapped in a function so that it runs inside pcall, which turns a raised error
      // into false. The assert then holds exactly when the request fails.
      code += "assert(not pcall(function() return cache:" + name + "(" + missing + ") end), '" + name + " missing')\n";
    }
  }
  std::string lines;
  // A failing assert ends the chunk, so a run reports the first bad getter and not the later ones.
  const bool ran = state.Run(code, "sweep");
  // The captured lines are gathered after the run, so that the failure message below can show the
  // script error.
  for (const auto& line : log.Lines()) lines += line.text + "\n";
  EXPECT_TRUE(ran) << lines;
}

}  // namespace
