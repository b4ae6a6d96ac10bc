#pragma once
// The buffs of one battle actor: a real BuffManager behind the actor's
// ActorBuffState seam, and the actor as the buff engine sees it (BuffCarrier).
// The actor creates one for itself and passes its activation on, so the
// manager listens to deaths, births and debuff clearing exactly while the
// actor is active. Main thread only.
#include "battle/actors/ActorBuffState.h"
#include "battle/heroes/buffs/BuffCarrier.h"

#include <functional>
#include <memory>

namespace ZarnGamePlay {

class Actor;

class ActorBuffCarrier final : public ActorBuffState, public BuffCarrier {
public:
  explicit ActorBuffCarrier(Actor& actor);
  // With a manager of the actor kind's own (the server-driven units mirror
  // the server's buffs in theirs); a maker that gives none leaves the plain one.
  using ManagerMaker = std::function<std::shared_ptr<BuffManager>(BuffCarrier&)>;
  ActorBuffCarrier(Actor& actor, const ManagerMaker& makeManager);
  ~ActorBuffCarrier() override;
  ActorBuffCarrier(const ActorBuffCarrier&) = delete;
  ActorBuffCarrier& operator=(const ActorBuffCarrier&) = delete;

  // The carrier of an actor whose buff state is one; null otherwise.
  [[nodiscard]] static ActorBuffCarrier* Of(const Actor* actor);
  [[nodiscard]] Actor* GetActor() const noexcept { return _actor; }
  [[nodiscard]] const std::shared_ptr<BuffManager>& Manager() const noexcept { return _manager; }

  // --- the actor's view of its buffs
  [[nodiscard]] bool IsCharmed() const override;
  [[nodiscard]] bool IsCanNotBeSelected() const override;
  [[nodiscard]] bool IsCanNotBeSelectedByAllies() const override;
  [[nodiscard]] bool IsCanNotBeSelectedByEnemy() const override;
  [[nodiscard]] bool IsCanNotBeSelectedExceptSelf() const override;
  [[nodiscard]] bool IsCanNotSelectedByAutoRelease() const override;
  [[nodiscard]] bool IsCanNotBeSelectedByRandomSelection() const override;
  void ClearAllBuffs() override;
  [[nodiscard]] bool IsCanNotMove() const override;
  [[nodiscard]] bool IsCanNotAttack() const override;
  [[nodiscard]] bool IsFreeze() const override;
  [[nodiscard]] float BulletRotationSpeed() const override;
  void CheckBuffByTriggerCondition(SkillTriggerCondition condition) override;
  void OnActivated() override;
  void OnDeactivated() override;
  // Every buff moves its lasting particles to the new avatar's body parts.
  void ChangeHeroCharacter() override;

  // --- the buff engine's view of the actor
  [[nodiscard]] int ActorId() const override;
  [[nodiscard]] std::shared_ptr<Hero> GetHero() const override;
  [[nodiscard]] BuffManager* GetBuffManager() override { return _manager.get(); }
  [[nodiscard]] bool IsActive() const override;
  [[nodiscard]] bool IsDead() const override;
  [[nodiscard]] bool IsInCheckPointBattle() const override;
  [[nodiscard]] bool CompareTag(std::string_view tag) const override;
  [[nodiscard]] int ActorTypeCode() const override;
  [[nodiscard]] int OwnerActorId() const override;
  [[nodiscard]] bool IsSameSide(const BuffCarrier& other) const override;
  [[nodiscard]] zarn::engine::Vector3 Position() const override;
  void ShowImmuneBuffFloating(int effectCode) override;
  void ShowBuffEffectFloating(const std::string& text) override;
  void ShowBlockDamageFloatingNumber(float damage) override;
  void ShowChatBubble(const std::string& text, bool keep) override;
  void DisableChatBubble() override;
  bool SetStatusBarAlpha(float alpha) override;
  bool SetNumberFloatingAlpha(float alpha) override;
  void ShowClickSkillButton(BuffCarrier* attacker) override;
  void DestroyClickSkillButton() override;
  // The actor's own intake; a giver that is no actor's carrier counts as none.
  void GetDamage(float& damage, BuffCarrier* attacker, int resultType, int effectCode) override;
  // The actor of a carrier; null for none or a carrier of no actor.
  [[nodiscard]] static Actor* ActorOf(BuffCarrier* carrier);
  [[nodiscard]] zarn::engine::Transform* GetActorPartByIndex(int index) const override;
  [[nodiscard]] float ActorRadius() const override;
  [[nodiscard]] bool CanBeRenderer() const override;
  [[nodiscard]] std::vector<BuffCarrier*> LivingEnemies() override;
  [[nodiscard]] bool IsPlayerSide() const override;
  [[nodiscard]] bool CanNotCastSkill() const override;
  void SetCanNotCastSkill(bool state) override;
  void Wind(int addCount) override;
  void SoarInAir(float seconds) override;
  void ConfirmDefaultAttackTarget() override;
  void SetActorDefaultTarget(BuffCarrier* target) override;
  [[nodiscard]] int CurrentSkillItemId() const override;
  // Lowers the skill's interrupt count, then the actor's interruption.
  void InterruptCurrentSkill(bool force) override;
  void SetProgressValue() override;
  void SetHpProgressValue() override;

  // --- what the buff rows ask of the actor and it does already (the other
  // actions keep the logging defaults until their actor parts exist)
  [[nodiscard]] std::vector<std::shared_ptr<BuffSkill>> SkillsOf(SkillList list) override;
  [[nodiscard]] bool IsTurnedOn(int stateBits) const override;
  void TurnOnBattleState(int stateBit) override;
  void TurnOffBattleState(int stateBit) override;
  void ForcetRefreshDefaultAttackTarget() override;
  void SetInTeamFormation(bool inFormation) override;
  [[nodiscard]] zarn::engine::Transform* Node() const override;
  [[nodiscard]] bool HasAvatar() const override;
  [[nodiscard]] zarn::engine::Vector3 AvatarLocalScale() const override;
  [[nodiscard]] zarn::engine::Vector3 OldLocalScale() const override;
  void ChangeActorColor(int preset) override;
  void ResetActorColor() override;
  void ChangeActorSpecialEffect(int effect) override;
  void ResetSpecialEffect() override;
  void SetIsDisplayDeadFx(bool on) override;
  void SetActorDrop() override;
  void SetActorToDead() override;
  // --- movement and control rows (the actor kinds that fight on their own act on them)
  void StartAroundTargetBySpeed(float speed) override;
  void StopAroundTarget() override;
  void AdjustActorBehaviour() override;
  void SetMoveToTargetPos(const zarn::engine::Vector3& position) override;
  bool SetActorToCharge(int buffKey) override;
  void SetActorToTeleSport(float value, BuffCarrier* attacker) override;
  void SetActorBeatBackState(float distance) override;
  void AddAbnormalState(const std::string& action) override;
  void RemoveAbnormalState() override;
  void SetActorResetNormalAttack() override;

private:
  Actor* _actor;  // null once the actor is being retired
  std::shared_ptr<BuffManager> _manager;
};

}  // namespace ZarnGamePlay
