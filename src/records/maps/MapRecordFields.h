/*
 * Ties each property of the map records to the source of its value, as compile-time tuples that
 * the record constructors hand to ReadRecord. A Cell entry holds the address of a column number,
 * not the number itself. An Id entry takes the id the row was read with, and a LocalText entry a
 * text key prefix. A Derived entry names no source: the constructor's callback fills that member
 * once the cells are in place. A data member with no entry that no callback sets keeps its
 * default.
 */
#pragma once
// The field tables of the map enemy, battle rule and map progress records,
// read by the records and walked by their script bindings.
#include "records/FieldTable.h"
#include "records/maps/MapEnemyRecords.h"
#include "records/maps/MapProgressRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::map_record_fields {

namespace enemy {
using D = MapEnemyItemData;
using M = MapMonsterIndexMapper;
// ScalingSize and InitialHPPercent are stored here as their cells hold them; the constructor's
// callback then turns a 0 into 1. PlotDic has no entry because it is a member of MapEnemyItem
// itself, not of its data.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("AvatarId", &D::AvatarId, &M::avatarId),
    LocalText("Name", &D::Name, "map_monster_name_"),
    Cell("Level", &D::Level, &M::level),
    Cell("Skills", &D::Skills, &M::skills),
    Cell("AvatarColor", &D::AvatarColor, &M::avatarColor),
    Cell("DifficultLevel", &D::DifficultLevel, &M::difficultyLevel),
    Cell("AttributeBonus", &D::AttributeBonus, &M::attributeBonus),
    Cell("ScalingSize", &D::ScalingSize, &M::scalingSize),
    LocalText("TechniqueTip", &D::TechniqueTip, "map_monster_techniqueTip_"),
    Derived("BossIntroduceUrl", &D::BossIntroduceUrl),
    Cell("InitialHPPercent", &D::InitialHPPercent, &M::initialHPPercent),
};
}  // namespace enemy

// Desc is derived because RuleValue is formatted into its text, and a LocalText entry has no place
// for such an argument.
inline constexpr std::tuple kBattleStarRule{
    Id("ItemId", &BattleStarRuleItemData::ItemId),
    Cell("Type", &BattleStarRuleItemData::Type, &BattleStarRuleIndexMapper::type),
    Cell("RuleValue", &BattleStarRuleItemData::RuleValue, &BattleStarRuleIndexMapper::ruleValue),
    Derived("Desc", &BattleStarRuleItemData::Desc),
};

// Value is kept as read for every Type, while InterruptSkill gets its entries from Value only when
// Type is 1. The Desc prefix has no trailing underscore, unlike the other prefixes here, so
// copying a neighbouring entry's pattern would change the text key.
inline constexpr std::tuple kMapTask{
    Id("ItemID", &MapTaskItemData::ItemID),
    Cell("Type", &MapTaskItemData::Type, &MapTaskIndexMapper::type),
    LocalText("Desc", &MapTaskItemData::Desc, "map_task_desc"),
    Cell("Value", &MapTaskItemData::Value, &MapTaskIndexMapper::value),
    Cell("Count", &MapTaskItemData::Count, &MapTaskIndexMapper::count),
    Derived("InterruptSkill", &MapTaskItemData::InterruptSkill),
};

// Each entry must pair a gap with the column of the same number. BossStationItem passes no
// callback, so these entries alone decide its contents.
inline constexpr std::tuple kBossStation{
    Id("ItemID", &BossStationItemData::ItemID),
    Cell("Gap2", &BossStationItemData::Gap2, &StationBossIndexMapper::gap2),
    Cell("Gap3", &BossStationItemData::Gap3, &StationBossIndexMapper::gap3),
    Cell("Gap4", &BossStationItemData::Gap4, &StationBossIndexMapper::gap4),
    Cell("Gap5", &BossStationItemData::Gap5, &StationBossIndexMapper::gap5),
};

namespace chapter {
using D = MapChapterItemData;
using M = MapChapterIndexMapper;
// The six rewards share one type, so a member paired with a wrong reward column would still
// compile and show up only as wrong data. ItemID comes from the row's id cell, not from an Id
// entry.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    LocalText("Name", &D::Name, "map_chapter_name_"),
    Cell("Star", &D::Star, &M::star),
    Cell("NormalLevel", &D::NormalLevel, &M::normalLevel),
    Cell("EliteLevel", &D::EliteLevel, &M::eliteLevel),
    Cell("BossLevel", &D::BossLevel, &M::bossLevel),
    Cell("Story", &D::Story, &M::story),
    Cell("NormalReward1", &D::NormalReward1, &M::normalReward1),
    Cell("NormalReward2", &D::NormalReward2, &M::normalReward2),
    Cell("NormalReward3", &D::NormalReward3, &M::normalReward3),
    Cell("EliteReward1", &D::EliteReward1, &M::eliteReward1),
    Cell("EliteReward2", &D::EliteReward2, &M::eliteReward2),
    Cell("EliteReward3", &D::EliteReward3, &M::eliteReward3),
};
}  // namespace chapter

namespace endless {
using D = MapEndlessMissionItemData;
using M = MapEndlessMissionIndexMapper;
// MapLevelItems keeps its place in the property order although it is filled last, from MissionIDs:
// ids [11, 12] give the level of 11 and then the level of 12.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("MissionIDs", &D::MissionIDs, &M::missionIds),
    Cell("FirstReward", &D::FirstReward, &M::firstRewards),
    Cell("NormalReward", &D::NormalReward, &M::normalRewards),
    Cell("BoxReward", &D::BoxReward, &M::boxRewards),
    Cell("UnlockLevel", &D::UnlockLevel, &M::unlockLevel),
    Derived("MapLevelItems", &D::MapLevelItems),
    Cell("GetYesterdayReward1", &D::GetYesterdayReward1, &M::getYesterdayReward1),
    Cell("GetYesterdayReward2", &D::GetYesterdayReward2, &M::getYesterdayReward2),
    Cell("ExtraReward", &D::ExtraReward, &M::extraReward),
};
}  // namespace endless

// Every field here comes from a cell, ItemID included, so the constructor needs no callback.
// DifficultTypes is a single int despite its plural name, while UnlockTime is a list.
inline constexpr std::tuple kMapResources{
    Cell("ItemID", &MapResourcesItemData::ItemID, &MapResourcesIndexMapper::id),
    Cell("Type", &MapResourcesItemData::Type, &MapResourcesIndexMapper::type),
    Cell("UnlockLevel", &MapResourcesItemData::UnlockLevel, &MapResourcesIndexMapper::unlockLevel),
    Cell("PreId", &MapResourcesItemData::PreId, &MapResourcesIndexMapper::preId),
    Cell("DifficultTypes", &MapResourcesItemData::DifficultTypes, &MapResourcesIndexMapper::difficultTypes),
    Cell("UnlockTime", &MapResourcesItemData::UnlockTime, &MapResourcesIndexMapper::unlockTime),
    Cell("Reward", &MapResourcesItemData::Reward, &MapResourcesIndexMapper::reward),
    Cell("ExtraReward", &MapResourcesItemData::ExtraReward, &MapResourcesIndexMapper::extraReward),
};

// MapLevelId is a list despite its singular name, and so is BossBattlePower; BossPoint is one int
// for the whole instance.
inline constexpr std::tuple kMapTraining{
    Id("ItemID", &MapTrainingItemData::ItemID),
    Cell("BossPoint", &MapTrainingItemData::BossPoint, &TrainingInstanceIndexMapper::bossPoint),
    Cell("MapLevelId", &MapTrainingItemData::MapLevelId, &TrainingInstanceIndexMapper::mapLevelId),
    Cell("BossBattlePower", &MapTrainingItemData::BossBattlePower, &TrainingInstanceIndexMapper::bossBattlePower),
};

// Reward is a list of int lists here, not the TableObject<int> of the chapter and progress
// rewards, so code written for one form does not fit the other.
inline constexpr std::tuple kMapAchievement{
    Id("ItemID", &MapAchievementItemData::ItemID),
    Cell("Reward", &MapAchievementItemData::Reward, &MapAchievementIndexMapper::reward),
    LocalText("Name", &MapAchievementItemData::Name, "map_achievement_name_"),
    LocalText("Desc", &MapAchievementItemData::Desc, "map_achievement_desc_"),
};

// ShowItem and Reward are read from separate cells, so a change to one in the table leaves the
// other as it was.
inline constexpr std::tuple kMapProgressReward{
    Id("ItemID", &MapProgressRewardItemData::ItemID),
    Cell("MissionCount", &MapProgressRewardItemData::MissionCount, &BattleProgressRewardIndexMapper::missionCount),
    Cell("ShowItem", &MapProgressRewardItemData::ShowItem, &BattleProgressRewardIndexMapper::showItem),
    LocalText("Name", &MapProgressRewardItemData::Name, "battle_progress_reward_name_"),
    LocalText("Desc", &MapProgressRewardItemData::Desc, "battle_progress_reward_desc_"),
    Cell("Reward", &MapProgressRewardItemData::Reward, &BattleProgressRewardIndexMapper::reward),
};

}  // namespace ZarnGamePlay::map_record_fields
