/*
 * Describes where the profession, dispatch and finance records get their values, one tuple per
 * record in a namespace of its own. Most entries are cells; the dispatch and finance reward
 * records take ItemID from the id the row was read with, the others from the id column. No entry
 * is derived, so a new property that needs computing also needs a callback in its record's
 * constructor.
 */
#pragma once
// The field tables of the profession records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/professions/ProfessionRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace profession_daily_item {
using D = ProfessionDailyItemData;
using M = ProfessionDailyIndexMapper;
// Two members have other names than their columns: ShowBoxReward reads showReward and Params reads
// levelParams. Text has no column and is found by its key prefix.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("MissionIds", &D::MissionIds, &M::missionIds),
    Cell("Job", &D::Job, &M::job),
    Cell("ShowBoxReward", &D::ShowBoxReward, &M::showReward),
    LocalText("Text", &D::Text, "profession_daily_text_"),
    Cell("Params", &D::Params, &M::levelParams),
    Cell("SupperHero", &D::SupperHero, &M::supperHero),
};
}  // namespace profession_daily_item

namespace profession_mission_group_item {
using D = ProfessionMissionGroupItemData;
using M = ProfessionMissionGroupIndexMapper;
// MissionIds is a member of the daily record as well, but there it is read through a different
// mapper, so the two columns are independent.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("MissionIds", &D::MissionIds, &M::missionIds),
};
}  // namespace profession_mission_group_item

namespace profession_reward_item {
using D = ProfessionRewardItemData;
using M = ProfessionRewardIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Day", &D::Day, &M::day),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace profession_reward_item

namespace dispatch_task_item {
using D = DispatchTaskItemData;
using M = DispatchTaskIndexMapper;
// Reward and SuccessReward come from separate cells and are stored side by side; nothing is merged
// here. Name and Desc are looked up by prefix, so changing them means changing the texts, not this
// table.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("Type", &D::Type, &M::type),
    Cell("Level", &D::Level, &M::level),
    Cell("UnlockCondition", &D::UnlockCondition, &M::unlockCondition),
    Cell("Time", &D::Time, &M::time),
    Cell("ProfessionType", &D::ProfessionType, &M::professionType),
    Cell("ExtraChance", &D::ExtraChance, &M::extraChance),
    Cell("Reward", &D::Reward, &M::reward),
    Cell("SuccessReward", &D::SuccessReward, &M::successReward),
    LocalText("Name", &D::Name, "dispatch_task_name_"),
    LocalText("Desc", &D::Desc, "dispatch_task_desc_"),
};
}  // namespace dispatch_task_item

namespace finance_chapter_item {
using D = FinanceChapterItemData;
using M = FinanceChapterIndexMapper;
// Rewards and Texture are taken straight from their cells, with no prefix or default applied in
// this list.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Rewards", &D::Rewards, &M::rewards),
    Cell("Texture", &D::Texture, &M::texture),
};
}  // namespace finance_chapter_item

namespace finance_reward_item {
using D = FinanceRewardItemData;
using M = FinanceRewardIndexMapper;
// ItemID needs no column here, as it repeats the id the row was read with.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("LevelLimit", &D::LevelLimit, &M::levelLimit),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace finance_reward_item

}  // namespace ZarnGamePlay
