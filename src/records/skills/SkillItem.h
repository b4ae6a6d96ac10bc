#pragma once
// The configuration of one skill (table "skill_base"): how it is released,
// its timing, cool-down and targets, the effect lists it fires, its special
// projectile and movement arguments, and the resources a battle must preload
// for it.
//
// Besides its row, a skill derives flags and values from packed cells, and
// collects per hero skin the particle URLs and audio ids of every effect and
// buff that it can fire (ResourcesURLBySkin). Skin 0 is collected when the
// record is built; another skin on its first request. The collections live in
// the maps that all copies of the record share, so each skin is collected
// once per cached record.
#include "records/vocabulary/SkillEnum.h"
#include "records/OrderedMap.h"
#include "records/TextRows.h"
#include "records/ValueRecord.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

struct SkillItemData {
  int ItemID = 0;
  std::string Name;
  std::string Description;  // the text key, looked up by its users
  SkillReleaseTypes ReleaseType = SkillReleaseTypes::None;
  std::string Icon;
  float InitTime = 0;
  float InitTimeGrowRate = 0;
  float CDTime = 0;
  float CDTimeGrowRate = 0;
  float AttackRange = 0;
  std::vector<std::string> SkillAction;
  std::vector<int> ActionList;
  LogicalOperators ConditionType = LogicalOperators::None;
  std::vector<int> Conditions;  // SkillCondition ids
  SkillTriggerCondition TriggerCondition = SkillTriggerCondition::None;
  std::vector<std::vector<int>> TargetTypes;
  int TargetCount = 0;
  int Priority = 0;
  int TargetSide = 0;
  float SingDuration = 0;
  float GuideDuration = 0;
  float ActionDuration = 0;
  float EffectInterval = 0;
  int EffectCount = 0;
  int ShowPostion = 0;
  bool CanBeInterrupt = false;
  int InterruptCount = 0;
  bool CanChooseTarget = false;
  bool CanTrigger = false;
  bool CanCancel = false;
  bool CanReleaseAll = false;
  int UnlockCon = 0;
  SkillPosType PosType = SkillPosType::JobSkill;
  TextRows DescComCalParams;
  int MaxLevel = 0;
  std::vector<float> HitPoints;
  std::vector<std::vector<int>> StartEffect;  // SkillEffectItem ids, one row per explosion index
  std::vector<std::vector<int>> CommonEffect;
  std::vector<std::vector<int>> WarheadDisEffect;
  std::vector<std::vector<int>> SpecialEffect;
  std::optional<std::vector<int>> CdRedayEffect;  // none when no special-effect row starts with 1
  bool CanMoveAttack = false;
  bool CanMoveAttackAlways = false;
  std::vector<int> Strategy;
  std::vector<int> OperationHint;
  SkillOperationHint BossSkillBarOperationHint = SkillOperationHint::None;
  std::vector<float> TriggerGuide;
  bool NeedSelfRotation = false;
  float RotateSpeed = 0;
  float RotateDuration = 0;
  RotationTypes RotateType = RotationTypes::None;
  std::vector<std::vector<float>> SpecialArgs;
  SkillSpecialArgTypes SpecialType = SkillSpecialArgTypes::None;
  bool NeedFixedBulletPos = false;
  bool NeedDependAttackerRotation = false;
  float MinBirthAngle = 0;
  float MaxBirthAngle = 0;
  float MinRadius = 0;
  float MaxRadius = 0;
  bool IsUseBirthRadius = false;  // true in every built record unless its special arguments clear it
  float MaxOffsetRadius = 0;
  float MinOffsetRadius = 0;
  float DirectMinDegree = 0;
  float DirectMaxDegree = 0;
  float NextExplosionMinDegree = 0;
  float NextExplosionMaxDegree = 0;
  float NextBulletMinDegree = 0;
  float NextBulletMaxDegree = 0;
  float NextExplosionMinRadius = 0;
  float NextExplosionMaxRadius = 0;
  float NextBulletMinRadius = 0;
  float NextBulletMaxRadius = 0;
  int BulletCount = 0;
  bool BulletNeedRotate = false;
  bool NeedDependLastBullet = false;
  bool IsBulletCountLimit = false;
  bool EffectLocatorIsAttacker = false;
  bool ReverseBulletPos = false;
  // The resource collections (see above): hero skin id -> URLs to preload,
  // summoned id -> how many summon effects name it, hero skin id -> audio ids.
  mutable std::map<int, std::vector<std::string>> ResourcesURL;
  OrderedMap<int, int> SummonInfo;
  mutable std::map<int, std::vector<int>> AudioIds;
  TextRows TargetWaringEffect;
  bool IsShuttle = false;
  float FindNextTargetRange = 0;
  float MoveToTargetDuration = 0;
  int ReleaseCount = 0;
  std::string Details;  // the text key
  std::vector<std::vector<float>> IntensiveEffect;
  std::vector<int> DescByLevel;
  bool IsCanExpedite = false;
  IdMap Skin;  // hero skin id -> SkillSkinItem id
};

class SkillItem : public ValueRecord<SkillItemData> {
public:
  SkillItem() = default;
  // Builds the record and collects the resources of skin 0. Throws the error
  // of a malformed packed cell (MalformedCell) or of an effect or buff record
  // that the effect lists name and that cannot be built.
  explicit SkillItem(int id);

  // The action templates and target-warning effects for a hero skin: the skin
  // record's when `Skin` maps the skin id (other than 0) to one, the skill's
  // own otherwise.
  [[nodiscard]] std::shared_ptr<const std::vector<std::string>> SkillActionBySkin(int skinId) const;
  [[nodiscard]] std::shared_ptr<const TextRows> TargetWaringEffectBySkin(int skinId) const;

  // The URLs to preload for a hero skin, collected on the first request for
  // the skin and the same list afterwards. A collection that fails (an effect
  // or buff that cannot be built) throws and keeps nothing for the skin, so a
  // later request collects again.
  [[nodiscard]] const std::vector<std::string>& ResourcesURLBySkin(int skinId) const;
  // The audio ids collected for a hero skin; nullptr when none were (a skin
  // not yet collected, or whose buffs name no sound).
  [[nodiscard]] const std::vector<int>* AudioIdsBySkin(int skinId) const;
};

}  // namespace ZarnGamePlay
