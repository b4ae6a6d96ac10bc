#pragma once
// The smaller activities: rewards, energy by the hour, daily sign-in, coin purchase rewards, the
// carnival and the opening conditions of activities.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "activity_reward"
struct ActivityRewardItemData {
  int ItemID = 0;
  TableObject<int> Reward;
  TableObject<int> SpecialReward;
};
class ActivityRewardItem : public ValueRecord<ActivityRewardItemData> {
public:
  ActivityRewardItem() = default;
  explicit ActivityRewardItem(int id);
};

// table "energy_reward"
struct EnergyRewardItemData {
  int ItemID = 0;
  int StartTime = 0;
  int EndTime = 0;
  TableObject<int> Reward;
  int ConsumeDiammond = 0;
};
class EnergyRewardItem : public ValueRecord<EnergyRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  EnergyRewardItem() = default;
  explicit EnergyRewardItem(int id);
};

// table "daily_sign_reward"
struct DailySignRewardItemData {
  int ItemID = 0;
  int RewardId = 0;
  int Num = 0;
  int VipDouble = 0;
  int MonthCardDouble = 0;
};
class DailySignRewardItem : public ValueRecord<DailySignRewardItemData> {
public:
  DailySignRewardItem() = default;
  explicit DailySignRewardItem(int id);
};

// table "daily_sign_special_reward"
struct DailySignSpecialRewardItemData {
  int ItemID = 0;
  std::vector<int> SpecialItem;
};
class DailySignSpecialRewardItem : public ValueRecord<DailySignSpecialRewardItemData> {
public:
  DailySignSpecialRewardItem() = default;
  explicit DailySignSpecialRewardItem(int id);
};

// table "buy_coin_reward"
struct BuyCoinRewardItemData {
  int ItemID = 0;
  int Count = 0;
  TableObject<int> Reward;
};
class BuyCoinRewardItem : public ValueRecord<BuyCoinRewardItemData> {
public:
  BuyCoinRewardItem() = default;
  explicit BuyCoinRewardItem(int id);
};

// table "carnival_reward"
struct CarnivalRewardItemData {
  int ItemID = 0;
  int Score = 0;
  TableObject<int> Reward;
};
class CarnivalRewardItem : public ValueRecord<CarnivalRewardItemData> {
public:
  CarnivalRewardItem() = default;
  explicit CarnivalRewardItem(int id);
};

// table "carnival_task"
struct CarnivalTaskItemData {
  int ItemID = 0;
  std::vector<int> ActivityId;
  std::string Title;
  std::string Desc;
};
class CarnivalTaskItem : public ValueRecord<CarnivalTaskItemData> {
public:
  CarnivalTaskItem() = default;
  explicit CarnivalTaskItem(int id);
};

// table "open_activity_condition"
struct OpenActivityConditionItemData {
  int ItemID = 0;
  int LevelLimit = 0;
  std::vector<int> TimeLimit;
};
class OpenActivityConditionItem : public ValueRecord<OpenActivityConditionItemData> {
public:
  OpenActivityConditionItem() = default;
  explicit OpenActivityConditionItem(int id);
};

}  // namespace ZarnGamePlay
