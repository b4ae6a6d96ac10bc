/*
 * Declares the value types for arena, ranked match, race and camp settings as pairs: a plain data
 * struct that lists the properties, and a record class that wraps it through ValueRecord. Control
 * enters through a record's id constructor, and readers then see the fields through the
 * ValueRecord base. The structs hold no logic and refer to no other record, so the pairs can be
 * changed independently. The types share no state here; what they have in common is the pattern of
 * a default constructor plus an explicit one taking an id.
 */
#pragma once
// The arena (ranks, daily, top-rank and score rewards), the ranked match, the race challenge and the
// camp.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "arena_rank"
struct ArenaRankItemData {
  // The default initialisers here and in the structs below matter: a field that nothing fills
  // reads as 0 or empty instead of an indeterminate value.
  int ItemID = 0;
  std::string Name;
  std::string Icon;
  int Point = 0;
  TableObject<int> WeeklyReward;
  TableObject<int> TopReward;
};
class ArenaRankItem : public ValueRecord<ArenaRankItemData> {
public:
  ArenaRankItem() = default;
  // Explicit, so a bare int cannot silently turn into a record where one is expected.
  explicit ArenaRankItem(int id);
};

// table "arena_daily_reward"
struct ArenaRankDailyRewardItemData {
  int ItemID = 0;
  // Rank is stored apart from ItemID and nothing in the type ties the two, so do not use one in
  // place of the other.
  int Rank = 0;
  TableObject<int> Reward;
};
class ArenaRankDailyRewardItem : public ValueRecord<ArenaRankDailyRewardItemData> {
public:
  ArenaRankDailyRewardItem() = default;
  explicit ArenaRankDailyRewardItem(int id);
};

// table "arena_top_reward"
struct ArenaRankSingleRewardItemData {
  int ItemID = 0;
  int Rank = 0;
  int Quality = 0;
  TableObject<int> Reward;
};
class ArenaRankSingleRewardItem : public ValueRecord<ArenaRankSingleRewardItemData> {
public:
  ArenaRankSingleRewardItem() = default;
  explicit ArenaRankSingleRewardItem(int id);
};

// table "arena_score_reward"
struct ArenaScoreRewardItemData {
  int ItemID = 0;
  int Score = 0;
  TableObject<int> Reward;
};
class ArenaScoreRewardItem : public ValueRecord<ArenaScoreRewardItemData> {
public:
  ArenaScoreRewardItem() = default;
  explicit ArenaScoreRewardItem(int id);
};

// table "rank_match_level"
struct RankMatchLevelItemData {
  int ItemID = 0;
  std::string Name;
  int Rank = 0;
  TableObject<int> Reward;
  std::string Icon;
  std::string SubIcon;
};
class RankMatchLevelItem : public ValueRecord<RankMatchLevelItemData> {
public:
  RankMatchLevelItem() = default;
  explicit RankMatchLevelItem(int id);
};

// table "race_group"
struct RaceGroupItemData {
  int ItemID = 0;
  std::string Name;
  std::vector<int> Level;
  // The inner vectors are independent, so rows may differ in length; check a row's size before
  // indexing into it.
  std::vector<std::vector<int>> MissionReward;
  std::vector<std::vector<int>> RankReward;
  std::vector<std::vector<int>> ShowReward;
};
class RaceGroupItem : public ValueRecord<RaceGroupItemData> {
public:
  RaceGroupItem() = default;
  explicit RaceGroupItem(int id);
};

// table "race_instance"
struct RaceInstanceItemData {
  int ItemID = 0;
  std::vector<int> Time;
  std::vector<int> MissionIds;
  std::vector<int> Attrs;
};
class RaceInstanceItem : public ValueRecord<RaceInstanceItemData> {
public:
  RaceInstanceItem() = default;
  explicit RaceInstanceItem(int id);
};

// table "race_extra_attr"
struct RaceExtraAttrItemData {
  int ItemID = 0;
  // Shares its name with RaceInstanceItemData::Attrs but not its shape: a TableObject of floats
  // here, a flat list of ints there.
  TableObject<float> Attrs;
};
class RaceExtraAttrItem : public ValueRecord<RaceExtraAttrItemData> {
public:
  RaceExtraAttrItem() = default;
  explicit RaceExtraAttrItem(int id);
};

// table "race_challenge_reward"
struct RaceChallengeRewardItemData {
  int ItemID = 0;
  int Point = 0;
  TableObject<int> Reward;
};
class RaceChallengeRewardItem : public ValueRecord<RaceChallengeRewardItemData> {
public:
  // Static and constexpr, so it can be read from the type without a record; in this header only
  // this class and the two camp classes declare it.
  static constexpr const char* kScriptNamespace = "";
  RaceChallengeRewardItem() = default;
  explicit RaceChallengeRewardItem(int id);
};

// table "camp_level"
struct CampLevelItemData {
  int ItemID = 0;
  int Exp = 0;
  int RewardType = 0;
  // A float among int neighbours, so fractions survive; storing it in an int would cut 0.5 down to
  // 0.
  float EnergyRate = 0;
  int MaxEnergy = 0;
  int UnlockRewardID = 0;
  std::vector<std::vector<int>> RewardItems;
};
class CampLevelItem : public ValueRecord<CampLevelItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  CampLevelItem() = default;
  explicit CampLevelItem(int id);
};

// table "camp_reward"
struct CampRewardItemData {
  int ItemID = 0;
  int Time = 0;
  int OpenLevel = 0;
};
class CampRewardItem : public ValueRecord<CampRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  CampRewardItem() = default;
  explicit CampRewardItem(int id);
};

}  // namespace ZarnGamePlay
