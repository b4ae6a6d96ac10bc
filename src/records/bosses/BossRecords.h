#pragma once
// The alliance battle (map entries, defeat-count, rank and score rewards), the alliance boss
// (personal, boss rewards, sign-in), boss and boss star rewards and world boss groups.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "map_alliance_battle"
struct AllianceBattleItemData {
  int ItemID = 0;
  int Level = 0;
  int Resource = 0;
  int ProtectTime = 0;
  int AllianceReward = 0;
  std::vector<std::vector<int>> GuardReward;
  std::vector<std::vector<int>> Reward;
  std::string Name;
};
class AllianceBattleItem : public ValueRecord<AllianceBattleItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBattleItem() = default;
  explicit AllianceBattleItem(int id);
};

// table "defeat_count_reward"
struct AllianceBattleDefeatCountRewardData {
  int ItemID = 0;
  std::vector<std::vector<int>> Reward;
  int Count = 0;
};
class AllianceBattleDefeatCountReward : public ValueRecord<AllianceBattleDefeatCountRewardData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBattleDefeatCountReward() = default;
  explicit AllianceBattleDefeatCountReward(int id);
};

// table "battle_rank_reward"
struct AllianceBattleRankRewardItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> RankMap;
};
class AllianceBattleRankRewardItem : public ValueRecord<AllianceBattleRankRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBattleRankRewardItem() = default;
  explicit AllianceBattleRankRewardItem(int id);
};

// table "score_reward"
struct AllianceBattleScoreRewardItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> Reward;
  int Score = 0;
};
class AllianceBattleScoreRewardItem : public ValueRecord<AllianceBattleScoreRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBattleScoreRewardItem() = default;
  explicit AllianceBattleScoreRewardItem(int id);
};

// table "boss_personal_reward"
struct AllianceBossPersonalItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> RankMap;
};
class AllianceBossPersonalItem : public ValueRecord<AllianceBossPersonalItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBossPersonalItem() = default;
  explicit AllianceBossPersonalItem(int id);
};

// table "boss_reward_item"; Reward is the `items` map as [key, value] pairs in
// entry order, each key read as a decimal integer
struct AllianceBossRewardItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> Reward;
};
class AllianceBossRewardItem : public ValueRecord<AllianceBossRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBossRewardItem() = default;
  explicit AllianceBossRewardItem(int id);
};

// table "alliance_boss_signin"
struct AllianceBossSigninItemData {
  int ItemID = 0;
  int Diamond = 0;
  int DKP = 0;
};
class AllianceBossSigninItem : public ValueRecord<AllianceBossSigninItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  AllianceBossSigninItem() = default;
  explicit AllianceBossSigninItem(int id);
};

// table "boss_reward_item"
struct BossRewardItemData {
  int ItemID = 0;
  TableObject<int> Items;
};
class BossRewardItem : public ValueRecord<BossRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  BossRewardItem() = default;
  explicit BossRewardItem(int id);
};

// table "boss_star_reward"
struct BossStarRewardItemData {
  int ItemID = 0;
  TableObject<int> Reward;
};
class BossStarRewardItem : public ValueRecord<BossStarRewardItemData> {
public:
  BossStarRewardItem() = default;
  explicit BossStarRewardItem(int id);
};

// table "world_boss_group"
struct WorldBossGroupItemData {
  int ItemID = 0;
  int MissionId = 0;
  std::vector<std::vector<int>> DamageReward;
  std::vector<std::vector<int>> RankReward1;
  std::vector<std::vector<int>> RankReward2;
  std::vector<std::vector<int>> ShowReward;
};
class WorldBossGroupItem : public ValueRecord<WorldBossGroupItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  WorldBossGroupItem() = default;
  explicit WorldBossGroupItem(int id);
};

}  // namespace ZarnGamePlay
