#pragma once
// The buffs of one battle actor. HandleBuffEffect is the single entry through
// which a buff reaches the actor: it decides in eight steps whether the buff
// takes hold, and either restacks the running instance of the same (attacker,
// buff) pair or starts a pooled SingleBuff. While buffs run, their handlers
// raise and lower the state counters here and the battle asks the yes/no
// queries. The manager posts the trigger and interruption events of its actor
// and ends buffs on dispel, debuff clearing, death and the end of a battle
// mode. Main thread only; every walk over the live buffs works on its own
// snapshot of the keys, because ending a buff posts events that re-enter.
#include "battle/heroes/buffs/BuffKey.h"
#include "battle/heroes/buffs/BuffTypeDic.h"
#include "platform/engine/OrderedDictionary.h"
#include "platform/engine/Vector3.h"
#include "records/vocabulary/BuffEnum.h"
#include "records/vocabulary/InterruptBuffType.h"
#include "records/vocabulary/SkillEnum.h"
#include "shell/EventHandler.h"

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class BuffItem;
class BuffBattleServices;
class BuffCarrier;
class BuffSkill;
class SingleBuff;

class BuffManager : public std::enable_shared_from_this<BuffManager> {
public:
  struct ExtraSkillEffectParam {
    int SkillEffectId = 0;
    int EffectCount = 0;
    double EffectDuration = 0;
  };

  explicit BuffManager(BuffCarrier* actor);
  virtual ~BuffManager();
  BuffManager(const BuffManager&) = delete;
  BuffManager& operator=(const BuffManager&) = delete;

  // The battle side of every manager and buff; null restores the default.
  static void SetBattleServices(std::shared_ptr<BuffBattleServices> services);
  [[nodiscard]] static BuffBattleServices& BattleServices();

  // While active the manager listens to ACTOR_IS_DEAD, ACTOR_IS_BIRTH and
  // CLEAR_ACTOR_DEBUFF; the actor calls these with its own hooks.
  void OnActivated();
  void OnDeactivated();

  // --- admission
  void HandleBuffEffect(SkillEffectTypes skillEffectType, const BuffItem& buffItem, BuffCarrier* attacker,
                        std::shared_ptr<BuffSkill> currentSkill, int targetsCount, zarn::engine::Vector3 warHeadPos,
                        int attackCount);
  [[nodiscard]] static int GenerateBuffKey(int actorId, int buffId);
  [[nodiscard]] bool IsInvincibleEffective(int bod);
  [[nodiscard]] bool IsBuffActiveByChance(const BuffItem& buffItem, int level, BuffCarrier* attacker);
  [[nodiscard]] bool IsBuffImmuned(const BuffItem& buffItem);
  [[nodiscard]] bool IsBuffImmunedById(const BuffItem& buffItem);
  [[nodiscard]] bool IsBuffImmunedBySkill(const BuffSkill& skill);
  [[nodiscard]] bool IsBuffActiveByLayer(const BuffKeyPair& key, const BuffItem& buffItem) const;
  [[nodiscard]] bool IsSkillEffectImmuned(SkillEffectTypes skillEffectType) const;

  // --- live buffs
  [[nodiscard]] SingleBuff* FindBuff(const BuffKeyPair& key) const;
  // The first live buff whose int key is this one; null when none.
  [[nodiscard]] SingleBuff* FindBuffByKey(int buffKey) const;
  [[nodiscard]] std::size_t BuffCount() const noexcept { return AllBuffs.size(); }
  // The live buffs now, in the order they started.
  [[nodiscard]] std::vector<std::shared_ptr<SingleBuff>> LiveBuffs() const;
  // Some live buff's record lists the tag among its EffectType tags.
  [[nodiscard]] bool CheckHaveBuffType(int buffType) const;
  // Called by the instance when it stops.
  void RemoveBuff(const BuffKeyPair& key);

  // --- state queries: true while the counter is above 0
  [[nodiscard]] bool CanNotAttack() const noexcept { return CanNotAttack_Counter > 0; }
  [[nodiscard]] bool CanNotMove() const noexcept { return CanNotMove_Counter > 0; }
  [[nodiscard]] bool CanNotCast() const noexcept { return CanNotCast_Counter > 0; }
  [[nodiscard]] bool IsCharmed() const noexcept { return BeCharmed_Counter > 0; }
  [[nodiscard]] bool IsFreeze() const noexcept { return Freeze_Counter > 0; }
  [[nodiscard]] bool NotDie() const noexcept { return NotDie_Counter > 0; }
  [[nodiscard]] bool IsInvincible() const noexcept { return Invincible_Counter > 0; }
  [[nodiscard]] bool ImmuneSpellSkill() const noexcept { return ImmuneSpell_Counter > 0; }
  [[nodiscard]] bool ImmunePhysicalSkill() const noexcept { return ImmunePhysical_Counter > 0; }
  [[nodiscard]] bool ImmuneAllEffect() const noexcept { return Immune_All_Effect_Counter > 0; }
  [[nodiscard]] bool IsMovingToTarget() const noexcept { return Moving_To_Target_Pos_Counter > 0; }
  [[nodiscard]] bool IsMovingAroundTarget() const noexcept { return Moving_Around_Target_Counter > 0; }
  [[nodiscard]] bool IsCanNotBeSelected() const noexcept { return CanNot_BeSelected_Counter > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByEnemy() const noexcept { return CanNot_BeSelected_By_Enemy_Counter > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByAllies() const noexcept { return CanNot_BeSelected_By_Allies_Counter > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedExceptSelf() const noexcept { return CanNot_BeSelected_Except_Self_Counter > 0; }
  [[nodiscard]] bool IsCanNotSelectedByAutoRelease() const noexcept { return CanNot_Selected_By_Auto_Release > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByRandomSelection() const noexcept {
    return CanNot_BeSelected_By_Random_Counter > 0;
  }

  // --- events and triggers
  void CheckBuffByTriggerCondition(SkillTriggerCondition con) { CheckBuffByTriggerCondition(static_cast<int>(con)); }
  void CheckBuffByTriggerCondition(int con);
  void InterruptBuffsByType(InterruptBuffType type, const EffectRows* effects, int casterId, int buffKey);
  void ChangeHeroCKL(float value);
  void SetBattleAttributes(int index, float attrValue);
  void AttributeChangeByHeroDieOrBirth(BuffCarrier* actor, bool isDie);
  void CheckAttributeChangeByHeroDieOrBirth();
  void StartCheckPointBattle();

  // --- damage links and reactive buffs: the handlers of the running buffs
  // register them here under their own keys, and a buff's damage application
  // calls the hooks below at fixed points.
  void SetAverageDamageLinkBuffKey(int buffKey) noexcept { _averageLinkBuffKey = buffKey; }
  void RemoveAverageDamageLinkBuffKey() noexcept { _averageLinkBuffKey = -1; }
  [[nodiscard]] int AverageDamageLinkBuffKey() const noexcept { return _averageLinkBuffKey; }
  // One row per key; a second registration replaces the row.
  void AddImplicationDamageLinkBuffData(int key, const EffectRow& effects);
  void RemoveImplicationDamageLinkBuffData(int key) { ImplicationLinkBuffsDic.Remove(key); }
  void AddReboundBuffKey(int key);
  void RemoveReboundBuffKey(int key);
  void AddAttackBuffKey(int key);
  void RemoveAttackBuffKey(int key);
  // One stored row of code 124 per (buff key, row index): a buff applied
  // again replaces its row instead of adding one more.
  void AddChangeAllDamageAttrEffectCount(int buffKey, int rowIndex, const EffectRow& effects);
  void RemoveChangeAllDamageAttrEffectCount(int buffKey, int rowIndex);
  void AddChangeFormulaAttrByBuffType(int key, const EffectRow& effect) { ChangeFormulaAttrByBuffType[key].push_back(effect); }
  void RemoveChangeFormulaAttrByBuffType(int key) { ChangeFormulaAttrByBuffType.Remove(key); }
  // Damage shares (code 515) by the key of the buff that gave each: the
  // giver of that buff takes the share. Several may be in force; the end of
  // one leaves the others.
  void AddDamageShare(int buffKey, float percent);
  void RemoveDamageShare(int buffKey);
  struct DamageShareInForce {
    float percent = 0;
    BuffCarrier* protector = nullptr;
  };
  // The share added last whose protector lives; none without one.
  [[nodiscard]] std::optional<DamageShareInForce> CurrentDamageShare() const;
  [[nodiscard]] const std::vector<int>& ReboundBuffKeys() const noexcept { return _reboundBuffKeys; }
  [[nodiscard]] const std::vector<int>& ExtraAttackBuffKeys() const noexcept { return _extraAttackBuffKeys; }

  // On the attacker's manager, before the damage is computed: the stored
  // rows of code 124 raise the damaging buff's formula terms once for every
  // listed condition that holds against the target.
  void TargetGetDamageToChangeAttr(BuffCarrier* targetActor, SingleBuff& singleBuff);
  // On the carrier's manager, for one EffectType tag of the damaging buff.
  void CheckChangeFormulaAttr(int buffType, SingleBuff& singleBuff);
  // On the manager of the actor hit: its rebound buffs' listed buffs are offered to the attacker.
  void GetDamageReboundBuffToAttacker(BuffCarrier* attacker);
  // On the attacker's manager: its extra-attack buffs' listed buffs are offered to the target.
  void SendExtraAttackBuffToTarget(BuffCarrier* target);
  // The carrier takes only its share of the hit; the share is posted to the linked actors.
  void NotifyAverageDamageLinkedActorsGetDamage(float& damage);
  // Each implication link passes its share of the amount on; the amount stays.
  void NotifyImplicationLinkedActorsGetDamage(float damage);
  // A healing (negative) hurts, a hit (positive) heals one enemy carrying the tagged buff.
  void AttackEnemyAtBeCured(float damage);
  void CureEnemyAtBeAttacked(float damage);

  // --- ending buffs
  void DispelBuff(BodTypes disPelType, int count);
  void DispelSomeBuffs(const EffectRow& effects);
  void OnClearActorDebuff(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  virtual void ClearAllBuffs();
  virtual void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsBirth(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleModeQuit();
  void ResetData();

  [[nodiscard]] BuffCarrier* Actor() const noexcept { return _actor; }

  // Abnormal and gain codes in force -> number of buff instances holding each.
  zarn::engine::OrderedDictionary<BuffEffectType, int> AbnormalBuffs;
  zarn::engine::OrderedDictionary<int, int> CanImmuneBuffs;    // effect code -> grants in force
  zarn::engine::OrderedDictionary<int, int> CanImmuneBuffIds;  // buff id -> grants in force
  int CanNotAttack_Counter = 0;
  int CanNotMove_Counter = 0;
  int CanNotCast_Counter = 0;
  int Freeze_Counter = 0;
  int Invincible_Counter = 0;
  int ImmunePhysical_Counter = 0;
  int Immune_All_Effect_Counter = 0;
  int Immune_All_Buff_Counter = 0;
  int ImmuneSpell_Counter = 0;
  int NotDie_Counter = 0;
  int RebounceDamage_Counter = 0;
  int BeCharmed_Counter = 0;
  int Filter_Passivity_Skill_Counter = 0;
  int Filter_Initiative_Skill_Counter = 0;
  int Moving_To_Target_Pos_Counter = 0;
  int Moving_Around_Target_Counter = 0;
  int CanNot_BeSelected_Counter = 0;
  int CanNot_BeSelected_By_Enemy_Counter = 0;
  int CanNot_BeSelected_By_Allies_Counter = 0;
  int CanNot_BeSelected_Except_Self_Counter = 0;
  int CanNot_Selected_By_Auto_Release = 0;
  int CanNot_BeSelected_By_Random_Counter = 0;
  float BulletRotationSpeed = 0;
  // Key of the buff whose application runs at the outermost level; 0 for none.
  int IsPlaceholderBuffKey = 0;
  zarn::engine::OrderedDictionary<int, ExtraSkillEffectParam> ExtraSkillEffectParamDic;
  // Buff key -> the effect row of a running implication-link buff.
  zarn::engine::OrderedDictionary<int, EffectRow> ImplicationLinkBuffsDic;
  struct StoredRowKey {
    int buffKey = 0;
    int rowIndex = 0;
    friend bool operator==(const StoredRowKey&, const StoredRowKey&) = default;
  };
  // Rows of code 124 with the giving skill's level appended, by (buff key, row index).
  zarn::engine::OrderedDictionary<StoredRowKey, EffectRow> ChangeAllDamageAttrEffects;
  // Buff key -> rows of code 544 with the skill level and the layer count appended.
  zarn::engine::OrderedDictionary<int, std::vector<EffectRow>> ChangeFormulaAttrByBuffType;
  std::optional<EffectRow> AttackEnemyBeCured;
  std::optional<EffectRow> CureEnemyBeAttacked;

private:
  static constexpr std::size_t kBuffRoom = 16;

  // Offers the buffs listed in `code` rows of each live buff under `keys` to `receiver`.
  void OfferListedBuffs(const std::vector<int>& keys, int code, BuffCarrier* receiver);
  void StrikeTaggedEnemy(const std::optional<EffectRow>& row, float damage);
  void PostLinkEffect(int buffKey, float damage);
  // Copies the share in force to the hero's DamageShare.
  void MirrorDamageShare() const;

  // Ends every live buff that `ends` picks, walking a snapshot of the keys.
  template <class Pick> void StopBuffs(Pick&& ends, int count);

  BuffCarrier* _actor;
  zarn::engine::OrderedDictionary<BuffKeyPair, std::shared_ptr<SingleBuff>> AllBuffs;
  std::vector<BuffKeyPair> _keySnapshot;  // StopBuffs' walk, kept for reuse
  int _averageLinkBuffKey = -1;
  std::vector<int> _reboundBuffKeys;
  std::vector<int> _extraAttackBuffKeys;
  std::vector<std::pair<int, float>> _damageShares;  // buff key and share, oldest first
  bool _isNeedCheckBuffTriggerByHeroNum = false;
  bool _listening = false;
  std::array<ZarnNotification::EventHandler, 3> _handlers;  // death, birth, debuff clearing
};

}  // namespace ZarnGamePlay
