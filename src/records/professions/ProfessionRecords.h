#pragma once
// Profession trials (daily trials, mission groups, day rewards), dispatch tasks and the finance
// chapters and rewards.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "profession_daily"
struct ProfessionDailyItemData {
  int ItemID = 0;
  std::vector<int> MissionIds;
  int Job = 0;
  TableObject<int> ShowBoxReward;
  std::string Text;
  std::vector<float> Params;
  int SupperHero = 0;
};
class ProfessionDailyItem : public ValueRecord<ProfessionDailyItemData> {
public:
  ProfessionDailyItem() = default;
  explicit ProfessionDailyItem(int id);
};

// table "profession_mission_group"
struct ProfessionMissionGroupItemData {
  int ItemID = 0;
  std::vector<int> MissionIds;
};
class ProfessionMissionGroupItem : public ValueRecord<ProfessionMissionGroupItemData> {
public:
  ProfessionMissionGroupItem() = default;
  explicit ProfessionMissionGroupItem(int id);
};

// table "profession_reward"
struct ProfessionRewardItemData {
  int ItemID = 0;
  int Day = 0;
  TableObject<int> Reward;
};
class ProfessionRewardItem : public ValueRecord<ProfessionRewardItemData> {
public:
  ProfessionRewardItem() = default;
  explicit ProfessionRewardItem(int id);
};

// table "dispatch_task"
struct DispatchTaskItemData {
  int ItemID = 0;
  int Type = 0;
  int Level = 0;
  std::vector<std::vector<int>> UnlockCondition;
  int Time = 0;
  std::vector<int> ProfessionType;
  std::vector<std::vector<float>> ExtraChance;
  std::vector<std::vector<int>> Reward;
  std::vector<std::vector<int>> SuccessReward;
  std::string Name;
  std::string Desc;
};
class DispatchTaskItem : public ValueRecord<DispatchTaskItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  DispatchTaskItem() = default;
  explicit DispatchTaskItem(int id);
};

// table "finance_chapter"
struct FinanceChapterItemData {
  int ItemID = 0;
  std::vector<int> Rewards;
  std::string Texture;
};
class FinanceChapterItem : public ValueRecord<FinanceChapterItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  FinanceChapterItem() = default;
  explicit FinanceChapterItem(int id);
};

// table "finance_reward"
struct FinanceRewardItemData {
  int ItemID = 0;
  int LevelLimit = 0;
  int Reward = 0;
};
class FinanceRewardItem : public ValueRecord<FinanceRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  FinanceRewardItem() = default;
  explicit FinanceRewardItem(int id);
};

}  // namespace ZarnGamePlay
