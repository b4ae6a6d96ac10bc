#pragma once
// One effect that a skill fires (table "skill_effect"): where and on whom it
// lands, how long it lasts and how often it ticks, the buffs it applies at its
// start, on each tick and at its end, its particle effect, and the special
// behaviours packed into its `specialArgs` cell.
#include "records/OrderedMap.h"
#include "records/ValueRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

struct SkillEffectItemData {
  int ItemID = 0;
  std::string Desc;  // always empty
  int SkillEffectType = 0;
  int TargetSide = 0;
  std::vector<std::vector<int>> TargetType;
  int TargetCount = 0;
  int RangeType = 0;
  int RangePoint = 0;
  std::vector<float> RangeValue;
  int EffectTimer = 0;
  float EffectDuration = 0;
  int EffectCount = 0;
  std::vector<int> StartBuffs;  // buff ids
  std::vector<int> EffectBuffs;
  std::vector<int> EndBuffs;
  std::string ParticleURL;
  // Special arguments: cleared, then set by the rows of `specialArgs`.
  int CanEffectTimes = 0;
  float DelayTime = 0;
  bool CanChangeRangeValue = false;
  std::optional<std::vector<float>> ChangeRangeValueParams;  // none unless a kind-3 row sets it
  int StopChangeRangeType = 0;
  bool IsProgressEffectType = false;
  float ProgressForwardTime = 0;
  float ProgressReverseTime = 0;
  bool NeedDispappearedEffect = false;
  int ProgressMode = 0;
  float ProgressForwardTimeInversion = 0;
  float ProgressReverseTimeInversion = 0;
  int LowerLimitCount = 0;
  bool IsCheckEffectByActorMove = false;
  IdMap Skin;  // hero skin id -> SkillEffectSkinItem id
};

class SkillEffectItem : public ValueRecord<SkillEffectItemData> {
public:
  SkillEffectItem() = default;
  // Throws MalformedCell when a special-argument row lacks a value its kind reads.
  explicit SkillEffectItem(int id);

  // The particle URL for a hero skin: the skin record's when `Skin` maps the
  // skin id (other than 0) to one, the effect's own otherwise.
  [[nodiscard]] std::string ParticleURLBySkin(int skinId) const;
};

}  // namespace ZarnGamePlay
