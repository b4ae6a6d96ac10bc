/*
 * Fills the support records, each from one row of its own config. A constructor hands the config,
 * the id and the matching field table to ReadRecord, and ValueRecord takes the result. None passes
 * a hook, so a new property needs a data member and a table entry but no code here.
 */
#include "records/heroes/HeroSupportRecords.h"

#include "records/heroes/HeroSupportFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

using namespace hero_support_fields;

HeroStrategyItem::HeroStrategyItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::HeroStrategy, id, kHeroStrategy)) {}
HeroSupportItem::HeroSupportItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HeroSupport, id, kHeroSupport)) {}
HeroHieronItem::HeroHieronItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HeroHieron, id, kHeroHieron)) {}
HieronLevelItem::HieronLevelItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HieronLevel, id, kHieronLevel)) {}
TalentItem::TalentItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HeroTalent, id, kTalent)) {}
RecommendHeroItem::RecommendHeroItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RecommendHero, id, kRecommendHero)) {}
RecommendFormationItem::RecommendFormationItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::RecommendFormation, id, kRecommendFormation)) {}

}  // namespace ZarnGamePlay
