#pragma once
// Equipment and suits: a hero's six pieces with their quality and star grades, exclusive equipment,
// suits and the level, over-limit, star and piece data of suit parts.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

// EquipmentItem.Type: the hero's equipment slot.
enum class HeroEquipType : int { Head = 1, Chest = 2, Leg = 3, Shoes = 4, Weapon = 5, Jewelry = 6 };

// table "equip_base". The table has no columns for Icon, QualityList and
// StarList, which stay empty.
struct EquipmentItemData {
  int ItemID = 0;
  int Type = 0;
  std::string Name;
  std::string Icon;
  std::string Desc;
  std::vector<int> QualityList;
  std::vector<int> StarList;
};
class EquipmentItem : public ValueRecord<EquipmentItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  EquipmentItem() = default;
  explicit EquipmentItem(int id);

  // The id of the quality record of a piece of this quality (entry quality - 1
  // of QualityList) and of the star record of its star (entry star of
  // StarList); none, and a log line, when the list has no such entry.
  [[nodiscard]] std::optional<int> QualityRecordId(int quality) const;
  [[nodiscard]] std::optional<int> StarRecordId(int star) const;

protected:
  // A record of the given properties rather than of a row: for a piece whose
  // quality and star lists come from somewhere other than its table.
  explicit EquipmentItem(EquipmentItemData data) : ValueRecord(std::make_shared<const EquipmentItemData>(std::move(data))) {}
};

// table "equip_quality"
struct EquipmentQualityItemData {
  int ItemID = 0;
  int Quality = 0;
  std::string ExtName;
  int UnlockLevel = 0;
  int CostCoin = 0;
  float CriticalChance = 0;
  TableObject<int> Materials;
  TableObject<float> AttrBonus;
  TableObject<float> CriticalAttr;
};
class EquipmentQualityItem : public ValueRecord<EquipmentQualityItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  EquipmentQualityItem() = default;
  explicit EquipmentQualityItem(int id);
};

// table "equip_star"
struct EquipmentStarItemData {
  int ItemID = 0;
  int StarLevel = 0;
  int UnlockLevel = 0;
  int CostCoin = 0;
  TableObject<float> GrowAttribute;
  TableObject<int> Materials;
  std::vector<std::vector<int>> ExtraAttribute;
};
class EquipmentStarItem : public ValueRecord<EquipmentStarItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  EquipmentStarItem() = default;
  explicit EquipmentStarItem(int id);
};

// table "exclusive_equipment"
struct ExclusiveEquipmentItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> SkillContent;
};
class ExclusiveEquipmentItem : public ValueRecord<ExclusiveEquipmentItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ExclusiveEquipmentItem() = default;
  explicit ExclusiveEquipmentItem(int id);
};

// table "suit_base"
struct SuitItemData {
  int ItemID = 0;
  std::string Name;
  std::vector<int> SuitBase;
  std::vector<std::vector<float>> TwoPieceAttr;
  std::vector<std::vector<float>> FourPieceAttr;
  std::vector<std::vector<float>> SixPieceAttr;
  TableObject<float> AttrForAll;
  std::vector<std::string> Desc;
  int Type = 0;
  int HeroID = 0;
  int Quality = 0;
  int SortID = 0;
  std::vector<int> BattlePoint;
};
class SuitItem : public ValueRecord<SuitItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitItem() = default;
  explicit SuitItem(int id);
};

// table "suit_part"
struct SuitPartItemData {
  int ItemID = 0;
  int Type = 0;
  std::vector<std::vector<float>> Attribute;
  std::vector<int> Level;
  int DressLevel = 0;
  std::vector<int> Crit;
  TableObject<float> NormalAttribute;
  TableObject<float> GoodAttribute;
  TableObject<float> GreatAttribute;
  TableObject<float> PerfectAttribute;
  TableObject<int> PieceItem;
  TableObject<int> ResolveItem;
  int SuitId = 0;
};
class SuitPartItem : public ValueRecord<SuitPartItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitPartItem() = default;
  explicit SuitPartItem(int id);
};

// table "suit_over_limit"
struct SuitOverLimitItemData {
  int ItemID = 0;
  int LevelNeed = 0;
  int LevelTopLimit = 0;
  TableObject<int> Pos1UseItem;
  TableObject<int> Pos2UseItem;
  TableObject<int> Pos3UseItem;
  TableObject<int> Pos4UseItem;
  TableObject<int> Pos5UseItem;
  TableObject<int> Pos6UseItem;
  int PlayerLevelNeed = 0;
  int ItemLevelNeed = 0;
  int ItemQualityNeed = 0;
};
class SuitOverLimitItem : public ValueRecord<SuitOverLimitItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitOverLimitItem() = default;
  explicit SuitOverLimitItem(int id);
};

// table "suit_level"
struct SuitLevelItemData {
  int ItemID = 0;
  TableObject<int> Pos1UseItem;
  TableObject<int> Pos2UseItem;
  TableObject<int> Pos3UseItem;
  TableObject<int> Pos4UseItem;
  TableObject<int> Pos5UseItem;
  TableObject<int> Pos6UseItem;
};
class SuitLevelItem : public ValueRecord<SuitLevelItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitLevelItem() = default;
  explicit SuitLevelItem(int id);
};

// table "suit_star"
struct SuitStarItemData {
  int ItemID = 0;
  float AttrPercent = 0;
  std::vector<float> SuccessChance;
  TableObject<int> UseItem;
  TableObject<float> AttrValue;
};
class SuitStarItem : public ValueRecord<SuitStarItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitStarItem() = default;
  explicit SuitStarItem(int id);
};

// table "suit_part_piece"
struct SuitPartPieceItemData {
  int ItemID = 0;
  TableObject<int> ResolveItem;
  int SuitID = 0;
};
class SuitPartPieceItem : public ValueRecord<SuitPartPieceItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  SuitPartPieceItem() = default;
  explicit SuitPartPieceItem(int id);
};

}  // namespace ZarnGamePlay
