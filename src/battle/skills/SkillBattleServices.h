#pragma once
// What a skill needs of the modules above it: of the battle flow (the running
// module, whether the client simulates the battle, story mode, the crusade
// grid, the actor of a battle id), of the casting actor (its cast lock, its
// current skill and battle state, its skill effects) and of the scripts (the
// guide trigger). The battle flow and the actors implement these; the start-up
// library hands the battle side to Skill::SetBattleServices. The defaults
// describe no battle: no module, no client battle, no actors, no scripts.
#include "battle/heroes/HeroBattleFacts.h"

#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Skill;

// The actor that casts a skill in the current battle.
class SkillCaster {
public:
  virtual ~SkillCaster() = default;
  [[nodiscard]] virtual int ActorId() const = 0;
  // The caster's buff manager forbids casting.
  [[nodiscard]] virtual bool CanNotCast() const = 0;
  virtual void StopSkillAttack() = 0;
  virtual void SetCurrentSkill(const std::shared_ptr<Skill>& skill) = 0;
  [[nodiscard]] virtual float GetAttackSpeed() const = 0;
  // The caster's life state is InCheckPointBattle.
  [[nodiscard]] virtual bool IsInCheckPointBattle() const = 0;
  virtual void SetSkillCastCount(int count) = 0;
  // Turns on the battle-state bit FindTarget.
  virtual void TurnOnFindTarget() = 0;
  // The caster's skill effects: the start effects of `skill` on one target
  // (explosion index 0, no projectile, the start-of-performance effect list,
  // attack count 0).
  virtual void SendStartSkillBuff(Skill& skill, SkillCaster& target) = 0;
  // The caster's skill effects: effect ids started with the caster as locked
  // target, no projectile, position zero and attack count 0.
  virtual void HandleEffectItems(const std::vector<int>& effectIds, Skill& skill) = 0;
};

class SkillBattleServices {
public:
  virtual ~SkillBattleServices() = default;
  [[nodiscard]] virtual BattleModules CurrentBattleModule() const { return BattleModules::None; }
  // Skill effects apply only while the client simulates the battle.
  [[nodiscard]] virtual bool IsClientBattle() const { return false; }
  // The client battle manager's state is story mode, which freezes cool-downs.
  [[nodiscard]] virtual bool IsStoryMode() const { return false; }
  [[nodiscard]] virtual int CrusadeGridID() const { return 0; }
  [[nodiscard]] virtual std::shared_ptr<SkillCaster> GetActorByActorId(int actorId) const { return nullptr; }
  // Hands a released skill's guide trigger to the scripts ("TriggerGuideBySkill").
  virtual void TriggerGuideBySkill(const std::vector<float>& triggerGuide) {}
};

}  // namespace ZarnGamePlay
