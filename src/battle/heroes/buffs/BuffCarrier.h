#pragma once
// What the buff engine needs of a battle actor: the carrier of a buff manager,
// the giver of a buff, and the actors a death or a damage statistic names.
// Actors stand above the hero core, so the actors module implements this view
// and hands it to its BuffManager.
//
// The operations under "actions of the buff rows" are what the rows of the
// skill, movement, look and HUD codes ask of the actor. Each default does
// nothing (or answers "none") and logs once, at its first use, that the actor
// side does not serve it.
#include "platform/engine/Vector3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Transform;
}

namespace ZarnGamePlay {

class BuffManager;
class BuffSkill;
class Hero;

class BuffCarrier {
public:
  BuffCarrier() = default;
  // A copy is another carrier with a life of its own.
  BuffCarrier(const BuffCarrier&) : BuffCarrier() {}
  BuffCarrier& operator=(const BuffCarrier&) noexcept { return *this; }
  virtual ~BuffCarrier() = default;
  // Expires when this carrier is destroyed: a callback that arrives later
  // (a pooled effect, a loaded asset) checks it before it touches the carrier.
  [[nodiscard]] std::weak_ptr<const void> LifeToken() const noexcept { return _life; }
  [[nodiscard]] virtual int ActorId() const = 0;
  [[nodiscard]] virtual std::shared_ptr<Hero> GetHero() const = 0;
  [[nodiscard]] virtual BuffManager* GetBuffManager() = 0;
  // The actor's scene object is active (an inactive one is being retired).
  [[nodiscard]] virtual bool IsActive() const = 0;
  [[nodiscard]] virtual bool IsDead() const = 0;
  // The life state is InCheckPointBattle.
  [[nodiscard]] virtual bool IsInCheckPointBattle() const = 0;
  // The scene tag ("Player", "Enemy", "Boss", "Npc", "Hostage", ...).
  [[nodiscard]] virtual bool CompareTag(std::string_view tag) const = 0;
  // The actor's kind code (2 summon, 3 trap).
  [[nodiscard]] virtual int ActorTypeCode() const = 0;
  // The owner of a summon or a trap; 0 for none.
  [[nodiscard]] virtual int OwnerActorId() const { return 0; }
  // Both actors are on one side.
  [[nodiscard]] virtual bool IsSameSide(const BuffCarrier& other) const = 0;
  [[nodiscard]] virtual zarn::engine::Vector3 Position() const { return {}; }
  // The immunity hint over the actor; -1 for the generic one.
  virtual void ShowImmuneBuffFloating(int effectCode) = 0;
  virtual void ShowBuffEffectFloating(const std::string& text) = 0;

  // The body-part node of a locator index; null when the avatar has none.
  [[nodiscard]] virtual zarn::engine::Transform* GetActorPartByIndex(int index) const { return nullptr; }
  [[nodiscard]] virtual float ActorRadius() const { return 0; }
  // The actor is shown (effects made for it are visible).
  [[nodiscard]] virtual bool CanBeRenderer() const { return true; }
  // The actor takes `damage` (positive hurts, negative heals) from `attacker`
  // with a DamageResultTypes value and an effect code; the intake may change
  // the amount (shields).
  virtual void GetDamage(float& damage, BuffCarrier* attacker, int resultType, int effectCode) {}
  // The number of a blocked part of a hit over the actor.
  virtual void ShowBlockDamageFloatingNumber(float damage) {}
  // The living enemies as the actor's target search sees them (a charmed
  // actor sees the sides swapped), without range limit and without traps.
  [[nodiscard]] virtual std::vector<BuffCarrier*> LivingEnemies() { return {}; }

  // --- actions of the buff rows: skills
  enum class SkillList {
    HeroSkills,       // the hero's own battle skills
    HeroExtraSkills,  // the hero's extra skills
    SkillTable,       // every skill of the actor's skill manager
  };
  [[nodiscard]] virtual std::vector<std::shared_ptr<BuffSkill>> SkillsOf(SkillList list);
  // The skill manager swaps skill `oldId` for `newId` (keeping the cool-down
  // when asked; level -1: the new skill's own level); `isBack` undoes a swap.
  virtual void ChangeActorSkill(int oldId, int newId, bool keepCd, int level, bool isBack);
  // The hero adds (or removes) an intensive row `layers` times.
  virtual void IntensiveSkill(const std::vector<float>& row, bool isAdd, int layers);
  // This actor's skill effect manager runs the effects `ids` on `target`.
  virtual void HandleEffectItems(const std::vector<int>& ids, BuffCarrier* target, std::shared_ptr<BuffSkill> skill,
                                 const zarn::engine::Vector3& warHeadPos);

  // --- actions of the buff rows: movement (state bits are Actor.InCheckPointBattleState values)
  // A client actor circles its target at this signed speed (MoveAroundBuffDirection).
  virtual void StartAroundTargetBySpeed(float speed);
  virtual void StopAroundTarget();
  // A client actor that is not attacking is given a new behaviour order.
  virtual void AdjustActorBehaviour();
  [[nodiscard]] virtual bool IsTurnedOn(int stateBits) const;
  virtual void TurnOnBattleState(int stateBit);
  virtual void TurnOffBattleState(int stateBit);
  virtual void SetMoveToTargetPos(const zarn::engine::Vector3& position);
  // The actor charges its locked target and ends buff `buffKey` when the
  // charge is over or the target is missing or dead. False when there is no
  // living locked target: no charge starts.
  virtual bool SetActorToCharge(int buffKey);
  virtual void SetActorToTeleSport(float value, BuffCarrier* attacker);
  virtual void SetActorBeatBackState(float distance);
  // After a transfer: re-check the effect areas it stands in, recompute the
  // default target.
  virtual void NotifySingleEffectCheckSelf();
  virtual void ForcetRefreshDefaultAttackTarget();
  virtual void SetInTeamFormation(bool inFormation);
  // The actor's scene node (what a transfer moves); null for none.
  [[nodiscard]] virtual zarn::engine::Transform* Node() const;

  // --- actions of the buff rows: looks, fall and death
  virtual void SetAvatarStage(int stage);
  // Entry `evolveNumber` (from 1) of the character's evolve models for its
  // skin; 0: its own model for its skin.
  virtual void ChangeActorAvatar(int evolveNumber);
  [[nodiscard]] virtual bool HasAvatar() const;
  [[nodiscard]] virtual zarn::engine::Vector3 AvatarLocalScale() const;
  [[nodiscard]] virtual zarn::engine::Vector3 OldLocalScale() const;
  // Resizes the avatar and its collision by `factor`; the result becomes OldLocalScale.
  virtual void ChangeAvatarScale(float factor);
  // Sets the avatar to `from` and tweens it to `to` over `seconds`.
  virtual void TweenAvatarScale(const zarn::engine::Vector3& from, const zarn::engine::Vector3& to, float seconds);
  virtual void ChangeActorColor(int preset);
  virtual void ResetActorColor();
  virtual void ChangeActorSpecialEffect(int effect);
  virtual void ResetSpecialEffect();
  virtual void SetIsDisplayDeadFx(bool on);
  virtual void SetUseAttackRangeInModeB(bool on);
  virtual void SetActorDrop();
  virtual void SetActorToDead();

  // --- actions of the buff rows: widgets over the actor
  virtual void ShowChatBubble(const std::string& text, bool keep);
  virtual void DisableChatBubble();
  // The status bar's alpha; false when the actor has none.
  virtual bool SetStatusBarAlpha(float alpha);
  // The floating-number widget's alpha; false when the actor has none.
  virtual bool SetNumberFloatingAlpha(float alpha);

  // --- what the state, control and shield rows ask of the actor. The
  // defaults, for a carrier that has not the operation, log once and do nothing.
  [[nodiscard]] virtual bool IsPlayerSide() const { return false; }
  // The actor's cast-silence flag, mirrored from its cast counter.
  [[nodiscard]] virtual bool CanNotCastSkill() const { return _canNotCastSkill; }
  virtual void SetCanNotCastSkill(bool state) { _canNotCastSkill = state; }
  // The abnormal look and action ("BeStun" or the empty text); its end.
  virtual void AddAbnormalState(const std::string& action);
  virtual void RemoveAbnormalState();
  // The avatar of hero `heroId` replaces the actor's own; its end restores it.
  virtual void ChangeActorToSheep(int heroId);
  virtual void OnChangeSheepEnd();
  // One whirlwind more (+1) or fewer (-1); a knock-up of `seconds`.
  virtual void Wind(int addCount);
  virtual void SoarInAir(float seconds);
  // The default attack target is chosen again; or set to `target`.
  virtual void ConfirmDefaultAttackTarget();
  virtual void SetActorDefaultTarget(BuffCarrier* target);
  // The normal attack starts again from its beginning.
  virtual void SetActorResetNormalAttack();
  // The item id of the skill being performed or prepared; 0 for none.
  [[nodiscard]] virtual int CurrentSkillItemId() const { return 0; }
  // The current skill's interrupt count drops by one and the actor's skill
  // is interrupted (`force`: even one that resists interruption).
  virtual void InterruptCurrentSkill(bool force);
  // The click-shield button for `attacker`, and its removal.
  virtual void ShowClickSkillButton(BuffCarrier* attacker);
  virtual void DestroyClickSkillButton();
  // The status bar's shield and hit-point sliders.
  virtual void SetProgressValue() {}
  virtual void SetHpProgressValue() {}

private:
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
  bool _canNotCastSkill = false;
};

}  // namespace ZarnGamePlay
