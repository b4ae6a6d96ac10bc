#pragma once
// The alliance: levels and upkeep, welfare, donations, buildings, the magic academy, score rewards,
// the shop, tasks, missions, instances and team chapters.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "alliance_level"
struct AllianceLevelItemData {
  int ItemID = 0;
  int LowMaintained = 0;
  int NormalMaintained = 0;
  int MagicAcademyLevelCap = 0;
};
class AllianceLevelItem : public ValueRecord<AllianceLevelItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceLevelItem() = default;
  explicit AllianceLevelItem(int id);
};

// table "alliance_welfare"
struct AllianceWelfareItemData {
  int ItemID = 0;
  int Type = 0;
  std::vector<int> CostResources;
  int UnlockLevel = 0;
  int Tag = 0;
  std::string Desc;
  std::string Name;
  float WelfareValue = 0;
};
class AllianceWelfareItem : public ValueRecord<AllianceWelfareItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceWelfareItem() = default;
  explicit AllianceWelfareItem(int id);
};

// table "alliance_week_welfare"
struct AllianceWeekWelfareItemData {
  int ItemID = 0;
  int CostResources = 0;
  int UnlockLevel = 0;
  int Type = 0;
  int Effect = 0;
  std::string Desc;
  std::string Name;
  std::string Icon;
};
class AllianceWeekWelfareItem : public ValueRecord<AllianceWeekWelfareItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceWeekWelfareItem() = default;
  explicit AllianceWeekWelfareItem(int id);
};

// table "alliance_donate"
struct AllianceDonateItemData {
  int ItemID = 0;
  int CostNum = 0;
  int CostType = 0;
  int AllianceResources = 0;
  int Reward = 0;
};
class AllianceDonateItem : public ValueRecord<AllianceDonateItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceDonateItem() = default;
  explicit AllianceDonateItem(int id);
};

// table "alliance_building"
struct AllianceBuildingItemData {
  int ItemID = 0;
  std::string Name;
  std::vector<std::vector<int>> Effect;
  std::vector<int> Cost;
};
class AllianceBuildingItem : public ValueRecord<AllianceBuildingItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBuildingItem() = default;
  explicit AllianceBuildingItem(int id);
};

// The attribute an alliance magic academy entry raises, at one academy level.
struct AttributeBonus {
  int attribute = 0;  // a hero attribute index
  float value = 0;
};

// table "alliance_magic_academy"
struct AllianceMagicItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string Icon;
  int UnlockLevel = 0;
  int MaxLevel = 0;
  std::vector<std::vector<float>> Attribute;
};
class AllianceMagicItem : public ValueRecord<AllianceMagicItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceMagicItem() = default;
  explicit AllianceMagicItem(int id);

  // The attribute that the academy entry raises and its value at academy level
  // `level`: the first row of Attribute is [attribute index, value at level 1,
  // g1, g2], and the value is v + g1 * (level - 1) * (g2 * (level - 1) + 1) in
  // float. None, and a log line, when that row lacks one of its four numbers.
  [[nodiscard]] std::optional<AttributeBonus> AttributeAtLevel(int level) const;
};

// table "alliance_score_reward"
struct AllianceScoreRewardItemData {
  int ItemID = 0;
  int Score = 0;
  int AllianceResources = 0;
  int Reward = 0;
};
class AllianceScoreRewardItem : public ValueRecord<AllianceScoreRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceScoreRewardItem() = default;
  explicit AllianceScoreRewardItem(int id);
};

// table "alliance_shop"; Discount is the `discount` cell times 100 (0.85 gives 85)
struct AllianceShopItemData {
  int ItemID = 0;
  int Cost = 0;
  int UnlockLevel = 0;
  float Discount = 0;
  int GoodsCount = 0;
};
class AllianceShopItem : public ValueRecord<AllianceShopItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceShopItem() = default;
  explicit AllianceShopItem(int id);
};

// table "alliance_task"; Desc is the text key itself, looked up by its users
struct AllianceTaskItemData {
  int ItemID = 0;
  std::string Desc;
  std::string BtnText;
  int Type = 0;
  std::vector<int> Panel;
};
class AllianceTaskItem : public ValueRecord<AllianceTaskItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceTaskItem() = default;
  explicit AllianceTaskItem(int id);
};

// No table: an empty record for any id, which never fails.
struct AllianceMissionItemData {};
class AllianceMissionItem : public ValueRecord<AllianceMissionItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceMissionItem() = default;
  explicit AllianceMissionItem(int id);
};

// table "alliance_instance"
struct AllianceInstanceItemData {
  int ItemID = 0;
  std::string Name;
  int UnlockLevel = 0;
  std::vector<int> Missions;
};
class AllianceInstanceItem : public ValueRecord<AllianceInstanceItemData> {
public:
  AllianceInstanceItem() = default;
  explicit AllianceInstanceItem(int id);
};

// table "alliance_team_chapter"
struct AllianceTeamChapterItemData {
  int ItemID = 0;
  std::string Name;
  std::vector<int> InstanceIds;
};
class AllianceTeamChapterItem : public ValueRecord<AllianceTeamChapterItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceTeamChapterItem() = default;
  explicit AllianceTeamChapterItem(int id);
};

}  // namespace ZarnGamePlay
