#pragma once
// The particle effects and sounds of a buff for one hero skin (table
// "buff_base_skin").
#include "records/TextRows.h"
#include "records/ValueRecord.h"

namespace ZarnGamePlay {

struct BuffSkinItemData {
  int ItemID = 0;
  TextRows ParticleURL1;
  TextRows ParticleURL2;
  TextRows ParticleURL3;
  int Audio1 = 0;
  int Audio2 = 0;
  int Audio3 = 0;
};

class BuffSkinItem : public ValueRecord<BuffSkinItemData> {
public:
  BuffSkinItem() = default;
  explicit BuffSkinItem(int id);
};

}  // namespace ZarnGamePlay
