#pragma once
// The crusade (items, magic, caves, floors), the secret area (instances, floors) and training rewards.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "crusade_item"
struct CrusadeItemData {
  int Id = 0;
  std::string Icon;
  int Storable = 0;
  int Type = 0;
  std::string Name;
  std::string Desc;
  std::vector<float> Effects;
  int IsRelocate = 0;
};
class CrusadeItem : public ValueRecord<CrusadeItemData> {
public:
  CrusadeItem() = default;
  explicit CrusadeItem(int id);
};

// table "crusade_magic"; EffectType is the first number of the first Effect row
// truncated toward zero, 0 without rows
struct CrusadeMagicItemData {
  int Id = 0;
  int Type = 0;
  std::string Icon;
  std::string Name;
  int EffectCount = 0;
  std::string Desc;
  std::vector<std::vector<float>> Effect;
  int EffectType = 0;
  std::vector<int> Price;
};
class CrusadeMagicItem : public ValueRecord<CrusadeMagicItemData> {
public:
  CrusadeMagicItem() = default;
  explicit CrusadeMagicItem(int id);
};

// table "crusade_cave"
struct CrusadeCaveItemData {
  int Id = 0;
  int ItemId = 0;
  int MonsterId1 = 0;
  int MonsterId2 = 0;
  int MonsterId3 = 0;
  std::string Icon;
};
class CrusadeCaveItem : public ValueRecord<CrusadeCaveItemData> {
public:
  CrusadeCaveItem() = default;
  explicit CrusadeCaveItem(int id);
};

// table "crusade_floor"; it keeps no id
struct CrusadeFloorItemData {
  TableObject<float> Bonus;
};
class CrusadeFloorItem : public ValueRecord<CrusadeFloorItemData> {
public:
  CrusadeFloorItem() = default;
  explicit CrusadeFloorItem(int id);
};

// table "secret_instance"
struct SecretInstanceItemData {
  int Id = 0;
  int Type = 0;
  std::string Name;
  std::vector<std::vector<int>> Point;
  std::vector<int> RewardTimeBucket;
  std::string ResPath;
};
class SecretInstanceItem : public ValueRecord<SecretInstanceItemData> {
public:
  SecretInstanceItem() = default;
  explicit SecretInstanceItem(int id);
};

// table "secret_floor"
struct SecretFloorItemData {
  int Id = 0;
  int NormalAuraId = 0;
  TableObject<int> Reward;
};
class SecretFloorItem : public ValueRecord<SecretFloorItemData> {
public:
  SecretFloorItem() = default;
  explicit SecretFloorItem(int id);
};

// table "training_daily_reward"
struct TrainingDailyRewardItemData {
  int ItemID = 0;
  int Rank = 0;
  TableObject<int> Reward;
};
class TrainingDailyRewardItem : public ValueRecord<TrainingDailyRewardItemData> {
public:
  TrainingDailyRewardItem() = default;
  explicit TrainingDailyRewardItem(int id);
};

// table "training_score_reward"
struct TrainingScoreRewardItemData {
  int ItemID = 0;
  int Score = 0;
  int Quality = 0;
  TableObject<int> Reward;
};
class TrainingScoreRewardItem : public ValueRecord<TrainingScoreRewardItemData> {
public:
  TrainingScoreRewardItem() = default;
  explicit TrainingScoreRewardItem(int id);
};

}  // namespace ZarnGamePlay
