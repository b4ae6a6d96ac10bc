#pragma once
// The numbers by which heroes and the player grow: quality steps of a hero
// ("hero_upgrade"), hero levels ("hero_level"), the per-level parameter tables
// ("level_param", with the script-built TalentLevelItem over the same rows,
// "level_param2", "level_param3"), player levels ("user_level"), knowledge
// levels ("knowledge_level"), hero synthesis ("hero_synthetise"), hand-book
// levels ("hero_handbook_level") and the divine-soul parts with their pieces
// ("soul_part", "soul_part_piece"). Attribute maps are keyed by attribute
// index in decimal.
#include "records/vocabulary/HeroEnum.h"
#include "config/TableObject.h"
#include "records/ValueRecord.h"

#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct HeroUpgradeItemData {
  int ItemID = 0;
  int NextId = 0;
  std::vector<int> NeedEquips;
  HeroQualityType Quality{};
  TableObject<float> AttrBonus;
  TableObject<int> Material;
  int Coin = 0;
  int UpgradeStar = 0;
  int UpgradeLevel = 0;
};

class HeroUpgradeItem : public ValueRecord<HeroUpgradeItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HeroUpgradeItem() = default;
  explicit HeroUpgradeItem(int id);
};

struct HeroLevelItemData {
  int ItemID = 0;
  int NeedQuality = 0;
  std::vector<int> XpValue;
};

class HeroLevelItem : public ValueRecord<HeroLevelItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  HeroLevelItem() = default;
  explicit HeroLevelItem(int id);
};

struct LevelParamItemData {
  int ItemID = 0;
  int TalentUnlockLevel = 0;
  int EnergyCost = 0;
  int EquipCost = 0;
  int ReplenishSignCost = 0;
  int BuyCoinCost = 0;
  int BuyCoinNum = 0;
  int BuyEndlessRewardCost = 0;
  int ResetBossChallengeCost = 0;
  int BuyProfessionRewardCost = 0;
  int BuyRaceRewardCost = 0;
  int BuyArenaBattleCountCost = 0;
  int SkillCost = 0;
  int FlipCardCost = 0;
  int HeroRebornCost = 0;
  std::vector<std::vector<int>> RecommendData;  // 13 lists: recommendV0 ... recommendV12
  std::vector<int> HeroHandbookXp;
  std::vector<int> MagicAcademyCost;
  std::vector<int> SkillPointCost;
  std::vector<int> TalentEnergy;
  int MagicAcademyLevelCap = 0;
  int HeroLevelUpIGBDisplay = 0;
  int HeroSkillUpIGBDisplay = 0;
  int CrusadeGreateMagicPrice = 0;
  int ProfessionRecommendBattlePoint = 0;
  int PieceToSoulRate = 0;
  int RaceChallengeVoucher = 0;
  std::vector<int> PersonInspirePrice;
  std::vector<int> AllianceInspirePrice;
  TableObject<int> HeroStarLevelCost;
};

class LevelParamItem : public ValueRecord<LevelParamItemData> {
public:
  LevelParamItem() = default;
  explicit LevelParamItem(int id);
};

// A narrow view of one "level_param" row that carries only its talent energy;
// built only by the scripts, never cached.
struct TalentLevelItemData {
  int ItemID = 0;
  std::vector<int> TalentEnergy;
};

class TalentLevelItem : public ValueRecord<TalentLevelItemData> {
public:
  explicit TalentLevelItem(int id);
};

struct LevelParam2ItemData {
  int ItemID = 0;
  std::vector<float> Data;
};

class LevelParam2Item : public ValueRecord<LevelParam2ItemData> {
public:
  LevelParam2Item() = default;
  explicit LevelParam2Item(int id);
};

struct LevelParam3ItemData {
  int ItemID = 0;
  std::vector<std::vector<float>> Data;
};

class LevelParam3Item : public ValueRecord<LevelParam3ItemData> {
public:
  LevelParam3Item() = default;
  explicit LevelParam3Item(int id);
};

struct UserLevelItemData {
  int ItemID = 0;
  int Xp = 0;
  int AddEnergy = 0;
  int EnergyCap = 0;
  int HeroLevel = 0;
  std::vector<int> CrusadeBox;
};

class UserLevelItem : public ValueRecord<UserLevelItemData> {
public:
  UserLevelItem() = default;
  explicit UserLevelItem(int id);
};

// No id property: only its experience and bonus.
struct KnowledgeLevelItemData {
  int Xp = 0;
  float Bonus = 0;
};

class KnowledgeLevelItem : public ValueRecord<KnowledgeLevelItemData> {
public:
  KnowledgeLevelItem() = default;
  explicit KnowledgeLevelItem(int id);
};

struct HeroSynthetiseItemData {
  int ItemID = 0;
  std::vector<int> StarPiece;
};

class HeroSynthetiseItem : public ValueRecord<HeroSynthetiseItemData> {
public:
  HeroSynthetiseItem() = default;
  explicit HeroSynthetiseItem(int id);
};

struct HeroHandbookLevelItemData {
  int ItemID = 0;
  int Xp = 0;
  TableObject<float> Attr;
};

class HeroHandbookLevelItem : public ValueRecord<HeroHandbookLevelItemData> {
public:
  HeroHandbookLevelItem() = default;
  explicit HeroHandbookLevelItem(int id);
};

struct SoulPartItemData {
  int ItemID = 0;
  int Resolve = 0;
  TableObject<int> DressCondition;
  TableObject<int> PieceItem;
  TableObject<float> Attribute;
  float SuitAttr = 0;
  int Skill = 0;
  int Level = 0;
};

class SoulPartItem : public ValueRecord<SoulPartItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  SoulPartItem() = default;
  explicit SoulPartItem(int id);
};

struct SoulPartPieceItemData {
  int ItemID = 0;
  int SynthetiseNum = 0;
  int ResloveNum = 0;
  int SoulID = 0;
};

class SoulPartPieceItem : public ValueRecord<SoulPartPieceItemData> {
public:
  static constexpr std::string_view kScriptNamespace = "";
  SoulPartPieceItem() = default;
  explicit SoulPartPieceItem(int id);
};

}  // namespace ZarnGamePlay
