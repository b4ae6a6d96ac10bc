#pragma once
// One skill of one hero: a copy of the skill's configuration record, its level,
// the working values that strengthening may change for a battle, the cool-down
// clock with its charges, and the interrupt counter.
//
// During a battle the clock advances once per frame through the per-frame hook
// (SceneBehaviourSimulator), which the skill joins only while a charge cools
// and leaves once all its charges are back. What it tells the rest of the
// client goes out as named events: SKILL_IS_CD, SKILL_IS_READY and
// SKILL_ADD_INTERRUPT_COUNT. Made through InstanceDataObject::Create<Skill>(id).
// Main thread only.
#include "battle/skills/BuffGivingSkill.h"
#include "net/data/InstanceDataObject.h"
#include "records/skills/SkillItem.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Hero;
class SkillBattleServices;
class SkillOwner;
class SkillCaster;

class Skill : public InstanceDataObject, public std::enable_shared_from_this<Skill> {
public:
  enum class UnlockTypes : int { None = 0, HeroStarLevel = 1, ExclusiveEquipment = 2 };
  using EffectLists = std::vector<std::vector<int>>;

  explicit Skill(int id);
  ~Skill() override;
  Skill(const Skill&) = delete;
  Skill& operator=(const Skill&) = delete;

  // The battle side of every skill; null restores the no-battle default.
  static void SetBattleServices(std::shared_ptr<SkillBattleServices> services);
  [[nodiscard]] static SkillBattleServices& BattleServices();

  // --- configuration
  // Copies the record of the skill id and resets the working values.
  void SetItem(int id);
  void InitSkillInfo();
  void SetSkillMod(int heroQuality);
  [[nodiscard]] int Level() const noexcept { return _level; }
  // Stores the level and recomputes the level-scaled cool-downs.
  void SetLevel(int level);
  // The hero that owns the skill; null for a skill without one.
  [[nodiscard]] std::shared_ptr<Hero> Owner() const;
  [[nodiscard]] const std::shared_ptr<SkillOwner>& OwnerView() const noexcept { return _owner; }
  // The skill as the buff engine reads it; part of the skill, so it lives exactly as long.
  [[nodiscard]] BuffGivingSkill& BuffView() noexcept { return _buffView; }
  // Stores the owner and takes the skill slot's battle points at its quality.
  void SetOwner(std::shared_ptr<SkillOwner> owner);
  void RefreshSkillCD();

  // --- battle use
  void InitSkillData(int actorId);
  void SetToCDState(bool isInitCD);
  void SetSkillToReady();
  void SetReleaseCount(int value);
  void ResetCDTimer() noexcept { _cdTimer = 0; }
  void DisableSkillTimer();
  // valueType 1: value seconds; 2: value x CurrentCD seconds; other: 0.
  void ChangeSkillLeftCD(int valueType, float value);
  // Positive advances the clock, negative sets it back.
  void ChangeSkillLeftCD(float changeCDTime);
  // A server-driven reconnect: the cool-down left in milliseconds.
  void SetServerBattleCDTimer(float leftTime);
  void AddInterruptCount(int count);
  void ResetInterruptCount();
  [[nodiscard]] bool CanbeInterruptByInterruptCount() const noexcept { return InterruptCount < 1; }
  void SendStartSkillEffect(const std::vector<std::shared_ptr<SkillCaster>>& targets);
  void RefreshLeftCD();
  [[nodiscard]] float GetCurrentLeftCD() const;
  // The time after the owner's cool-down reduction.
  [[nodiscard]] float GetCurrentCD(float time) const;
  void CalculateSingTime() { SingDuration = Item->SingDuration; }
  void CalculateGuideTime() { GuideDuration = Item->GuideDuration; }
  void CalculateActionDuartion() { ActionDuration = Item->ActionDuration; }

  // --- queries
  [[nodiscard]] bool IsUnlock() const;
  [[nodiscard]] bool IsUnlockByNextStarLeve() const;
  [[nodiscard]] float BattlePoint() const;
  [[nodiscard]] float BattleFuturePoint() const;
  // The record's charge count, never below 1.
  [[nodiscard]] int MaxReleaseCount() const noexcept { return Item->ReleaseCount < 1 ? 1 : Item->ReleaseCount; }
  [[nodiscard]] bool IsOnFrameHook() const noexcept { return _isAddUpdate; }
  [[nodiscard]] bool IsPreparedForBattle() const noexcept { return _isInCheckPointBattle; }
  [[nodiscard]] float CDTimer() const noexcept { return _cdTimer; }
  [[nodiscard]] const std::shared_ptr<SkillCaster>& Caster() const noexcept { return _actor; }

  SkillItem Item;
  float CurrentCD = 0;
  float LeftCD = 0;
  float SingDuration = 0;
  float GuideDuration = 0;
  float ActionDuration = 0;
  int OriginationBulletKey = 0;
  float ExpediteSpeed = 0;
  bool IsReady = false;
  int ActorId = 0;
  std::string ItemIDToString;
  int UnlockStarLevel = 0;
  int MaxLevel = 1;
  UnlockTypes UnlockType = UnlockTypes::None;
  std::map<int, int> LevelByStar;  // skill level -> the hero star level that grants it
  int InterruptCount = 0;
  int ReleaseCount = 0;
  std::optional<std::vector<float>> SkillMod;
  int CastCount = 1;
  EffectLists StartEffect;
  EffectLists CommonEffect;
  EffectLists WarheadDisEffect;
  std::optional<std::vector<int>> CdReadyEffect;
  float SkillCD = 0;
  float SkillInitCD = 0;
  int EffectCount = 0;
  float EffectInterval = 0;
  int TargetCount = 0;

protected:
  void LoadData() override;

private:
  void ConfigCDTime(bool isInitCD);
  // The crusade's stored cool-down left (hundredths of a second), if any.
  [[nodiscard]] std::optional<float> StoredCrusadeCD() const;
  void OnFrame();
  void JoinFrameHook();
  void LeaveFrameHook();
  void OnBattleModeQuit(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void PostCDEvent(bool isInitCD);
  void PostSkillEvent(std::string_view name);
  [[nodiscard]] int OwnerStarLevel() const;

  int _level = 1;
  std::shared_ptr<SkillOwner> _owner;
  std::shared_ptr<SkillCaster> _actor;
  BuffGivingSkill _buffView{*this};
  float _cdTimer = 0;
  bool _isAddUpdate = false;
  bool _isInCheckPointBattle = false;
  bool _isReconnectServerBattle = false;
  bool _isSubscribed = false;
};

}  // namespace ZarnGamePlay
