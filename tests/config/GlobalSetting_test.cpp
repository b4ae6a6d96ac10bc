/*
 * Checks that GlobalSetting turns rows of the global_setting table into typed values and cached
 * battle modifiers. The helper Settings writes rows as a JSON table description, compiles that
 * into a temporary table file and loads it into a BinLoader, which the GlobalSetting under test
 * reads by reference. A test therefore exercises the real compile and load path, and can call Load
 * again to replace the table beneath the same GlobalSetting. The accessors read the store when
 * called, while the modifier fields are filled by InitBattleMod and need another call after a new
 * load.
 */
#include "config/GlobalSetting.h"

#include "config/BinLoader.h"
#include "platform/engine/Log.h"

#include "TableJsonCompiler.h"
#include "../SourceDir.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using ZarnAux::GlobalSetting;

using Rows = std::vector<std::pair<std::string, std::string>>;

// A store holding one `global_setting` table of the given rows; each value is
// a JSON number (an integer makes an integer cell, a fraction a float cell).
class Settings {
public:
  Settings() = default;
  explicit Settings(const Rows& rows) { Load(rows); }
  ~Settings() { std::filesystem::remove(path_); }

  // Replaces the store's table with one of these rows.
  void Load(const Rows& rows) {
    // Opens the root object, the tables array, the table and its rows array; the "]}]}" below
    // closes them in reverse order.
    std::string json = R"({"tables":[{"name":"global_setting","columns":["id","value"],"rows":[)";
    // The key is quoted but the value is not, so {"a", "3"} becomes ["a",3] and the value must
    // itself be valid JSON. The comma goes in front of each row but the first.
    for (std::size_t i = 0; i < rows.size(); ++i)
      json += fmt::format("{}[\"{}\",{}]", i ? "," : "", rows[i].first, rows[i].second);
    LoadJson(json + "]}]}");
  }
  // Replaces the store's tables with those of a table tool description.
  void LoadJson(std::string_view json) {
    // The compiler writes the file that the store then reads, so this order matters. A second call
    // overwrites the same path.
    CompileTableFile(json, path_.string());
    const std::string files[] = {path_.string()};
    store.LoadTableFiles(files);
  }

  // Must be declared before settings, which is initialised with a reference to it.
  BinLoader store;
  GlobalSetting settings{store};

private:
  // The process id keeps parallel test processes apart, and the counter keeps two Settings objects
  // in one test apart. Without it the second object would overwrite the first one's file.
  std::filesystem::path path_ = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           fmt::format("zarn_{}_{}_{}_{}.bbb", test->test_suite_name(), test->name(), ::getpid(), ++count_);
  }();
  static inline int count_ = 0;
};

// Truncation differs from rounding and from floor: 4.99 gives 4, and -2.9 gives -2 where floor
// would give -3.
TEST(GlobalSetting, IntAccessorsTruncateTowardZero) {
  Settings t({{"arenaUnlockLevel", "3"},  // an integer cell
              {"crusadeUnlockLevel", "3.0"},
              {"friendMaxCount", "4.99"},
              {"giveEnergyVal", "-0.5"},
              {"playerLevelCap", "-2.9"},
              {"bagUnlockLevel", "2.9"},
              {"labUnlockLevel", "1e20"},
              {"trainingHistoryScoreDiscount", "0.8"}});
  EXPECT_EQ(t.settings.ArenaUnlockLevel(), 3);
  EXPECT_EQ(t.settings.CrusadeUnlockLevel(), 3);
  // An integer cell 3 and a float cell 3.0 must also be equal as raw values, not only after the
  // conversion to int.
  EXPECT_EQ(t.settings.Value("arenaUnlockLevel"), t.settings.Value("crusadeUnlockLevel"));
  EXPECT_EQ(t.settings.FriendMaxCount(), 4);
  EXPECT_EQ(t.settings.GiveEnergyVal(), 0);
  EXPECT_EQ(t.settings.PlayerLevelCap(), -2);
  EXPECT_EQ(t.settings.BagUnlockLevel(), 2);
  EXPECT_EQ(t.settings.LabUnlockLevel(), 2147483647);  // saturates instead of overflowing
  // This accessor gives text instead of an int, so the fraction is not cut off.
  EXPECT_EQ(t.settings.TrainingHistoryScoreDiscount(), "0.8");
}

// The key an accessor reads: its name without a leading "Get", first letter in
// lower case, unless it has a key of its own.
std::string KeyOf(std::string name) {
  // Looked up by the full accessor name before the general rule applies. GetEnergyCount needs its
  // entry because the rule would strip "Get" and yield "energyCount".
  static const std::map<std::string, std::string> own = {
      {"AllianceCreatCost", "allianceCreateCost"},
      {"GetEnergyCount", "getEnergyCount"},
      {"BossChallengeUnlockLevel", "bossMissionUnlockLevel"},
      {"AllianceBossDailyCount", "allianceMissionAttackCount"},
      {"AllianceBossDailyStartHour", "allianceMissionStartHour"},
      {"AllianceBossDailyEndHour", "allianceMissionEndHour"},
      {"GetUltimateChallengeUnlockLevel", "ulitimateChallengeUnlockLevel"},
      {"GetUltimateChallengeSweepLimit", "batchRaceMissionDistanceWithCurr"},
      {"GetProfessionChallengeDailyCount", "professionMissionCount"},
      {"GetRankGameUnlockLevel", "moduleUnlockLevelRankMatch"},
  };
  if (const auto it = own.find(name); it != own.end()) return it->second;
  if (name.starts_with("Get")) name.erase(0, 3);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

TEST(GlobalSetting, EveryAccessorReadsItsKey) {
  struct Accessor {
    std::string name, key;
    std::function<int(const GlobalSetting&)> read;
  };
  std::vector<Accessor> accessors;
// The list file expands this macro once per setting. The macro ignores its key argument and takes
// the expected key from KeyOf instead, so a mistyped key in the list shows up as a failed read
// rather than being tested against itself.
#define ZARN_SETTING(Name, key) accessors.push_back({#Name, KeyOf(#Name), [](const GlobalSetting& s) { return s.Name(); }});
#include "config/GlobalSetting.def"
  // The accessors with an argument, and their keys.
  const std::pair<std::function<int(const GlobalSetting&)>, std::string> withArgument[] = {
      {[](const GlobalSetting& s) { return s.GetRefresShopCountCap(1); }, "refreshShopCountCap1"},
      {[](const GlobalSetting& s) { return s.GetRefresShophInitPrice(2); }, "refreshShopInitPrice2"},
      {[](const GlobalSetting& s) { return s.GetRefreshShopPriceGrow(3); }, "refreshShopPriceGrow3"},
      {[](const GlobalSetting& s) { return s.GetRandomShopRefreshTime(4); }, "randomShopRefreshTime4"},
      {[](const GlobalSetting& s) { return s.GetResMissionDailyCount(5); }, "resMissionDailyCount5"},
      {[](const GlobalSetting& s) { return s.GetResMissionTypeUnlockLevel(2); }, "resMissionType2UnlockLevel"},
      {[](const GlobalSetting& s) { return s.JoinAllianceLevelCap(-1); }, "joinAllianceLevelCap-1"},
      {[](const GlobalSetting& s) { return s.CoinChangeToPiecePercentByQuality(3); }, "coinChangeToPieceQuality3"},
  };
  // These accessors have no single name to derive a key from, so the key also serves as the name
  // in failure messages.
  for (const auto& [read, key] : withArgument) accessors.push_back({key, key, read});
  // Adding or removing a setting in the list changes this total, so the number has to be updated
  // with it.
  EXPECT_EQ(accessors.size(), 101u);  // and TrainingHistoryScoreDiscount

  // Each key holds its own value: accessor i reads i + 0.5.
  Rows rows;
  // Since the values differ, an accessor that reads a neighbour's key returns the wrong index.
  // Accessor 7, for example, finds 7.5 and must return 7.
  for (std::size_t i = 0; i < accessors.size(); ++i) rows.emplace_back(accessors[i].key, fmt::format("{}.5", i));
  Settings t(rows);
  // Created before the reads, because the check after the loop looks for a message logged during
  // them.
  zarn::engine::LogCapture log;
  for (std::size_t i = 0; i < accessors.size(); ++i)
    EXPECT_EQ(accessors[i].read(t.settings), static_cast<int>(i)) << accessors[i].name << " reads " << accessors[i].key;
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Message, "coinChangeToPieceQuality3"));

  // A missing id fails every accessor.
  Settings empty(Rows{{"other", "1"}});
  for (const Accessor& accessor : accessors)
    EXPECT_THROW(accessor.read(empty.settings), TableKeyNotFound) << accessor.name;
  EXPECT_THROW((void)empty.settings.TrainingHistoryScoreDiscount(), TableKeyNotFound);
}

// Each group has its own range of values, so a modifier read into the wrong array or position is
// noticed. The results are exact in float, which lets the tests compare with ==. A scale of 2
// turns battlePointAttrMod1 from 11 into 22.
Rows BattleModifierRows(float scale) {
  Rows rows;
  auto add = [&](const std::string& key, double value) { rows.emplace_back(key, fmt::format("{}", value * scale)); };
  add("battlePointAdjustMod", 1);
  add("armorClassMod1", 2);
  add("spellResistMod1", 3);
  // Keys count from 1 while the cached arrays count from 0: battlePointAttrMod1 ends up at index
  // 0.
  for (int k = 1; k <= 5; ++k) add(fmt::format("battlePointAttrMod{}", k), 10 + k);
  for (int k = 1; k <= 8; ++k) add(fmt::format("skillBattlePointPosMod{}", k), 20 + k);
  for (int k = 1; k <= 6; ++k) add(fmt::format("skillBattlePointQualityMod{}", k), 30 + k);
  for (int k = 1; k <= 4; ++k) add(fmt::format("skillBattlePointMod{}", k), 40 + k);
  add("attrResistCriticalChanceLevelMod1", 4);
  add("attrHitChanceLevelMod1", 5);
  add("attrDodgeChanceLevelMod1", 6);
  add("attrCriticalChanceLevelMod1", 7);
  add("attrCriticalEffectPercentMod1", 8);
  add("minAttackIntervalBonus", 9);
  add("maxAttackIntervalBonus", 0.25);
  return rows;
}

TEST(GlobalSetting, InitBattleModCachesTheModifiers) {
  Settings t(BattleModifierRows(1));
  GlobalSetting& s = t.settings;
  // Nothing is cached until InitBattleMod runs: arrays are empty and the checked number is zero.
  EXPECT_TRUE(s.BattlePointAttrMod.empty());
  EXPECT_EQ(s.SpellResistMod1, 0);
  s.InitBattleMod();
  EXPECT_EQ(s.BattlePointAdjustMod, 1);
  EXPECT_EQ(s.ArmorClassMod1, 2);
  EXPECT_EQ(s.SpellResistMod1, 3);
  EXPECT_EQ(s.BattlePointAttrMod, (std::vector<float>{11, 12, 13, 14, 15}));
  EXPECT_EQ(s.SkillBattlePointPosMod, (std::vector<float>{21, 22, 23, 24, 25, 26, 27, 28}));
  EXPECT_EQ(s.SkillBattlePointQualityMod, (std::vector<float>{31, 32, 33, 34, 35, 36}));
  EXPECT_EQ(s.SkillBattlePointMod, (std::vector<float>{41, 42, 43, 44}));
  EXPECT_EQ(s.AttrResistCriticalChanceLevelMod1, 4);
  EXPECT_EQ(s.AttrHitChanceLevelMod1, 5);
  EXPECT_EQ(s.AttrDodgeChanceLevelMod1, 6);
  EXPECT_EQ(s.AttrCriticalChanceLevelMod1, 7);
  EXPECT_EQ(s.AttrCriticalEffectPercentMod1, 8);
  EXPECT_EQ(s.MinAttackIntervalBonus, 9);
  EXPECT_EQ(s.MaxAttackIntervalBonus, 0.25f);

  // A second run after a new load keeps the arrays and overwrites their elements.
  const float* attr = s.BattlePointAttrMod.data();
  const float* mod = s.SkillBattlePointMod.data();
  t.Load(BattleModifierRows(2));
  s.InitBattleMod();
  EXPECT_EQ(s.BattlePointAttrMod.data(), attr);
  EXPECT_EQ(s.SkillBattlePointMod.data(), mod);
  EXPECT_EQ(s.BattlePointAttrMod, (std::vector<float>{22, 24, 26, 28, 30}));
  EXPECT_EQ(s.MaxAttackIntervalBonus, 0.5f);
}

TEST(GlobalSetting, InitBattleModStopsAtAMissingSetting) {
  auto rows = BattleModifierRows(1);
  std::erase_if(rows, [](const auto& row) { return row.first == "attrHitChanceLevelMod1"; });
  Settings t(rows);
  // The table holds 9 for this field. If -1 survives, InitBattleMod stopped before reaching it.
  t.settings.MinAttackIntervalBonus = -1;
  EXPECT_THROW(t.settings.InitBattleMod(), TableKeyNotFound);
  // There is no rollback: fields read before the missing key keep their new values, and the
  // missing one keeps its 0.
  EXPECT_EQ(t.settings.SkillBattlePointMod, (std::vector<float>{41, 42, 43, 44}));
  EXPECT_EQ(t.settings.AttrResistCriticalChanceLevelMod1, 4);
  EXPECT_EQ(t.settings.AttrHitChanceLevelMod1, 0);
  EXPECT_EQ(t.settings.MinAttackIntervalBonus, -1);
}

TEST(GlobalSetting, TheSampleSettingsHoldEveryBattleModifier) {
  const auto source = zarn::testing::SourceDir();
  std::ifstream in(source / "content/tables/global_setting.json");
  ASSERT_TRUE(in);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. The default-made iterator marks the end of the stream.
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Settings t;
  t.LoadJson(json);
  EXPECT_NO_THROW(t.settings.InitBattleMod());
  EXPECT_GT(t.settings.RelaxPlayInterval(), 0);
  // Asks the store directly, without an accessor of GlobalSetting in between.
  EXPECT_GT(t.store.GetGlobalSettingValueById("userAvatarBufferMaxCount"), 0);
}

}  // namespace
