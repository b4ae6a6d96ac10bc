#pragma once
// The configuration of one buff (table "buff_base"): the side it works on,
// how long it lasts and how often it ticks, how many layers it stacks, when it
// is interrupted or dispelled, its trigger and effect conditions, its effect
// rows (a BuffEffectType code followed by its arguments), icons, floating
// texts, particle effects and sounds. A hero skin may replace the particle
// effects and sounds (BuffSkinItem).
#include "records/vocabulary/InterruptBuffType.h"
#include "records/vocabulary/SkillEnum.h"
#include "records/OrderedMap.h"
#include "records/buffs/BuffSkinItem.h"
#include "records/ValueRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

struct BuffItemData {
  int ItemID = 0;
  int EffectSide = 0;
  std::vector<InterruptBuffType> InterruptConditions;
  bool CanBeDispel = false;
  int Bod = 0;
  int EffectTimer = 0;
  float BuffDuration = 0;
  int EffectCount = 0;
  int MaxLayers = 0;
  TextRows ParticleURL1;  // rows of [asset URL, ...]
  TextRows ParticleURL2;
  TextRows ParticleURL3;
  int Audio1 = 0;  // audio ids; 0 for none
  int Audio2 = 0;
  int Audio3 = 0;
  int TriggerCondition = 0;
  int CanEffectiveCount = 0;
  LogicalOperators ConditionType = LogicalOperators::None;
  std::vector<int> EffectConditions;  // SkillCondition ids
  std::vector<std::vector<double>> Effects;
  std::vector<float> Chance;
  std::vector<std::string> FloatingEffect;
  std::string BuffIcon;
  std::vector<std::string> BuffIconArray;
  std::vector<int> EffectType;
  IdMap Skin;  // hero skin id -> BuffSkinItem id
};

class BuffItem : public ValueRecord<BuffItemData> {
public:
  BuffItem() = default;
  // Throws MalformedCell when row 0 of `effectConditions` is empty.
  explicit BuffItem(int id);

  // The particle lists and sounds for a hero skin: the skin record's when
  // `Skin` maps the skin id (other than 0) to one, the buff's own otherwise.
  [[nodiscard]] std::shared_ptr<const TextRows> ParticleURL1BySkin(int skinId) const;
  [[nodiscard]] std::shared_ptr<const TextRows> ParticleURL2BySkin(int skinId) const;
  [[nodiscard]] std::shared_ptr<const TextRows> ParticleURL3BySkin(int skinId) const;
  [[nodiscard]] int Audio1BySkin(int skinId) const;
  [[nodiscard]] int Audio2BySkin(int skinId) const;
  [[nodiscard]] int Audio3BySkin(int skinId) const;

private:
  // The skin record that `Skin` maps the skin id to; none for skin id 0.
  [[nodiscard]] std::optional<BuffSkinItem> SkinRecord(int skinId) const;
};

}  // namespace ZarnGamePlay
