#pragma once
// One hero attribute (table "hero_attribute", one row per attribute index):
// its names, display format code and order on the hero panels.
#include "records/ValueRecord.h"

#include <string>

namespace ZarnGamePlay {

struct HeroAttributeItemData {
  int ItemId = 0;
  int Order = 0;
  int Column = 0;
  int Format = 0;
  int HolyStoneClearScore = 0;
  std::string FullName;
  std::string ShortName;
  std::string Desc;
};

class HeroAttributeItem : public ValueRecord<HeroAttributeItemData> {
public:
  HeroAttributeItem() = default;
  explicit HeroAttributeItem(int id);
};

}  // namespace ZarnGamePlay
