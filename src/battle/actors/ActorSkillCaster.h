#pragma once
// An actor as its skills see it: the caster of a skill in the current battle.
// The skill keeps the caster for the battle, so the view holds the actor by a
// handle and does nothing once the actor is gone. What it asks of the skill
// manager and the skill effects goes through the actors' skill services.
#include "battle/skills/SkillBattleServices.h"
#include "platform/engine/Handle.h"

#include <memory>

namespace ZarnGamePlay {

class Actor;

class ActorSkillCaster final : public SkillCaster {
public:
  explicit ActorSkillCaster(Actor& actor);
  // The view of an actor; null for none.
  [[nodiscard]] static std::shared_ptr<SkillCaster> Of(Actor* actor);
  // The actor behind a caster; null when it is gone or the caster is no actor's.
  [[nodiscard]] static Actor* ActorOf(SkillCaster& caster);

  [[nodiscard]] int ActorId() const override;
  [[nodiscard]] bool CanNotCast() const override;
  void StopSkillAttack() override;
  void SetCurrentSkill(const std::shared_ptr<Skill>& skill) override;
  [[nodiscard]] float GetAttackSpeed() const override;
  [[nodiscard]] bool IsInCheckPointBattle() const override;
  void SetSkillCastCount(int count) override;
  void TurnOnFindTarget() override;
  void SendStartSkillBuff(Skill& skill, SkillCaster& target) override;
  void HandleEffectItems(const std::vector<int>& effectIds, Skill& skill) override;

private:
  zarn::engine::Handle<Actor> _actor;
};

}  // namespace ZarnGamePlay
