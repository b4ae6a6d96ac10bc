/*
 * Lists where the members of the hero growth and level records come from, as one compile-time
 * tuple per record. There are no Id entries: where a table has an ItemID, it is an ordinary Cell
 * read from the mapper's id member, so it holds what the row stores. Most tables sit side by side
 * in one namespace and therefore spell out their struct and mapper, while the long level parameter
 * table has a nested namespace of its own for the short aliases D and M.
 */
#pragma once
// The field tables of the hero growth and level parameter records, read by the
// records and walked by their script bindings.
#include "records/FieldTable.h"
#include "records/heroes/HeroGrowthRecords.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::hero_growth_fields {

// AttrBonus, Material and Coin read attributeBonus, upgradeItem and upgradeCoin, so a search for
// the property name alone will not find their mapper members.
inline constexpr std::tuple kHeroUpgrade{
    Cell("ItemID", &HeroUpgradeItemData::ItemID, &HeroUpgradeIndexMapper::id),
    Cell("NextId", &HeroUpgradeItemData::NextId, &HeroUpgradeIndexMapper::nextId),
    Cell("NeedEquips", &HeroUpgradeItemData::NeedEquips, &HeroUpgradeIndexMapper::needEquips),
    Cell("Quality", &HeroUpgradeItemData::Quality, &HeroUpgradeIndexMapper::quality),
    Cell("AttrBonus", &HeroUpgradeItemData::AttrBonus, &HeroUpgradeIndexMapper::attributeBonus),
    Cell("Material", &HeroUpgradeItemData::Material, &HeroUpgradeIndexMapper::upgradeItem),
    Cell("Coin", &HeroUpgradeItemData::Coin, &HeroUpgradeIndexMapper::upgradeCoin),
    Cell("UpgradeStar", &HeroUpgradeItemData::UpgradeStar, &HeroUpgradeIndexMapper::upgradeStar),
    Cell("UpgradeLevel", &HeroUpgradeItemData::UpgradeLevel, &HeroUpgradeIndexMapper::upgradeLevel),
};

// NeedQuality reads upgradeQuality, and XpValue reads this mapper's own xp, separate from the Xp
// of kUserLevel.
inline constexpr std::tuple kHeroLevel{
    Cell("ItemID", &HeroLevelItemData::ItemID, &HeroLevelIndexMapper::id),
    Cell("NeedQuality", &HeroLevelItemData::NeedQuality, &HeroLevelIndexMapper::upgradeQuality),
    Cell("XpValue", &HeroLevelItemData::XpValue, &HeroLevelIndexMapper::xp),
};

namespace level_param {
using D = LevelParamItemData;
using M = LevelParamIndexMapper;
// RecommendData is the one Derived entry in this header, so the record has to fill it after the
// cells. Several sources are named quite differently from their properties: HeroRebornCost reads
// extractPrice, ResetBossChallengeCost reads resetBossMissionCost, MagicAcademyLevelCap reads
// magicAcademyAttrCap and HeroStarLevelCost reads heroUpgradeStarLevelCostCoin.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Cell("TalentUnlockLevel", &D::TalentUnlockLevel, &M::talentRequireLevel),
    Cell("EnergyCost", &D::EnergyCost, &M::energyCost),
    Cell("EquipCost", &D::EquipCost, &M::equipCost),
    Cell("ReplenishSignCost", &D::ReplenishSignCost, &M::replenishSignCost),
    Cell("BuyCoinCost", &D::BuyCoinCost, &M::buyCoinCost),
    Cell("BuyCoinNum", &D::BuyCoinNum, &M::buyCoinNum),
    Cell("BuyEndlessRewardCost", &D::BuyEndlessRewardCost, &M::buyEndlessRewardCost),
    Cell("ResetBossChallengeCost", &D::ResetBossChallengeCost, &M::resetBossMissionCost),
    Cell("BuyProfessionRewardCost", &D::BuyProfessionRewardCost, &M::buyProfessionRewardCost),
    Cell("BuyRaceRewardCost", &D::BuyRaceRewardCost, &M::buyRaceRewardCost),
    Cell("BuyArenaBattleCountCost", &D::BuyArenaBattleCountCost, &M::buyArenaBattleCountPrice),
    Cell("SkillCost", &D::SkillCost, &M::skillCost),
    Cell("FlipCardCost", &D::FlipCardCost, &M::flipCardCost),
    Cell("HeroRebornCost", &D::HeroRebornCost, &M::extractPrice),
    Derived("RecommendData", &D::RecommendData),
    Cell("HeroHandbookXp", &D::HeroHandbookXp, &M::heroHandbookXp),
    Cell("MagicAcademyCost", &D::MagicAcademyCost, &M::magicAcademyAttrCost),
    Cell("SkillPointCost", &D::SkillPointCost, &M::skillPointCost),
    Cell("TalentEnergy", &D::TalentEnergy, &M::talentEnergy),
    Cell("MagicAcademyLevelCap", &D::MagicAcademyLevelCap, &M::magicAcademyAttrCap),
    Cell("HeroLevelUpIGBDisplay", &D::HeroLevelUpIGBDisplay, &M::heroLevelUpIGBDisplay),
    Cell("HeroSkillUpIGBDisplay", &D::HeroSkillUpIGBDisplay, &M::heroSkillUpIGBDisplay),
    Cell("CrusadeGreateMagicPrice", &D::CrusadeGreateMagicPrice, &M::crusadeGreatMagicPrice),
    Cell("ProfessionRecommendBattlePoint", &D::ProfessionRecommendBattlePoint, &M::professionRecommendBattlePoint),
    Cell("PieceToSoulRate", &D::PieceToSoulRate, &M::pieceToSoulRate),
    Cell("RaceChallengeVoucher", &D::RaceChallengeVoucher, &M::raceChallengeVoucher),
    Cell("PersonInspirePrice", &D::PersonInspirePrice, &M::personInspirePrice),
    Cell("AllianceInspirePrice", &D::AllianceInspirePrice, &M::allianceInspirePrice),
    Cell("HeroStarLevelCost", &D::HeroStarLevelCost, &M::heroUpgradeStarLevelCostCoin),
};
}  // namespace level_param

// A narrow view through LevelParamIndexMapper: id and talentEnergy are also read by the level
// parameter table above, so a change to either mapper member affects both records.
inline constexpr std::tuple kTalentLevel{
    Cell("ItemID", &TalentLevelItemData::ItemID, &LevelParamIndexMapper::id),
    Cell("TalentEnergy", &TalentLevelItemData::TalentEnergy, &LevelParamIndexMapper::talentEnergy),
};

// Has the same shape as kLevelParam3 but its own struct and mapper; when copying an entry between
// the two, change both the second and the third argument.
inline constexpr std::tuple kLevelParam2{
    Cell("ItemID", &LevelParam2ItemData::ItemID, &LevelParam2IndexMapper::id),
    Cell("Data", &LevelParam2ItemData::Data, &LevelParam2IndexMapper::data),
};

// Data here comes through LevelParam3IndexMapper, independently of the Data in kLevelParam2.
inline constexpr std::tuple kLevelParam3{
    Cell("ItemID", &LevelParam3ItemData::ItemID, &LevelParam3IndexMapper::id),
    Cell("Data", &LevelParam3ItemData::Data, &LevelParam3IndexMapper::data),
};

// HeroLevel is a cell of the user level row itself; nothing here consults the hero level records.
inline constexpr std::tuple kUserLevel{
    Cell("ItemID", &UserLevelItemData::ItemID, &UserLevelIndexMapper::id),
    Cell("Xp", &UserLevelItemData::Xp, &UserLevelIndexMapper::xp),
    Cell("AddEnergy", &UserLevelItemData::AddEnergy, &UserLevelIndexMapper::addEnergy),
    Cell("EnergyCap", &UserLevelItemData::EnergyCap, &UserLevelIndexMapper::energyCap),
    Cell("HeroLevel", &UserLevelItemData::HeroLevel, &UserLevelIndexMapper::heroLevel),
    Cell("CrusadeBox", &UserLevelItemData::CrusadeBox, &UserLevelIndexMapper::crusadeBox),
};

// Unlike the other tables of this header, this one has no ItemID entry, so code walking it must
// not expect an id property.
inline constexpr std::tuple kKnowledgeLevel{
    Cell("Xp", &KnowledgeLevelItemData::Xp, &KnowledgeLevelIndexMapper::xp),
    Cell("Bonus", &KnowledgeLevelItemData::Bonus, &KnowledgeLevelIndexMapper::bonus),
};

// StarPiece shares its name with entries of the hero and quality tables but is read through a
// different mapper.
inline constexpr std::tuple kHeroSynthetise{
    Cell("ItemID", &HeroSynthetiseItemData::ItemID, &HeroSynthetiseIndexMapper::id),
    Cell("StarPiece", &HeroSynthetiseItemData::StarPiece, &HeroSynthetiseIndexMapper::starPiece),
};

// This Xp is separate from HeroHandbookXp, which belongs to the level parameter table.
inline constexpr std::tuple kHeroHandbookLevel{
    Cell("ItemID", &HeroHandbookLevelItemData::ItemID, &HeroHandbookLevelIndexMapper::id),
    Cell("Xp", &HeroHandbookLevelItemData::Xp, &HeroHandbookLevelIndexMapper::xp),
    Cell("Attr", &HeroHandbookLevelItemData::Attr, &HeroHandbookLevelIndexMapper::attr),
};

// Attribute reads attr and SuitAttr reads suitAttr; the two are easily confused, so keep each
// paired with its own member.
inline constexpr std::tuple kSoulPart{
    Cell("ItemID", &SoulPartItemData::ItemID, &SoulPartIndexMapper::id),
    Cell("Resolve", &SoulPartItemData::Resolve, &SoulPartIndexMapper::resolve),
    Cell("DressCondition", &SoulPartItemData::DressCondition, &SoulPartIndexMapper::dressCondition),
    Cell("PieceItem", &SoulPartItemData::PieceItem, &SoulPartIndexMapper::pieceItem),
    Cell("Attribute", &SoulPartItemData::Attribute, &SoulPartIndexMapper::attr),
    Cell("SuitAttr", &SoulPartItemData::SuitAttr, &SoulPartIndexMapper::suitAttr),
    Cell("Skill", &SoulPartItemData::Skill, &SoulPartIndexMapper::skill),
    Cell("Level", &SoulPartItemData::Level, &SoulPartIndexMapper::level),
};

// ResloveNum reads resolveNum and SoulID reads soulId, so search for both spellings when renaming.
inline constexpr std::tuple kSoulPartPiece{
    Cell("ItemID", &SoulPartPieceItemData::ItemID, &SoulPartPieceIndexMapper::id),
    Cell("SynthetiseNum", &SoulPartPieceItemData::SynthetiseNum, &SoulPartPieceIndexMapper::synthetiseNum),
    Cell("ResloveNum", &SoulPartPieceItemData::ResloveNum, &SoulPartPieceIndexMapper::resolveNum),
    Cell("SoulID", &SoulPartPieceItemData::SoulID, &SoulPartPieceIndexMapper::soulId),
};

}  // namespace ZarnGamePlay::hero_growth_fields
