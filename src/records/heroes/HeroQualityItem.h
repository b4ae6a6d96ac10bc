#pragma once
// What a hero quality grade allows and costs (table "hero_quality"): star cap,
// skill caps and costs, piece counts and rewards, and the skill modifiers by
// skill slot.
#include "config/TableObject.h"
#include "records/OrderedMap.h"
#include "records/ValueRecord.h"

#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct HeroQualityItemData {
  int ItemID = 0;
  std::vector<int> ResetItems;
  std::vector<int> SkillBook;
  std::vector<int> StarUnlockSkillCap;
  std::vector<int> StarNeedSkillLevel;
  std::vector<int> StarPiece;
  std::vector<std::vector<int>> SkillUpLevelCost;
  int MaxWishPieceCount = 0;
  int MaxStarLevel = 0;
  int SendPieceLimit = 0;
  int LevelLimit = 0;
  int ConvertPiece = 0;
  std::vector<float> ProfessionRecommendValue;
  TableObject<int> SendPieceReward;
  // Skill slot (a row's first number, truncated toward zero) -> the rest of the row.
  OrderedMap<int, std::vector<float>> SkillMod;
};

class HeroQualityItem : public ValueRecord<HeroQualityItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";

  HeroQualityItem() = default;
  // Throws MalformedCell for a `skillMod` row without numbers or with a first
  // number outside int, TableDuplicateKey for two rows of one slot.
  explicit HeroQualityItem(int id);
};

}  // namespace ZarnGamePlay
