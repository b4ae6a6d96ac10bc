#pragma once
// The state counters that buffs raise and lower on a unit, as the actor and
// the target search read them. A state holds while its counter is above 0.
// The buff manager implements the whole of a unit's buffs behind this; the
// plain counters below are all the actors need of it.
#include "records/vocabulary/SkillEnum.h"

namespace ZarnGamePlay {

class ActorBuffState {
public:
  virtual ~ActorBuffState() = default;
  [[nodiscard]] virtual bool IsCharmed() const = 0;
  [[nodiscard]] virtual bool IsCanNotBeSelected() const = 0;
  [[nodiscard]] virtual bool IsCanNotBeSelectedByAllies() const = 0;
  [[nodiscard]] virtual bool IsCanNotBeSelectedByEnemy() const = 0;
  [[nodiscard]] virtual bool IsCanNotBeSelectedExceptSelf() const = 0;
  [[nodiscard]] virtual bool IsCanNotSelectedByAutoRelease() const = 0;
  [[nodiscard]] virtual bool IsCanNotBeSelectedByRandomSelection() const = 0;
  // Ends every buff of the unit (the actor's removal).
  virtual void ClearAllBuffs() {}
  // The actor's activation, passed on (the buffs listen to events meanwhile).
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  // After an avatar swap: effects on the old body parts move to the new ones.
  virtual void ChangeHeroCharacter() {}
  [[nodiscard]] virtual bool IsCanNotMove() const { return false; }
  [[nodiscard]] virtual bool IsCanNotAttack() const { return false; }
  [[nodiscard]] virtual bool IsFreeze() const { return false; }
  // Degrees per step of a bullet rotation a buff imposes; 0 when none runs.
  [[nodiscard]] virtual float BulletRotationSpeed() const { return 0; }
  // Runs the unit's buffs that `condition` triggers.
  virtual void CheckBuffByTriggerCondition(SkillTriggerCondition condition) {}
};

// The counters alone.
class BuffStateCounters : public ActorBuffState {
public:
  int Charmed = 0;
  int CanNotBeSelected = 0;
  int CanNotBeSelectedByAllies = 0;
  int CanNotBeSelectedByEnemy = 0;
  int CanNotBeSelectedExceptSelf = 0;
  int CanNotSelectedByAutoRelease = 0;
  int CanNotBeSelectedByRandomSelection = 0;
  int CanNotMove = 0;
  int CanNotAttack = 0;
  int Freeze = 0;
  float BulletRotation = 0;

  [[nodiscard]] bool IsCharmed() const override { return Charmed > 0; }
  [[nodiscard]] bool IsCanNotBeSelected() const override { return CanNotBeSelected > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByAllies() const override { return CanNotBeSelectedByAllies > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByEnemy() const override { return CanNotBeSelectedByEnemy > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedExceptSelf() const override { return CanNotBeSelectedExceptSelf > 0; }
  [[nodiscard]] bool IsCanNotSelectedByAutoRelease() const override { return CanNotSelectedByAutoRelease > 0; }
  [[nodiscard]] bool IsCanNotBeSelectedByRandomSelection() const override { return CanNotBeSelectedByRandomSelection > 0; }
  [[nodiscard]] bool IsCanNotMove() const override { return CanNotMove > 0; }
  [[nodiscard]] bool IsCanNotAttack() const override { return CanNotAttack > 0; }
  [[nodiscard]] bool IsFreeze() const override { return Freeze > 0; }
  [[nodiscard]] float BulletRotationSpeed() const override { return BulletRotation; }
};

}  // namespace ZarnGamePlay
