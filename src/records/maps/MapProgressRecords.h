#pragma once
// The records that group map levels into chapters and game-mode stages: a
// chapter ("map_chapter"), an endless stage with its levels
// ("map_endless_mission"), a resource level ("map_resources"), a training
// instance ("training_instance"), a map achievement ("map_achievement") and a
// reward for a number of completed missions ("battle_progress_reward").
#include "config/TableObject.h"
#include "records/ValueRecord.h"
#include "records/maps/MapLevelItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct MapChapterItemData {
  int ItemID = 0;
  int UnlockLevel = 0;
  std::string Name;
  std::vector<int> Star;
  std::vector<int> NormalLevel;
  std::vector<int> EliteLevel;
  std::vector<int> BossLevel;
  std::vector<int> Story;
  TableObject<int> NormalReward1;
  TableObject<int> NormalReward2;
  TableObject<int> NormalReward3;
  TableObject<int> EliteReward1;
  TableObject<int> EliteReward2;
  TableObject<int> EliteReward3;
};

class MapChapterItem : public ValueRecord<MapChapterItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  MapChapterItem() = default;
  explicit MapChapterItem(int id);
};

struct MapEndlessMissionItemData {
  int ItemID = 0;
  std::vector<int> MissionIDs;
  std::vector<std::vector<int>> FirstReward;
  std::vector<std::vector<int>> NormalReward;
  std::vector<std::vector<int>> BoxReward;
  int UnlockLevel = 0;
  std::vector<MapLevelItem> MapLevelItems;  // the cached level of each mission id, in order
  TableObject<int> GetYesterdayReward1;
  TableObject<int> GetYesterdayReward2;
  TableObject<int> ExtraReward;
};

class MapEndlessMissionItem : public ValueRecord<MapEndlessMissionItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  MapEndlessMissionItem() = default;
  // Builds the stage's map levels through the cache, after its own cells.
  explicit MapEndlessMissionItem(int id);
};

struct MapResourcesItemData {
  int ItemID = 0;
  int Type = 0;
  int UnlockLevel = 0;
  int PreId = 0;
  int DifficultTypes = 0;
  std::vector<int> UnlockTime;
  TableObject<int> Reward;
  TableObject<int> ExtraReward;
};

class MapResourcesItem : public ValueRecord<MapResourcesItemData> {
public:
  MapResourcesItem() = default;
  explicit MapResourcesItem(int id);
};

struct MapTrainingItemData {
  int ItemID = 0;
  int BossPoint = 0;
  std::vector<int> MapLevelId;  // the instance's levels, easiest first
  std::vector<int> BossBattlePower;
};

class MapTrainingItem : public ValueRecord<MapTrainingItemData> {
public:
  MapTrainingItem() = default;
  explicit MapTrainingItem(int id);
};

struct MapAchievementItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> Reward;
  std::string Name;
  std::string Desc;
};

class MapAchievementItem : public ValueRecord<MapAchievementItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  MapAchievementItem() = default;
  explicit MapAchievementItem(int id);
};

struct MapProgressRewardItemData {
  int ItemID = 0;
  int MissionCount = 0;
  std::vector<int> ShowItem;
  std::string Name;
  std::string Desc;
  TableObject<int> Reward;
};

class MapProgressRewardItem : public ValueRecord<MapProgressRewardItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  MapProgressRewardItem() = default;
  explicit MapProgressRewardItem(int id);
};

}  // namespace ZarnGamePlay
