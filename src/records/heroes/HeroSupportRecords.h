#pragma once
// What strengthens heroes from outside their own growth, and the advice the
// game gives about heroes: strategy entries ("hero_strategy"), support
// positions ("hero_support"), hierons — groups of heroes with shared bonuses —
// and their levels ("hero_hieron", "hieron_level"), talents ("hero_talent";
// a shared record, one object per id), recommended heroes ("recommend_hero")
// and recommended formations ("recommend_formation"). Attribute maps are keyed
// by attribute index in decimal.
#include "config/TableObject.h"
#include "records/ValueRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct HeroStrategyItemData {
  int ItemID = 0;
  int HeroID = 0;
  int Type = 0;
  int Progress = 0;
  int ConditionID = 0;
  int SortID = 0;
  std::string Desc;  // the text key, looked up with arguments by its users
  std::vector<int> JumpType;
  std::vector<std::vector<int>> BoxReward;
};

class HeroStrategyItem : public ValueRecord<HeroStrategyItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HeroStrategyItem() = default;
  explicit HeroStrategyItem(int id);
};

struct HeroSupportItemData {
  int ItemID = 0;
  float AttributeRatio = 0;
  int UnlockLevel = 0;
  int ProfessionType = 0;
  TableObject<float> BaseAttr;
  TableObject<float> ExtraAttr;
  std::vector<std::vector<int>> UnlockCondition;
};

class HeroSupportItem : public ValueRecord<HeroSupportItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HeroSupportItem() = default;
  explicit HeroSupportItem(int id);
};

struct HeroHieronItemData {
  int ItemID = 0;
  std::vector<int> Heros;                 // the heroes that belong to the hieron
  std::vector<std::vector<float>> Attrs;  // rows of attribute index, amount, condition kind, threshold
};

class HeroHieronItem : public ValueRecord<HeroHieronItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HeroHieronItem() = default;
  explicit HeroHieronItem(int id);
};

struct HieronLevelItemData {
  int ItemID = 0;
  int XP = 0;
  std::vector<int> Level;
  TableObject<float> Attr;
};

class HieronLevelItem : public ValueRecord<HieronLevelItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HieronLevelItem() = default;
  explicit HieronLevelItem(int id);
};

struct TalentItemData {
  int ItemID = 0;
  std::string Name;
  std::string Icon;
  std::string Desc;  // the text key
  int MaxLevel = 0;
  std::vector<std::vector<int>> Material;
  std::vector<int> Relative;
  std::vector<int> RequireLevel;
  std::vector<std::vector<float>> Effect;
  float BattlePoint = 0;
};

// A shared record: the cache holds one object per id and hands out the object.
class TalentItem : public ValueRecord<TalentItemData> {
public:
  explicit TalentItem(int id);
};

struct RecommendHeroItemData {
  int ItemID = 0;
  std::string Desc;
  std::vector<std::vector<float>> Effects;
  int CID = 0;
};

class RecommendHeroItem : public ValueRecord<RecommendHeroItemData> {
public:
  RecommendHeroItem() = default;
  explicit RecommendHeroItem(int id);
};

struct RecommendFormationItemData {
  int ItemID = 0;
  std::string Name;
  std::string Introduce;
  std::vector<int> Formation;
  std::string Details;
};

class RecommendFormationItem : public ValueRecord<RecommendFormationItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  RecommendFormationItem() = default;
  explicit RecommendFormationItem(int id);
};

}  // namespace ZarnGamePlay
