#pragma once
// Artifacts with their star grades and unlock conditions, and holy stones: groups, single stones,
// extra attributes and the experience per level.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "artifact_item"
struct ArtifactItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string Icon;
  std::string RoundIcon;
  std::string Texture;
  std::string EvolutionIcon;
  std::string EvolutionAvatar;
  int Quality = 0;
  int LevelLimit = 0;
  std::vector<int> UnlockCondition;
  std::vector<std::vector<float>> Consume;
  std::vector<int> Star;
  std::vector<int> Skill;
  TableObject<int> Evolution;
  std::string SkillDisplay1;
  std::string SkillDisplay2;
  TableObject<float> Attribute1;
  std::vector<std::vector<float>> PosParam;
};
class ArtifactItem : public ValueRecord<ArtifactItemData> {
public:
  ArtifactItem() = default;
  explicit ArtifactItem(int id);
};

// table "artifact_star"
struct ArtifactStarItemData {
  int ItemID = 0;
  TableObject<float> StrengthOne;
  TableObject<float> StrengthTwo;
  TableObject<float> StrengthThree;
  TableObject<float> StrengthFour;
  TableObject<float> Consume;
  TableObject<float> Attribute;
};
class ArtifactStarItem : public ValueRecord<ArtifactStarItemData> {
public:
  ArtifactStarItem() = default;
  explicit ArtifactStarItem(int id);
};

// table "artifact_condition"
struct ArtifactConditionItemData {
  int ItemID = 0;
  std::string Desc;
  int Type = 0;
  std::vector<int> Condition;
};
class ArtifactConditionItem : public ValueRecord<ArtifactConditionItemData> {
public:
  ArtifactConditionItem() = default;
  explicit ArtifactConditionItem(int id);
};

// table "stone_group"; EffectList holds Effect1 to Effect4, in this order
struct HolyStoneGroupItemData {
  int ItemID = 0;
  std::string Name;
  std::string Icon;
  int Type = 0;
  std::vector<std::vector<float>> Effect1;
  std::vector<std::vector<float>> Effect2;
  std::vector<std::vector<float>> Effect3;
  std::vector<std::vector<float>> Effect4;
  std::vector<int> DisplayAttribute;
  std::vector<std::string> Desc;
  std::vector<std::vector<std::vector<float>>> EffectList;
};
class HolyStoneGroupItem : public ValueRecord<HolyStoneGroupItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  HolyStoneGroupItem() = default;
  explicit HolyStoneGroupItem(int id);
};

// table "stone_unit"; StoneGroupItem is the cached group of GroupID, so
// building a stone also builds its group
struct HolyStoneUnitItemData {
  int ItemID = 0;
  int GroupID = 0;
  int Quality = 0;
  int Resolve = 0;
  float CoinRate = 0;
  std::vector<std::vector<float>> BaseAttribute;
  HolyStoneGroupItem StoneGroupItem;
};
class HolyStoneUnitItem : public ValueRecord<HolyStoneUnitItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  HolyStoneUnitItem() = default;
  explicit HolyStoneUnitItem(int id);
};

// table "stone_attr"
struct HolyStoneExtraAttributeItemData {
  int ItemID = 0;
  int AttributeID = 0;
  float Value = 0;
  int MaxLevel = 0;
};
class HolyStoneExtraAttributeItem : public ValueRecord<HolyStoneExtraAttributeItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  HolyStoneExtraAttributeItem() = default;
  explicit HolyStoneExtraAttributeItem(int id);
};

// table "stone_upgrade"
struct HolyStoneUpgradeItemData {
  int ItemID = 0;
  std::vector<int> UpgradeEXP;
  std::vector<int> MaterialEXP;
};
class HolyStoneUpgradeItem : public ValueRecord<HolyStoneUpgradeItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  HolyStoneUpgradeItem() = default;
  explicit HolyStoneUpgradeItem(int id);
};

}  // namespace ZarnGamePlay
