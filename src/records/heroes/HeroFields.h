/*
 * Ties the properties of five record structs to their sources in compile-time tuples, one per
 * struct. An Id entry takes the record's id, a Cell entry names a member of the table's index
 * mapper, and a LocalText entry gives a text key prefix. A Derived entry names no source, so the
 * record's own code has to fill that member after the table has been read. Each nested namespace
 * aliases its struct as D and its mapper as M, which keeps the entries short and lets five tables
 * share the name kFields without a clash.
 */
#pragma once
// The field tables of the hero, character, skin, attribute and quality
// records, read by the records and walked by their script bindings. Nested
// records and the values derived from packed cells are filled after the
// cells, the nested ones last of all, so that a record never fails after it
// has put a nested record into the cache.
#include "records/FieldTable.h"
#include "records/heroes/HeroAttributeItem.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroCharacterSkinItem.h"
#include "records/heroes/HeroItem.h"
#include "records/heroes/HeroQualityItem.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay::hero_fields {

namespace hero {
using D = HeroItemData;
using M = HeroBaseIndexMapper;
// The tuple's type is deduced from its entries, so adding, removing or moving an entry changes the
// type that code walking the table sees. The property name and the mapper member often differ:
// UpgradeStarPiece reads upgradeStarPieceCount, BreakStarPiece reads breakDownPieceCount and
// UpgradeStarMaterial reads upgradeHeroCard, so check the third argument and not the name to find
// a value's source. CharacterItem stands before StarPiece and ChampionshipsAttr here, yet as a
// nested record it is filled after them; position in the list is not the fill order.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("ItemCID", &D::ItemCID, &M::cid),
    LocalText("ItemName", &D::ItemName, "hero_base_name_"),
    Cell("StarLevel", &D::StarLevel, &M::starLevel),
    Cell("NextStarId", &D::NextStarId, &M::nextStarId),
    Cell("UpgradeStarPiece", &D::UpgradeStarPiece, &M::upgradeStarPieceCount),
    Cell("BreakStarPiece", &D::BreakStarPiece, &M::breakDownPieceCount),
    Cell("ItemHero", &D::ItemHero, &M::itemHero),
    Cell("AttackInterval", &D::AttackInterval, &M::attackInterval),
    Cell("HP", &D::HP, &M::hp),
    Cell("HPGrow", &D::HPGrow, &M::hpGrow),
    Cell("AttackDamage", &D::AttackDamage, &M::attackDamage),
    Cell("AttackDamageGrow", &D::AttackDamageGrow, &M::attackDamageGrow),
    Cell("AbilityPower", &D::AbilityPower, &M::abilityPower),
    Cell("AbilityPowerGrow", &D::AbilityPowerGrow, &M::abilityPowerGrow),
    Cell("ArmorClass", &D::ArmorClass, &M::armorClass),
    Cell("ArmorClassGrow", &D::ArmorClassGrow, &M::armorClassGrow),
    Cell("SpellResist", &D::SpellResist, &M::spellResist),
    Cell("SpellResistGrow", &D::SpellResistGrow, &M::spellResistGrow),
    Cell("CriticalChance", &D::CriticalChance, &M::criticalChance),
    Cell("ResistCriticalChance", &D::ResistCriticalChance, &M::resistCriticalChance),
    Cell("CriticalEffect", &D::CriticalEffect, &M::criticalEffect),
    Cell("HitChance", &D::HitChance, &M::hitChance),
    Cell("DodgeChance", &D::DodgeChance, &M::dodgeChance),
    Cell("BlockChance", &D::BlockChance, &M::blockChance),
    Cell("BlockDamage", &D::BlockDamage, &M::blockDamage),
    Cell("Hatred", &D::Hatred, &M::hatred),
    Cell("ScalingSize", &D::ScalingSize, &M::scalingSize),
    Cell("ColdDown", &D::ColdDown, &M::coldDown),
    Cell("Tenacity", &D::Tenacity, &M::tenacity),
    Cell("Speed", &D::Speed, &M::speed),
    Cell("AttrGrowMod", &D::AttrGrowMod, &M::attrGrowMod),
    Cell("UpgradeStarMaterial", &D::UpgradeStarMaterial, &M::upgradeHeroCard),
    Cell("ResolveMaterial", &D::ResolveMaterial, &M::resolveMaterial),
    Cell("StarContent", &D::StarContent, &M::starContent),
    Derived("CharacterItem", &D::CharacterItem),
    Cell("StarPiece", &D::StarPiece, &M::starPiece),
    Cell("ChampionshipsAttr", &D::ChampionshipsAttr, &M::championshipsAttr),
};
}  // namespace hero

namespace character {
using D = HeroCharacterItemData;
using M = HeroCharacterIndexMapper;
// Five entries are Derived because one Cell cannot express them. BirthAudio and DeathAudio share
// the characterAudio cell, and InitialState and InitialBehaviour share the InitialAnimation list,
// so each pair is split after the read. MaxStarLevel comes from the quality record and needs
// Quality to be known, although Quality is listed just after it; this works because derived values
// follow the cells. With Quality 0 no such record is taken and MaxStarLevel stays 0. Desc is a
// Cell while Name, Synopsis and Story are LocalText, so Desc holds the stored text and goes
// through no key prefix.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    LocalText("Name", &D::Name, "hero_character_name_"),
    LocalText("CharacterName", &D::CharacterName, "hero_character_characterName_"),
    Cell("Desc", &D::Desc, &M::desc),
    Cell("Picture", &D::Picture, &M::picture),
    Cell("SkillIds", &D::SkillIds, &M::skills),
    Cell("ExtraSkillIds", &D::ExtraSkillIds, &M::extraSkills),
    Cell("TalentSkillIds", &D::TalentSkillIds, &M::talentSkills),
    Cell("Talent", &D::Talent, &M::talent),
    Cell("RoleType", &D::RoleType, &M::roleType),
    Cell("FormationNumber", &D::FormationNumber, &M::formationNumber),
    Cell("PositionRadius", &D::PositionRadius, &M::positionRadius),
    Cell("JobType", &D::JobType, &M::heroType),
    Cell("RoleClass", &D::RoleClass, &M::roleClass),
    Cell("ProfessionType", &D::ProfessionType, &M::professionType),
    Cell("InitTalent", &D::InitTalent, &M::initTalent),
    Cell("InitialId", &D::InitialId, &M::initialId),
    Cell("HiddenTalent", &D::HiddenTalent, &M::hiddenTalent),
    Cell("DamageType", &D::DamageType, &M::damageType),
    Cell("TemplateURL", &D::TemplateURL, &M::templateURL),
    Cell("HighTemplateURL", &D::HighTemplateURL, &M::highTemplateURL),
    Cell("EvolveTemplateURL", &D::EvolveTemplateURL, &M::evolveTemplateUrl),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("RoundIcon", &D::RoundIcon, &M::roundIcon),
    Cell("TalentPath", &D::TalentPath, &M::talentPath),
    Cell("DefaultTargetSide", &D::DefaultTargetSide, &M::targetSide),
    Cell("TargetRules", &D::TargetRules, &M::targetRules),
    Cell("FriendshipSkill", &D::FriendshipSkill, &M::friendshipSkill),
    Cell("AttackRange", &D::AttackRange, &M::attackRange),
    Cell("AttackRangeType", &D::AttackRangeType, &M::attackRangeType),
    Cell("DeathMode", &D::DeathMode, &M::deathMode),
    Cell("BirthParticleFX", &D::BirthParticleFX, &M::birthParticleFX),
    Cell("DeadParticleFX", &D::DeadParticleFX, &M::deadParticleFX),
    Cell("DisplayActions", &D::DisplayActions, &M::displayAction),
    Cell("RelaxActionPath", &D::RelaxActionPath, &M::relaxActionPath),
    Cell("DrunbyActionPath", &D::DrunbyActionPath, &M::drunbyActionPath),
    Cell("ShowActionPath", &D::ShowActionPath, &M::showActionPath),
    Cell("QualityId", &D::QualityId, &M::qualityId),
    Cell("PieceId", &D::PieceId, &M::pieceId),
    Derived("MaxStarLevel", &D::MaxStarLevel),
    Cell("Quality", &D::Quality, &M::quality),
    Cell("CanMove", &D::CanMove, &M::canMove),
    Cell("CKLType", &D::CKLType, &M::cklType),
    Cell("DeathDuration", &D::DeathDuration, &M::deathDuration),
    Cell("LocalScale", &D::LocalScale, &M::localScale),
    Derived("BirthAudio", &D::BirthAudio),
    Derived("DeathAudio", &D::DeathAudio),
    LocalText("Synopsis", &D::Synopsis, "hero_character_synopsis_"),
    LocalText("Story", &D::Story, "hero_character_story_"),
    Derived("InitialState", &D::InitialState),
    Derived("InitialBehaviour", &D::InitialBehaviour),
    Cell("UpgradeLines", &D::UpgradeLines, &M::upgradeLines),
    Cell("DisplayLines", &D::DisplayLines, &M::displayLines),
    Cell("ProfessionMissionGroup", &D::ProfessionMissionGroup, &M::professionMissionGroup),
    LocalText("BattleStrategy", &D::BattleStrategy, "hero_character_battleStrategy_"),
    LocalText("Introduce", &D::Introduce, "hero_character_introduce_"),
    Cell("RecommemdFormation", &D::RecommemdFormation, &M::recommendFormation),
    Cell("HolyStone", &D::HolyStone, &M::holyStone),
    Cell("HeroRole", &D::HeroRole, &M::heroRole),
    Cell("HeroTypeForUltimate", &D::HeroTypeForUltimate, &M::heroTypeForUltimate),
    Cell("Skin", &D::Skin, &M::skin),
    Cell("HeroBaseArray", &D::HeroBaseArray, &M::heroBaseArray),
    Cell("ExclusiveEquipment", &D::ExclusiveEquipment, &M::exclusiveEquipment),
    Cell("TeamAttributesMod", &D::TeamAttributesMod, &M::teamAttrMod),
    Cell("BattleTypeAttributesMod", &D::BattleTypeAttributesMod, &M::battleTypeAttributesMod),
};
}  // namespace character

namespace skin {
using D = HeroCharacterSkinItemData;
using M = HeroCharacterSkinIndexMapper;
// The BySkin operations of HeroCharacterItem return values from this struct for a skin id other
// than 0, so members such as TemplateURL, EvolveTemplateURL, BirthAudio and UpgradeLines keep the
// same types as their namesakes in the character struct. There is no fallback: if the skin with id
// 5 has an empty RelaxActionPath, RelaxActionPathBySkin(5) gives the empty string and not the
// character's path. Desc is LocalText here, unlike the character's Desc, and its prefix says
// effectDesc, so the key cannot be worked out from the property name.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("SortId", &D::SortId, &M::sortId),
    LocalText("Name", &D::Name, "hero_character_skin_name_"),
    LocalText("Desc", &D::Desc, "hero_character_skin_effectDesc_"),
    LocalText("GetWayDesc", &D::GetWayDesc, "hero_character_skin_getWayDesc_"),
    Cell("Picture", &D::Picture, &M::picture),
    Cell("Icon", &D::Icon, &M::icon),
    Cell("TemplateURL", &D::TemplateURL, &M::templateURL),
    Cell("HighTemplateURL", &D::HighTemplateURL, &M::highTemplateURL),
    Cell("ShowActionPath", &D::ShowActionPath, &M::showActionPath),
    Cell("RelaxActionPath", &D::RelaxActionPath, &M::relaxActionPath),
    Cell("EvolveTemplateURL", &D::EvolveTemplateURL, &M::evolveTemplateUrl),
    Cell("Effect", &D::Effect, &M::effect),
    Cell("Material", &D::Material, &M::material),
    Derived("BirthAudio", &D::BirthAudio),
    Derived("DeathAudio", &D::DeathAudio),
    Cell("SkinType", &D::SkinType, &M::skinType),
    Cell("HeroCid", &D::HeroCid, &M::heroCid),
    Cell("UpgradeLines", &D::UpgradeLines, &M::upgradeLines),
    Cell("DisplayLines", &D::DisplayLines, &M::displayLines),
};
}  // namespace skin

namespace attribute {
using D = HeroAttributeItemData;
using M = HeroAttributeIndexMapper;
// The id property is spelled ItemId here and ItemID in the other four tables, so code that looks
// properties up by name cannot use one spelling for them all. No entry is Derived, which means
// that reading the table fills every listed member and the record needs no second step.
inline constexpr std::tuple kFields{
    Id("ItemId", &D::ItemId),
    Cell("Order", &D::Order, &M::order),
    Cell("Column", &D::Column, &M::column),
    Cell("Format", &D::Format, &M::format),
    Cell("HolyStoneClearScore", &D::HolyStoneClearScore, &M::holyStoneClearScore),
    LocalText("FullName", &D::FullName, "hero_attribute_fullName_"),
    LocalText("ShortName", &D::ShortName, "hero_attribute_shortName_"),
    LocalText("Desc", &D::Desc, "hero_attribute_desc_"),
};
}  // namespace attribute

namespace quality {
using D = HeroQualityItemData;
using M = HeroQualityIndexMapper;
// MaxStarLevel is the value that a character record copies into its own MaxStarLevel when its
// quality is not 0, so a change to this entry reaches the characters too. SkillMod is Derived and
// keeps its default until the record's code sets it. SkillUpLevelCost reads skillCostResource,
// another pair whose names do not match.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("ResetItems", &D::ResetItems, &M::resetItems),
    Cell("SkillBook", &D::SkillBook, &M::skillBook),
    Cell("StarUnlockSkillCap", &D::StarUnlockSkillCap, &M::starUnlockSkillCap),
    Cell("StarNeedSkillLevel", &D::StarNeedSkillLevel, &M::starNeedSkillLevel),
    Cell("StarPiece", &D::StarPiece, &M::starPiece),
    Cell("SkillUpLevelCost", &D::SkillUpLevelCost, &M::skillCostResource),
    Cell("MaxWishPieceCount", &D::MaxWishPieceCount, &M::maxWishPieceCount),
    Cell("MaxStarLevel", &D::MaxStarLevel, &M::maxStarLevel),
    Cell("SendPieceLimit", &D::SendPieceLimit, &M::sendPieceLimit),
    Cell("LevelLimit", &D::LevelLimit, &M::levelLimit),
    Cell("ConvertPiece", &D::ConvertPiece, &M::convertPiece),
    Cell("ProfessionRecommendValue", &D::ProfessionRecommendValue, &M::professionRecommendValue),
    Cell("SendPieceReward", &D::SendPieceReward, &M::sendPieceReward),
    Derived("SkillMod", &D::SkillMod),
};
}  // namespace quality

}  // namespace ZarnGamePlay::hero_fields
