/*
 * Publishes the item, equipment, game-mode, panel, VIP, shop and activity records to the scripts,
 * together with four enumerations they use. The enumerations are written out as literal names and
 * numbers. Each record kind then takes one BindRecord call, which joins the C++ type, the field
 * table that lists its properties and the name scripts use. Everything is bound on the one script
 * state passed in, and nothing is kept in this file afterwards.
 */
#include "records/RecordScriptAccessItems.h"

#include "records/RecordBinding.h"
#include "records/items/ItemRecordFields.h"
#include "records/equipment/EquipmentRecordFields.h"
#include "records/artifacts/ArtifactRecordFields.h"
#include "records/alliance/AllianceRecordFields.h"
#include "records/arena/ArenaRecordFields.h"
#include "records/teams/TeamRecordFields.h"
#include "records/bosses/BossRecordFields.h"
#include "records/crusade/CrusadeRecordFields.h"
#include "records/professions/ProfessionRecordFields.h"
#include "records/panels/PanelRecordFields.h"
#include "records/vip/VipRecordFields.h"
#include "records/shops/ShopRecordFields.h"
#include "records/activities/ActivityRecordFields.h"

#include "platform/script/Enum.h"

namespace ZarnGamePlay {

namespace {

// The numbers are typed in here and not read from C++ enumerators, unlike those of MapLevelTypes.
// Nothing in this function ties them to a C++ type, so a value changed elsewhere has to be changed
// here by hand as well. None of the four enumerations names 0, so a zero matches no member.
void RegisterItemEnums(lua_State* L) {
  using zarn::script::Enum;
  // The values have gaps: 11, 12 and 15 have no name. They cannot be worked out from the position
  // in the list, since the eleventh entry, EquipAwakeMaterial, is 13 and not 11. When adding a
  // member, give its number explicitly and leave the existing ones alone. The empty namespace
  // places the enumeration among the script globals.
  Enum(L, "", "ItemType",
       {{"Consumable", 1},
        {"Equipment", 2},
        {"Equipment_Material", 3},
        {"HeroPiece", 4},
        {"Money", 5},
        {"Other", 6},
        {"Hero", 7},
        {"StarSoul", 8},
        {"StarSoulDebris", 9},
        {"StarSoulCommonDebris", 10},
        {"EquipAwakeMaterial", 13},
        {"ArtifactDebris", 14},
        {"SpecialDropItem", 16}});
  // Another list with a gap: the third entry, RecipeProp, is 4, and 3 has no name.
  Enum(L, "", "ConsumableType", {{"Exp", 1}, {"ItemBox", 2}, {"RecipeProp", 4}});
  // The one enumeration of the four that is placed under ZarnGamePlay, so scripts reach it as
  // ZarnGamePlay.ItemBoxType. Moving it to the globals would break those lookups.
  Enum(L, "ZarnGamePlay", "ItemBoxType", {{"Fixed", 1}, {"Rondom", 2}, {"Choose", 3}});
  // Runs without gaps from 1 to 6, so a loop over the slots has to start at 1.
  Enum(L, "", "HeroEquipType", {{"Head", 1}, {"Chest", 2}, {"Leg", 3}, {"Shoes", 4}, {"Weapon", 5}, {"Jewelry", 6}});
}

}  // namespace

// Each call names the same record three times: as the type, as the snake_case namespace of its
// table, and as the script name. ItemBoxItem, for example, pairs with item_box_item::kFields and
// "ItemBoxItem". The table is a template argument and so is fixed at compile time. A kind whose
// properties scripts should read needs a line here.
void RegisterRecordScriptAccessItems(lua_State* L) {
  RegisterItemEnums(L);
  // ConsumableItem, ItemItem, ItemHeroItem and the rest are separate kinds to the scripts, each
  // with a table of its own. A property meant for several of them has to be present in each of
  // their tables.
  BindRecord<ConsumableItem, consumable_item::kFields>(L, "ConsumableItem");
  BindRecord<ItemItem, item_item::kFields>(L, "ItemItem");
  BindRecord<ItemBoxItem, item_box_item::kFields>(L, "ItemBoxItem");
  BindRecord<ItemHeroItem, item_hero_item::kFields>(L, "ItemHeroItem");
  BindRecord<ItemSkinItem, item_skin_item::kFields>(L, "ItemSkinItem");
  BindRecord<ItemDonateItem, item_donate_item::kFields>(L, "ItemDonateItem");
  BindRecord<ItemWishItem, item_wish_item::kFields>(L, "ItemWishItem");
  BindRecord<ItemComposeItem, item_compose_item::kFields>(L, "ItemComposeItem");
  BindRecord<ItemDropBonusItem, item_drop_bonus_item::kFields>(L, "ItemDropBonusItem");
  BindRecord<RecipeItem, recipe_item::kFields>(L, "RecipeItem");
  BindRecord<EquipmentItem, equipment_item::kFields>(L, "EquipmentItem");
  BindRecord<EquipmentQualityItem, equipment_quality_item::kFields>(L, "EquipmentQualityItem");
  BindRecord<EquipmentStarItem, equipment_star_item::kFields>(L, "EquipmentStarItem");
  BindRecord<ExclusiveEquipmentItem, exclusive_equipment_item::kFields>(L, "ExclusiveEquipmentItem");
  // These names differ by a single word, and the compiler does not check the string against the
  // type. Swapping "SuitPartItem" and "SuitPartPieceItem" would still compile, but would give
  // scripts the wrong record under each name.
  BindRecord<SuitItem, suit_item::kFields>(L, "SuitItem");
  BindRecord<SuitPartItem, suit_part_item::kFields>(L, "SuitPartItem");
  BindRecord<SuitOverLimitItem, suit_over_limit_item::kFields>(L, "SuitOverLimitItem");
  BindRecord<SuitLevelItem, suit_level_item::kFields>(L, "SuitLevelItem");
  BindRecord<SuitStarItem, suit_star_item::kFields>(L, "SuitStarItem");
  BindRecord<SuitPartPieceItem, suit_part_piece_item::kFields>(L, "SuitPartPieceItem");
  BindRecord<ArtifactItem, artifact_item::kFields>(L, "ArtifactItem");
  BindRecord<ArtifactStarItem, artifact_star_item::kFields>(L, "ArtifactStarItem");
  BindRecord<ArtifactConditionItem, artifact_condition_item::kFields>(L, "ArtifactConditionItem");
  // The holy stone kinds follow the artifact kinds and are bound in the same way, one table per
  // kind.
  BindRecord<HolyStoneGroupItem, holy_stone_group_item::kFields>(L, "HolyStoneGroupItem");
  BindRecord<HolyStoneUnitItem, holy_stone_unit_item::kFields>(L, "HolyStoneUnitItem");
  BindRecord<HolyStoneExtraAttributeItem, holy_stone_extra_attribute_item::kFields>(L, "HolyStoneExtraAttributeItem");
  BindRecord<HolyStoneUpgradeItem, holy_stone_upgrade_item::kFields>(L, "HolyStoneUpgradeItem");
  // Not all alliance records are in this run: the AllianceBattle and AllianceBoss kinds are bound
  // further down. AllianceMissionItem has no line at all, as scripts hold it without reading any
  // property.
  BindRecord<AllianceLevelItem, alliance_level_item::kFields>(L, "AllianceLevelItem");
  BindRecord<AllianceWelfareItem, alliance_welfare_item::kFields>(L, "AllianceWelfareItem");
  BindRecord<AllianceWeekWelfareItem, alliance_week_welfare_item::kFields>(L, "AllianceWeekWelfareItem");
  BindRecord<AllianceDonateItem, alliance_donate_item::kFields>(L, "AllianceDonateItem");
  BindRecord<AllianceBuildingItem, alliance_building_item::kFields>(L, "AllianceBuildingItem");
  BindRecord<AllianceMagicItem, alliance_magic_item::kFields>(L, "AllianceMagicItem");
  BindRecord<AllianceScoreRewardItem, alliance_score_reward_item::kFields>(L, "AllianceScoreRewardItem");
  BindRecord<AllianceShopItem, alliance_shop_item::kFields>(L, "AllianceShopItem");
  BindRecord<AllianceTaskItem, alliance_task_item::kFields>(L, "AllianceTaskItem");
  BindRecord<AllianceInstanceItem, alliance_instance_item::kFields>(L, "AllianceInstanceItem");
  BindRecord<AllianceTeamChapterItem, alliance_team_chapter_item::kFields>(L, "AllianceTeamChapterItem");
  // Three reward kinds with close names meet here: daily rank, single rank and score. Check type,
  // table and string together when editing one of them.
  BindRecord<ArenaRankItem, arena_rank_item::kFields>(L, "ArenaRankItem");
  BindRecord<ArenaRankDailyRewardItem, arena_rank_daily_reward_item::kFields>(L, "ArenaRankDailyRewardItem");
  BindRecord<ArenaRankSingleRewardItem, arena_rank_single_reward_item::kFields>(L, "ArenaRankSingleRewardItem");
  BindRecord<ArenaScoreRewardItem, arena_score_reward_item::kFields>(L, "ArenaScoreRewardItem");
  BindRecord<RankMatchLevelItem, rank_match_level_item::kFields>(L, "RankMatchLevelItem");
  // RaceBuffItem is not part of this run; it is bound with the mode buffs in
  // RecordScriptAccessBattle.cpp.
  BindRecord<RaceGroupItem, race_group_item::kFields>(L, "RaceGroupItem");
  BindRecord<RaceInstanceItem, race_instance_item::kFields>(L, "RaceInstanceItem");
  BindRecord<RaceExtraAttrItem, race_extra_attr_item::kFields>(L, "RaceExtraAttrItem");
  BindRecord<RaceChallengeRewardItem, race_challenge_reward_item::kFields>(L, "RaceChallengeRewardItem");
  BindRecord<CampLevelItem, camp_level_item::kFields>(L, "CampLevelItem");
  BindRecord<CampRewardItem, camp_reward_item::kFields>(L, "CampRewardItem");
  // In the table namespaces the digit stays attached to the word before it: Team3pInstanceItem
  // uses team3p_instance_item, not team_3p_instance_item.
  BindRecord<TeamInstanceItem, team_instance_item::kFields>(L, "TeamInstanceItem");
  BindRecord<Team3pInstanceItem, team3p_instance_item::kFields>(L, "Team3pInstanceItem");
  BindRecord<Team2pChapterItem, team2p_chapter_item::kFields>(L, "Team2pChapterItem");
  BindRecord<Team3pChapterItem, team3p_chapter_item::kFields>(L, "Team3pChapterItem");
  BindRecord<Team5pChapterItem, team5p_chapter_item::kFields>(L, "Team5pChapterItem");
  BindRecord<InstanceZoneMenuItem, instance_zone_menu_item::kFields>(L, "InstanceZoneMenuItem");
  BindRecord<BountyChapterItem, bounty_chapter_item::kFields>(L, "BountyChapterItem");
  BindRecord<AllianceBattleItem, alliance_battle_item::kFields>(L, "AllianceBattleItem");
  // This type has no Item suffix, and the script name follows the type exactly. Adding the suffix
  // to the string would hide the record from scripts that use the present name.
  BindRecord<AllianceBattleDefeatCountReward, alliance_battle_defeat_count_reward::kFields>(
      L, "AllianceBattleDefeatCountReward");
  BindRecord<AllianceBattleRankRewardItem, alliance_battle_rank_reward_item::kFields>(L,
                                                                                      "AllianceBattleRankRewardItem");
  BindRecord<AllianceBattleScoreRewardItem, alliance_battle_score_reward_item::kFields>(
      L, "AllianceBattleScoreRewardItem");
  BindRecord<AllianceBossPersonalItem, alliance_boss_personal_item::kFields>(L, "AllianceBossPersonalItem");
  BindRecord<AllianceBossRewardItem, alliance_boss_reward_item::kFields>(L, "AllianceBossRewardItem");
  BindRecord<AllianceBossSigninItem, alliance_boss_signin_item::kFields>(L, "AllianceBossSigninItem");
  BindRecord<BossRewardItem, boss_reward_item::kFields>(L, "BossRewardItem");
  BindRecord<BossStarRewardItem, boss_star_reward_item::kFields>(L, "BossStarRewardItem");
  BindRecord<WorldBossGroupItem, world_boss_group_item::kFields>(L, "WorldBossGroupItem");
  // CrusadeBuffItem is bound with the mode buffs in RecordScriptAccessBattle.cpp, and
  // CrusadeFloorItem has no line because it shows no property to scripts.
  BindRecord<CrusadeItem, crusade_item::kFields>(L, "CrusadeItem");
  BindRecord<CrusadeMagicItem, crusade_magic_item::kFields>(L, "CrusadeMagicItem");
  BindRecord<CrusadeCaveItem, crusade_cave_item::kFields>(L, "CrusadeCaveItem");
  BindRecord<SecretInstanceItem, secret_instance_item::kFields>(L, "SecretInstanceItem");
  BindRecord<SecretFloorItem, secret_floor_item::kFields>(L, "SecretFloorItem");
  // The training rewards are bound here, while TrainingBuffItem and MapTrainingItem belong to
  // RecordScriptAccessBattle.cpp.
  BindRecord<TrainingDailyRewardItem, training_daily_reward_item::kFields>(L, "TrainingDailyRewardItem");
  BindRecord<TrainingScoreRewardItem, training_score_reward_item::kFields>(L, "TrainingScoreRewardItem");
  BindRecord<ProfessionDailyItem, profession_daily_item::kFields>(L, "ProfessionDailyItem");
  BindRecord<ProfessionMissionGroupItem, profession_mission_group_item::kFields>(L, "ProfessionMissionGroupItem");
  BindRecord<ProfessionRewardItem, profession_reward_item::kFields>(L, "ProfessionRewardItem");
  BindRecord<DispatchTaskItem, dispatch_task_item::kFields>(L, "DispatchTaskItem");
  BindRecord<FinanceChapterItem, finance_chapter_item::kFields>(L, "FinanceChapterItem");
  BindRecord<FinanceRewardItem, finance_reward_item::kFields>(L, "FinanceRewardItem");
  // PanelItem itself is absent from the panel kinds on purpose: scripts can hold one but read
  // nothing from it.
  BindRecord<FunctionEntranceItem, function_entrance_item::kFields>(L, "FunctionEntranceItem");
  BindRecord<FunctionUnlockItem, function_unlock_item::kFields>(L, "FunctionUnlockItem");
  BindRecord<ModuleListItem, module_list_item::kFields>(L, "ModuleListItem");
  BindRecord<IconItem, icon_item::kFields>(L, "IconItem");
  BindRecord<UserIconItem, user_icon_item::kFields>(L, "UserIconItem");
  BindRecord<FirstNameItem, first_name_item::kFields>(L, "FirstNameItem");
  BindRecord<LastNameItem, last_name_item::kFields>(L, "LastNameItem");
  BindRecord<ActivityTextureItem, activity_texture_item::kFields>(L, "ActivityTextureItem");
  BindRecord<RunningHeroItem, running_hero_item::kFields>(L, "RunningHeroItem");
  BindRecord<VipItem, vip_item::kFields>(L, "VipItem");
  // Like AllianceBattleDefeatCountReward, this type lacks the Item suffix, and so does its script
  // name.
  BindRecord<ActivityMonthCard, activity_month_card::kFields>(L, "ActivityMonthCard");
  // The plain card and its Adv kind are bound separately, for diamonds and for coins alike. A
  // property wanted on both has to be in both tables.
  BindRecord<DiamondCardItem, diamond_card_item::kFields>(L, "DiamondCardItem");
  BindRecord<DiamondCardAdvItem, diamond_card_adv_item::kFields>(L, "DiamondCardAdvItem");
  BindRecord<CoinCardItem, coin_card_item::kFields>(L, "CoinCardItem");
  BindRecord<CoinCardAdvItem, coin_card_adv_item::kFields>(L, "CoinCardAdvItem");
  BindRecord<VipCardItem, vip_card_item::kFields>(L, "VipCardItem");
  BindRecord<ActivityGiftItem, activity_gift_item::kFields>(L, "ActivityGiftItem");
  BindRecord<MoneyGiftItem, money_gift_item::kFields>(L, "MoneyGiftItem");
  BindRecord<PayRewardItem, pay_reward_item::kFields>(L, "PayRewardItem");
  // ShopBaseItem and ShopItem are bound as two independent kinds; these lines declare no relation
  // between them to the scripts.
  BindRecord<ShopBaseItem, shop_base_item::kFields>(L, "ShopBaseItem");
  BindRecord<ShopItem, shop_item::kFields>(L, "ShopItem");
  BindRecord<ExchangeHeroShopItem, exchange_hero_shop_item::kFields>(L, "ExchangeHeroShopItem");
  BindRecord<ExchangeRewardItem, exchange_reward_item::kFields>(L, "ExchangeRewardItem");
  BindRecord<AuctionItem, auction_item::kFields>(L, "AuctionItem");
  BindRecord<LuckyHouseItem, lucky_house_item::kFields>(L, "LuckyHouseItem");
  BindRecord<LuckyHouseRewardItem, lucky_house_reward_item::kFields>(L, "LuckyHouseRewardItem");
  // Task and achievement kinds start here; the carnival tasks come later, next to the carnival
  // rewards.
  BindRecord<TaskItem, task_item::kFields>(L, "TaskItem");
  BindRecord<TaskDailyRewardItem, task_daily_reward_item::kFields>(L, "TaskDailyRewardItem");
  BindRecord<AchievementLevelItem, achievement_level_item::kFields>(L, "AchievementLevelItem");
  BindRecord<ToBeStrengthenItem, to_be_strengthen_item::kFields>(L, "ToBeStrengthenItem");
  BindRecord<ActivityRewardItem, activity_reward_item::kFields>(L, "ActivityRewardItem");
  BindRecord<EnergyRewardItem, energy_reward_item::kFields>(L, "EnergyRewardItem");
  BindRecord<DailySignRewardItem, daily_sign_reward_item::kFields>(L, "DailySignRewardItem");
  BindRecord<DailySignSpecialRewardItem, daily_sign_special_reward_item::kFields>(L, "DailySignSpecialRewardItem");
  BindRecord<BuyCoinRewardItem, buy_coin_reward_item::kFields>(L, "BuyCoinRewardItem");
  BindRecord<CarnivalRewardItem, carnival_reward_item::kFields>(L, "CarnivalRewardItem");
  BindRecord<CarnivalTaskItem, carnival_task_item::kFields>(L, "CarnivalTaskItem");
  // Needs the same three matching parts as the lines above; a kind added after it also needs its
  // field table header included at the top.
  BindRecord<OpenActivityConditionItem, open_activity_condition_item::kFields>(L, "OpenActivityConditionItem");
}

}  // namespace ZarnGamePlay
