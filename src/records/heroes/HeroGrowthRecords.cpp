/*
 * Builds the growth records, each from one configuration row: a constructor passes its config, the
 * row id and a field table to ReadRecord and hands the resulting data to ValueRecord.
 * LevelParamItem alone also passes a hook, ReadRecommendData, which gathers thirteen columns into
 * one list of lists. LevelParamItem and TalentLevelItem read the same config through different
 * field tables.
 */
#include "records/heroes/HeroGrowthRecords.h"

#include "records/heroes/HeroGrowthFields.h"

#include "config/Configs.h"

#include <array>

namespace ZarnGamePlay {

using namespace hero_growth_fields;

namespace {

// The recommendation lists of a level, recommendV0 to recommendV12 in order.
void ReadRecommendData(const RecordRow& row, LevelParamItemData& d) {
  using M = LevelParamIndexMapper;
  // Position here becomes the index in RecommendData: the list of recommendV4 ends up at
  // RecommendData[4]. Moving an entry would shift the lists without any error.
  const std::array<const int*, 13> columns{&M::recommendV0, &M::recommendV1, &M::recommendV2,  &M::recommendV3,
                                           &M::recommendV4, &M::recommendV5, &M::recommendV6,  &M::recommendV7,
                                           &M::recommendV8, &M::recommendV9, &M::recommendV10, &M::recommendV11,
                                           &M::recommendV12};
  d.RecommendData.reserve(columns.size());
  // Each column adds exactly one element, even when its list is empty, so later indices never
  // slide down. The appending relies on RecommendData being empty on entry.
  for (const int* column : columns) d.RecommendData.push_back(row.List<int>(*column));
}

}  // namespace

HeroUpgradeItem::HeroUpgradeItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HeroUpgrade, id, kHeroUpgrade)) {}
HeroLevelItem::HeroLevelItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::HeroLevel, id, kHeroLevel)) {}
LevelParamItem::LevelParamItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::LevelParam, id, level_param::kFields, &ReadRecommendData)) {}
// No hook is passed, so the recommendation lists are not gathered for this view.
TalentLevelItem::TalentLevelItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::LevelParam, id, kTalentLevel)) {}
LevelParam2Item::LevelParam2Item(int id) : ValueRecord(ReadRecord<DataType>(Configs::LevelParam2, id, kLevelParam2)) {}
LevelParam3Item::LevelParam3Item(int id) : ValueRecord(ReadRecord<DataType>(Configs::LevelParam3, id, kLevelParam3)) {}
UserLevelItem::UserLevelItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::UserLevel, id, kUserLevel)) {}
KnowledgeLevelItem::KnowledgeLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::KnowledgeLevel, id, kKnowledgeLevel)) {}
HeroSynthetiseItem::HeroSynthetiseItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::HeroSynthetise, id, kHeroSynthetise)) {}
HeroHandbookLevelItem::HeroHandbookLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::HeroHandbookLevel, id, kHeroHandbookLevel)) {}
SoulPartItem::SoulPartItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::SoulPart, id, kSoulPart)) {}
SoulPartPieceItem::SoulPartPieceItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SoulPartPiece, id, kSoulPartPiece)) {}

}  // namespace ZarnGamePlay
