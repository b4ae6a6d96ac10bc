// Construction of the map enemy, battle rule and map progress records.
#include "records/maps/MapRecordFields.h"

#include "records/RecordErrors.h"
#include "records/StaticConfigManager.h"

#include "config/Configs.h"
#include "config/DescriptionFormatter.h"

#include <fmt/format.h>

#include <string>

namespace ZarnGamePlay {

using namespace map_record_fields;

namespace {

// Each non-empty `plots` row: its first value -> the rest of the row.
std::shared_ptr<const PlotMap> ReadPlots(const RecordRow& row) {
  auto plots = std::make_shared<PlotMap>();
  for (const std::vector<int>& plot : row.Rows<int>(MapMonsterIndexMapper::plots)) {
    // A row without values has no key, and plot[0] below would read outside it.
    if (plot.empty()) continue;
    // emplace reports false for a key that is already there, so a repeated plot throws instead of
    // being dropped silently. The row [7, 1, 2] gives 7 -> [1, 2], and [7] alone gives 7 an empty
    // list.
    if (!plots->emplace(plot[0], std::vector<int>(plot.begin() + 1, plot.end())).second)
      throw TableDuplicateKey(fmt::format("{}, plots: plot {} occurs twice", row.Name(), plot[0]));
  }
  return plots;
}

}  // namespace

// The base is built first, from the field table and the callback. PlotDic then opens the same row
// a second time, as the field table does not cover the plots column.
MapEnemyItem::MapEnemyItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapMonster, id, enemy::kFields,
                                       [](const RecordRow& row, DataType& d) {
                                         // The cells are already read at this point. A 0 becomes 1
                                         // in both fields, so the table cannot configure a real 0
                                         // for either.
                                         if (d.ScalingSize == 0) d.ScalingSize = 1;
                                         if (d.InitialHPPercent == 0) d.InitialHPPercent = 1;
                                         std::string url = row.Text(MapMonsterIndexMapper::bossIntroduceUrl);
                                         // An empty cell leaves BossIntroduceUrl at its initial
                                         // value.
                                         if (!url.empty()) d.BossIntroduceUrl = std::move(url);
                                       })),
      PlotDic(ReadPlots(RecordRow(Configs::MapMonster, id))) {}

// The text key is built from the row's id: id 3 asks for "battle_star_rule_desc_3".
BattleStarRuleItem::BattleStarRuleItem(int id)
    : ValueRecord(
          ReadRecord<DataType>(Configs::BattleStarRule, id, kBattleStarRule, [](const RecordRow& row, DataType& d) {
            // The span below refers to this local, so it has to be a named variable that outlives
            // the call.
            const FormatArg value(d.RuleValue);
            d.Desc = DescriptionFormatter::Instance().DescFormat("battle_star_rule_desc_" + std::to_string(row.Id()),
                                                                 std::span(&value, 1));
          })) {}

MapTaskItem::MapTaskItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapTask, id, kMapTask, [](const RecordRow& row, DataType& d) {
        // Other types leave InterruptSkill empty. For type 1, a Value of [5, 8] gives 5 -> 1 and 8
        // -> 1, while [5, 5] throws.
        if (d.Type != 1) return;
        for (int skill : d.Value)
          if (!d.InterruptSkill.Add(skill, 1))
            throw TableDuplicateKey(fmt::format("{}, value: skill {} occurs twice", row.Name(), skill));
      })) {}

BossStationItem::BossStationItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::StationBoss, id, kBossStation)) {}

MapChapterItem::MapChapterItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::MapChapter, id, chapter::kFields)) {}

MapEndlessMissionItem::MapEndlessMissionItem(int id)
    : ValueRecord(
          ReadRecord<DataType>(Configs::MapEndlessMission, id, endless::kFields, [](const RecordRow&, DataType& d) {
            // MapLevelItems[i] belongs to MissionIDs[i]. A mission listed twice gets two entries,
            // and an empty list gives none.
            d.MapLevelItems.reserve(d.MissionIDs.size());
            for (int mission : d.MissionIDs)
              d.MapLevelItems.push_back(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(mission));
          })) {}

MapResourcesItem::MapResourcesItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapResources, id, kMapResources)) {}
MapTrainingItem::MapTrainingItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::TrainingInstance, id, kMapTraining)) {}
MapAchievementItem::MapAchievementItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapAchievement, id, kMapAchievement)) {}
MapProgressRewardItem::MapProgressRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::BattleProgressReward, id, kMapProgressReward)) {}

}  // namespace ZarnGamePlay
