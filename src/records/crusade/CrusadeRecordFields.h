/*
 * Describes how crusade, secret area and training reward rows become record properties. Each
 * record has its own namespace, so the short names D, M and kFields can be reused without
 * clashing; a user picks a table by its namespace, as in crusade_item::kFields. Most of the work
 * is a direct pairing of member and column, while Derived marks a property that the record's
 * constructor has to compute.
 */
#pragma once
// The field tables of the crusade records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/crusade/CrusadeRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

namespace crusade_item {
using D = CrusadeItemData;
using M = CrusadeItemIndexMapper;
// Storable and IsRelocate are int members, so a number other than 0 or 1 is not reduced to a flag.
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("Storable", &D::Storable, &M::storable),
    Cell("Type", &D::Type, &M::type),
    LocalText("Name", &D::Name, "crusade_item_name_"),
    LocalText("Desc", &D::Desc, "crusade_item_desc_"),
    Cell("Effects", &D::Effects, &M::effects),
    Cell("IsRelocate", &D::IsRelocate, &M::isRelocate),
};
}  // namespace crusade_item

namespace crusade_magic_item {
using D = CrusadeMagicItemData;
using M = CrusadeMagicIndexMapper;
// EffectType names no column: the constructor's callback computes it from Effect, which must
// therefore be filled first. An Effect of one row 3.7, 20 gives 3; an Effect whose first row is
// empty gives 0.
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("Type", &D::Type, &M::type),
    Cell("Icon", &D::Icon, &M::icon),
    LocalText("Name", &D::Name, "crusade_magic_name_"),
    Cell("EffectCount", &D::EffectCount, &M::effectCount),
    LocalText("Desc", &D::Desc, "crusade_magic_desc_"),
    Cell("Effect", &D::Effect, &M::effect),
    Derived("EffectType", &D::EffectType),
    Cell("Price", &D::Price, &M::price),
};
}  // namespace crusade_magic_item

namespace crusade_cave_item {
using D = CrusadeCaveItemData;
using M = CrusadeCaveIndexMapper;
// The three monster columns stay separate members, so a caller that wants them as a list has to
// gather them itself.
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("ItemId", &D::ItemId, &M::itemId),
    Cell("MonsterId1", &D::MonsterId1, &M::monsterId1),
    Cell("MonsterId2", &D::MonsterId2, &M::monsterId2),
    Cell("MonsterId3", &D::MonsterId3, &M::monsterId3),
    Cell("Icon", &D::Icon, &M::icon),
};
}  // namespace crusade_cave_item

namespace crusade_floor_item {
using D = CrusadeFloorItemData;
using M = CrusadeFloorIndexMapper;
// The id selects the row but is not stored, so a holder that needs it later must keep it beside
// the record. The property is Bonus although its column is attrBonus.
inline constexpr std::tuple kFields{
    Cell("Bonus", &D::Bonus, &M::attrBonus),
};
}  // namespace crusade_floor_item

namespace secret_instance_item {
using D = SecretInstanceItemData;
using M = SecretInstanceIndexMapper;
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("Type", &D::Type, &M::type),
    LocalText("Name", &D::Name, "secret_instance_name_"),
    Cell("Point", &D::Point, &M::point),
    Cell("RewardTimeBucket", &D::RewardTimeBucket, &M::rewardTimeBucket),
    Cell("ResPath", &D::ResPath, &M::resPath),
};
}  // namespace secret_instance_item

namespace secret_floor_item {
using D = SecretFloorItemData;
using M = SecretFloorIndexMapper;
inline constexpr std::tuple kFields{
    Id("Id", &D::Id),
    Cell("NormalAuraId", &D::NormalAuraId, &M::normalAuraId),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace secret_floor_item

namespace training_daily_reward_item {
using D = TrainingDailyRewardItemData;
using M = TrainingDailyRewardIndexMapper;
// ItemID is read from the id column through Cell, as in the score rewards below; the crusade and
// secret area tables that keep an id use an Id entry.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Rank", &D::Rank, &M::rank),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace training_daily_reward_item

namespace training_score_reward_item {
using D = TrainingScoreRewardItemData;
using M = TrainingScoreRewardIndexMapper;
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("Score", &D::Score, &M::score),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace training_score_reward_item

}  // namespace ZarnGamePlay
