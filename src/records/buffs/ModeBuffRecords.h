#pragma once
// The bonuses that single game modes grant on top of the heroes' own
// attributes: crusade buffs ("crusade_buff"), race buffs ("race_buff"), revive
// buffs ("revive_buff"), bought training buffs ("training_buff") and the
// difficulty auras of secret areas ("difficulty_aura"). Bonus maps keep their
// keys as text; users read them as attribute numbers in decimal.
#include "config/TableObject.h"
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

struct CrusadeBuffItemData {
  int Id = 0;
  int Type = 0;
  TableObject<float> Bonus;
  std::string Icon;
  std::string Name;
  std::string Desc;
};

class CrusadeBuffItem : public ValueRecord<CrusadeBuffItemData> {
public:
  CrusadeBuffItem() = default;
  explicit CrusadeBuffItem(int id);
};

struct RaceBuffItemData {
  int ItemID = 0;
  int Type = 0;
  TableObject<float> Attr;
  std::string Icon;
  std::string Name;
  std::string Desc;
};

class RaceBuffItem : public ValueRecord<RaceBuffItemData> {
public:
  RaceBuffItem() = default;
  explicit RaceBuffItem(int id);
};

struct ReviveBuffItemData {
  int Id = 0;
  int Type = 0;
  TableObject<float> Bonus;
  std::string Icon;
  std::string Name;
  std::string Desc;  // the cell's text as stored, not localised
};

class ReviveBuffItem : public ValueRecord<ReviveBuffItemData> {
public:
  ReviveBuffItem() = default;
  explicit ReviveBuffItem(int id);
};

struct TrainingBuffItemData {
  int ItemID = 0;
  int Price = 0;
  std::string Type;
  std::string Desc;
  TableObject<float> Effect;
};

class TrainingBuffItem : public ValueRecord<TrainingBuffItemData> {
public:
  TrainingBuffItem() = default;
  explicit TrainingBuffItem(int id);
};

struct DifficultyAuraItemData {
  int Id = 0;
  int Type = 0;
  std::string Icon;
  std::string Des;
  std::string Name;
  std::vector<std::vector<float>> Effect;
  int EffectTargetType = 0;
};

class DifficultyAuraItem : public ValueRecord<DifficultyAuraItemData> {
public:
  DifficultyAuraItem() = default;
  explicit DifficultyAuraItem(int id);
};

}  // namespace ZarnGamePlay
