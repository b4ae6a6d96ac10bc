#pragma once
// One map level: a battle stage of any game mode (table "map_base", plus the
// per-type table that its MapType chooses). It names the level's scene, its
// enemy waves and where they stand, its battle sections, story hooks, star
// rules and tasks, its rewards and the values that only its game mode uses.
//
// The values of the per-type tables are filled by the reader of the level's
// MapType (MapLevelTypeReaders.h); a field that no reader fills keeps its
// default: 0 for numbers (DefficultType 1), and no value at all — not an empty
// one — for texts, arrays and maps.
#include "config/TableObject.h"
#include "records/OrderedMap.h"
#include "records/ValueRecord.h"
#include "records/vocabulary/BattleFlowTypes.h"
#include "records/vocabulary/MapLevelTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

// Path index from 0 -> the path's sub-sections in order.
using BattleSectionMap = OrderedMap<int, std::vector<SubSectionInfo>>;

struct MapLevelItemData {
  using IntList = std::optional<std::vector<int>>;
  using IntRows = std::optional<std::vector<std::vector<int>>>;
  using FloatList = std::optional<std::vector<float>>;
  using TextList = std::optional<std::vector<std::string>>;
  using IntMap = std::optional<TableObject<int>>;
  using Text = std::optional<std::string>;

  // From "map_base".
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string SceneId;
  std::string BattleEditorId;
  MapLevelTypes MapType = MapLevelTypes::None;
  int RecommendPoint = 0;  // the first battle point parameter, truncated; 0 for none
  std::vector<float> BattlePointParameters;
  int AreaType = 0;
  std::vector<int> NPCIds;
  // Rows by their first value: 1 player-side heroes, 2 enemy stratagem heroes,
  // 4 thief rows, whose second and fourth values are read one smaller.
  std::vector<std::vector<int>> OtherIds;
  std::vector<std::vector<float>> NpcData;
  TableObject<int> StoryLine;
  float BattleDuration = 0;
  IntList StarRules;  // BattleStarRuleItem ids
  std::vector<int> MapTask;
  std::vector<int> DefeatTips;
  std::vector<int> LoadingTips;
  std::vector<int> LoadingBGs;
  bool NeedBossIntroduce = false;
  std::vector<float> MapLevelAttrMod;
  std::vector<int> RevivePrice;
  std::vector<std::vector<int>> BattleSkills;
  int LoadingType = 0;
  TableObject<int> RecommendFormation;
  std::vector<int> Achievement;

  // From the per-type table.
  IntList PreLevelID;
  IntRows EnemyIds;   // one row of MapEnemyItem ids per wave
  IntRows Locations;  // parallel to EnemyIds: locator numbers from 1, 0 for the default spawn point
  int UnlockLevel = 0;
  int Energy = 0;
  int HeroXP = 0;
  int PlayerXP = 0;
  int AttackCountLimit = 0;
  std::optional<BattleSectionMap> BattleSections;
  IntMap BoxRewards;
  IntMap FirstWinRewards;
  IntRows NormalRewards;
  int BossId = 0;
  TextList BattleSketch;
  TextList Notices;
  IntRows StageSkills;
  IntList QuickChat;
  IntList SpecialRewards;
  int Difficulty = 0;
  Text Icon;
  int EndlessChallengeCeil = 0;
  IntMap EndlessChallengeReward;
  IntMap EndlessChallengeExtraReward;
  IntRows EndlessChallengeBoxReward;
  Text CeilName;
  int EndlessCommonBatchCost = 0;
  int EndlessGreateBatchCost = 0;
  int EndlessBatchMissiionId = 0;
  IntList BattleTips;
  IntRows AllianceBossId;
  IntList AllianceBossHeroTypeLimit;
  Text AllianceBossIcon;
  IntList RecommendHeros;
  IntList NPC;
  IntList Buff;
  IntList SweepParams;
  IntList HeroTypeLimit;
  FloatList AttrAddition;
  IntMap ProfessionChallengeBoxReward;
  int StarLevel = 0;
  FloatList ProfessionChallengePointMod;
  IntRows ProfessionNPC;
  float NPCAttributeRatio = 0;
  IntList PlayerTeam;
  IntList TeachNpc;
  int TeachRewardNum = 0;
  int UnlockMissionId = 0;
  int OrderId = 0;
  Text Texture;
  IntRows DarkAreaHeroID;
  IntRows DarkAreaRootReward;
  IntRows DarkAreaHelpReward;
  IntRows DarkAreaNormalReward;
  IntRows DarkAreaExterReward;
  IntList DarkAreaSupportHeroIDs;
  int DarkAreaHeroCID = 0;
  IntMap TrainingStarReward1;
  IntMap TrainingStarReward2;
  IntMap TrainingStarReward3;
  Text TrainingHeadIcon;
  int HeroRole = 0;
  Text BossIcon;
  int PlayerMode = 0;
  int MinPlayerLevel = 0;
  int PreId = 0;
  int ChapterId = 0;
  int Level = 0;
  IntMap StarBox1;
  IntMap StarBox2;
  IntMap StarBox3;
  IntRows NormalRewards1;
  IntRows NormalRewards2;
  IntRows NormalRewards3;
  IntRows NormalRewards4;
  IntRows NormalRewards5;
  IntRows NormalRewards6;
  IntRows NormalRewards7;
  IntRows ShowReward;
  IntMap Recommend;
  int RewardCount = 0;
  IntRows FestivalEnemyIDs;
  int FestivalMissionJoinLimit = 0;
  int DefficultType = 1;
  Text SpilingDesc;
  Text BuffDesc;
  IntRows PostRewardReward;
  IntRows PostRewardReward2;
  IntRows PostRewardReward3;
  IntList BattleFields;
  IntList DisplayRewards;
  IntRows RecordReward;
  IntRows FinishReward;
};

class MapLevelItem : public ValueRecord<MapLevelItemData> {
public:
  MapLevelItem() = default;
  // Reads the level's "map_base" row, then its per-type row through the reader
  // of its MapType (none for a mode without one; a MapType outside the
  // enumeration is logged). Throws RecordNotFound for an id missing from
  // either table, MalformedCell for a row too short for what is read of it.
  explicit MapLevelItem(int id);
};

}  // namespace ZarnGamePlay
