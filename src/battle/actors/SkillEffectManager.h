#pragma once
// The skill effects of one caster: a component next to the actor that starts
// an effect (SingleSkillEffect) per effect id of a skill's effect lists, steps
// every running effect once per frame and hands ended ones back to the pool.
// It also decides who receives an effect's buffs: the battle's locked-target
// table, the locked target alone, or the living candidates of a side inside
// the effect's area (EffectAreaShapes) narrowed by a target rule and count;
// and it turns aura buffs into attribute bonuses of a whole team.
//
// Effects start only while the client simulates the battle, and buff lists
// are delivered only in the CheckPointBattle state (aura lists always).
// Receiver lists come from the manager's own list pool. Main thread only.
#include "battle/actors/ActorServices.h"
#include "battle/actors/SingleSkillEffect.h"
#include "battle/heroes/buffs/BuffKey.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "records/buffs/BuffItem.h"

#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Skill;

class SkillEffectManager : public zarn::engine::Component {
public:
  static constexpr std::size_t kCandidateCapacity = 10;
  // Idle effects and target lists made ready when the unit is created, and
  // the room in the effect and buff lists.
  static constexpr std::size_t kWarmEffects = 4;
  static constexpr std::size_t kWarmCapacity = 16;

  // Makes the idle effects, target lists and room ready as the unit is built.
  SkillEffectManager();

  // The effect list of `effectType` of the skill, its entry at explosionFlag
  // (entry 0 when the index is past the list), each id started on lockedTarget.
  void SendSkillBuff(const std::shared_ptr<Skill>& currentSkill, Actor* lockedTarget, int explosionFlag,
                     zarn::engine::SceneObject* warHeadGo, SkillEffectiveTimeTypes effectType, int attackCount);
  // Starts one effect per id, in order.
  void HandleEffectItems(const std::vector<int>& effects, Actor* lockedTarget, const std::shared_ptr<Skill>& currentSkill,
                         zarn::engine::SceneObject* warHeadGo, const zarn::engine::Vector3& locatorPosition, int attackCount);
  // One step of every running effect; ended ones leave the list and go back to the pool.
  void Step(float dt);
  [[nodiscard]] const std::vector<std::shared_ptr<SingleSkillEffect>>& TotalSkillEffects() const noexcept { return _effects; }

  // --- areas: the lists come from the manager's pool; give them back with StoreActorList
  // Receivers of one delivery of the effect.
  [[nodiscard]] ActorList ConfirmAttackTargets(const SingleSkillEffect& effect);
  // The area's actors of a relative side (1 opponents, 2 own team, 0 all).
  [[nodiscard]] ActorList ConfirmRangeTargets(const SingleSkillEffect& effect, int side, bool noCountLimit);
  void StoreActorList(ActorList list);
  // Whether the actor stands in the effect's area (the movement checks).
  [[nodiscard]] bool CheckActorIsInEffectRange(const SingleSkillEffect& effect, Actor& actor);

  // --- delivery
  // Each receiver not immune to the effect type gets each buff its side rule
  // allows; in a repeated delivery each served receiver counts toward
  // CanEffectTimes, and reaching it ends the effect before the next receiver.
  void HandleCommonBuffs(SingleSkillEffect& effect, const std::vector<int>& buffs, bool isEffectBuff);
  // The receiver takes one buff of the effect (its buff manager's admission).
  virtual void OfferBuff(Actor& receiver, const BuffItem& buff, SingleSkillEffect& effect, int targetCount);
  // The buff record an effect lists; none (an error logged) when it cannot be read.
  [[nodiscard]] static std::optional<BuffItem> ReadBuffItem(int buffId, int effectId);
  [[nodiscard]] virtual bool IsSkillEffectImmuned(const Actor& receiver, SkillEffectTypes type) const;

  // --- auras
  // The team an aura of this caster affects: 1 the enemy team, 2 the player team.
  [[nodiscard]] int SkillEffectSide(int targetSide) const;
  // The buff's rows added to (or, with isAdd false, taken from) the caster's aura arrays.
  void HandleAuraSkillEffect(int buffId, int targetSide, int level, bool isAdd = true);
  // Every start, repeated and end buff of an aura skill's first common effects.
  void InsertAuraSkill(const Skill& skill, bool isAdd);

  [[nodiscard]] Actor* GetActor() const noexcept { return _actor; }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  [[nodiscard]] std::shared_ptr<SingleSkillEffect> TakeEffect();
  void StoreEffect(std::shared_ptr<SingleSkillEffect> effect);
  [[nodiscard]] ActorList TakeList();
  void ConfirmTargetsByRangeType(ActorList& output, const SingleSkillEffect& effect, int side, bool noCountLimit);
  // The caster (rule Myself) or the locked target, when alive, selectable and
  // on the effect's side as the caster sees it: a heal meant for its own side
  // never lands on the enemy the skill locked.
  void FindTargetsInNoneRange(ActorList& output, int code, BattleSide side, Actor* lockedTarget);
  // Keeps the candidates that the shape of RangeType holds around the origin.
  void FilterByShape(ActorList& output, const ActorList& candidates, const SingleSkillEffect& effect);
  void StopAll();
  void OnStopAllEffects(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnRemoveSkillEffect(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  Actor* _actor = nullptr;
  std::vector<std::shared_ptr<SingleSkillEffect>> _effects;
  std::vector<std::shared_ptr<SingleSkillEffect>> _idleEffects;
  std::vector<ActorList> _idleLists;
  ActorList _candidates;
  // Storage reused for the buffs an effect delivers.
  std::vector<BuffItem> _buffItems;
};

}  // namespace ZarnGamePlay
