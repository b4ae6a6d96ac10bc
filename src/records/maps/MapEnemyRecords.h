#pragma once
// What a map level's battle is made of: an enemy unit as a level places it
// ("map_monster"), a star condition ("battle_star_rule"), an in-battle task
// ("map_task") and the angles at which heroes stand around a boss by its size
// ("station_boss").
#include "config/TableObject.h"
#include "records/OrderedMap.h"
#include "records/ValueRecord.h"
#include "records/vocabulary/BattleFlowTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct MapEnemyItemData {
  int ItemID = 0;
  int AvatarId = 0;
  std::string Name;
  int Level = 0;
  std::vector<std::vector<int>> Skills;  // rows of [skill id, skill level]
  int AvatarColor = 0;
  int DifficultLevel = 0;
  TableObject<float> AttributeBonus;  // keyed by attribute index in decimal
  float ScalingSize = 0;              // a stored 0 reads as 1
  std::string TechniqueTip;
  std::optional<std::string> BossIntroduceUrl;  // none for an empty cell
  float InitialHPPercent = 0;                   // a stored 0 reads as 1
};

// Plot id -> the SkillCondition ids that the story checks against the enemy.
using PlotMap = std::map<int, std::vector<int>>;

class MapEnemyItem : public ValueRecord<MapEnemyItemData> {
public:
  MapEnemyItem() = default;
  // Throws TableDuplicateKey for two `plots` rows of one plot id.
  explicit MapEnemyItem(int id);

  // The plot hooks, from the `plots` rows: the one member that a user may
  // replace, on its own copy. Null in a record made with no id.
  std::shared_ptr<const PlotMap> PlotDic;
};

struct BattleStarRuleItemData {
  int ItemId = 0;
  BattleStarRuleTypes Type = BattleStarRuleTypes::None;
  float RuleValue = 0;
  std::string Desc;  // the localised text with RuleValue as its argument 1
};

class BattleStarRuleItem : public ValueRecord<BattleStarRuleItemData> {
public:
  BattleStarRuleItem() = default;
  explicit BattleStarRuleItem(int id);
};

struct MapTaskItemData {
  int ItemID = 0;
  int Type = 0;
  std::string Desc;
  std::vector<int> Value;
  int Count = 0;
  IdMap InterruptSkill;  // for type 1, each skill id of Value -> 1; empty otherwise
};

class MapTaskItem : public ValueRecord<MapTaskItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  MapTaskItem() = default;
  // Throws TableDuplicateKey for a type-1 task that names a skill twice.
  explicit MapTaskItem(int id);
};

struct BossStationItemData {
  int ItemID = 0;
  float Gap2 = 0;  // the angle for 2 heroes around the boss
  float Gap3 = 0;
  float Gap4 = 0;
  float Gap5 = 0;
};

class BossStationItem : public ValueRecord<BossStationItemData> {
public:
  BossStationItem() = default;
  explicit BossStationItem(int id);
};

}  // namespace ZarnGamePlay
