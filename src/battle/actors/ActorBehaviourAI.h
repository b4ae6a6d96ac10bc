#pragma once
// The decision component beside every ClientActor. Whenever the actor has
// finished an activity in a section's fight it asks AssignBehaviourOrder;
// this sums the actor's situation up as a bit set (cannot attack, cannot
// move, in or out of range, in or out of the attack interval, circling,
// strategy moving), looks the value up in the order table of the battle mode
// and answers by turning on one battle-state bit of the actor or by starting
// an attack. A value a table does not list gives no order. The first attack
// decision of an enemy in mode A waits a random 0 to 1 s, so that enemies do
// not all strike together. Draws come from the battle's simulation stream.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <cstdint>

namespace ZarnGamePlay {

class ClientActor;

class ActorBehaviourAI final : public zarn::engine::Component {
public:
  enum ActorBehaviourState : std::int32_t {
    CanNotAttack = 1,
    CanNotMove = 2,
    InAttackRange = 4,
    OutAttackRange = 8,
    InAttackInterval = 16,
    OutAttackInterval = 32,
    IsAroundingTarget = 64,
    IsStrategyMoving = 128,
  };
  // What a situation leads to.
  enum class Order : std::int32_t { None, Idle, MoveTowardTarget, Attack, MoveAroundTarget, StrategyMoving };

  static constexpr float kAroundChance = 0.35f;

  // The order of a situation value in battle mode `mode` (1 A, 2 B; others give none).
  [[nodiscard]] static Order OrderOf(int mode, int state) noexcept;

  void AssignBehaviourOrder();
  // Computes the situation value of the actor now.
  int CheckBehaviourState();
  void OrdersInBattleModeA();
  void OrdersInBattleModeB();
  void ActorReadyToAttack();
  // Circles at half the given value.
  void CheckActorAroundState(float direction);
  // Circles, with a chance of 0.35, in a random sense for a random 0.5 to 4 s.
  void CheckActorAroundState();
  void StaggerEnemiesAttackRhythm();

  [[nodiscard]] int BehaviourState() const noexcept { return _behaviourState; }
  [[nodiscard]] bool IsFirstAttacking() const noexcept { return _isFirstAttacking; }

protected:
  void OnCreated() override;
  void OnFirstFrame() override { _isFirstAttacking = true; }

private:
  [[nodiscard]] ClientActor* Owner();
  void Carry(Order order);
  [[nodiscard]] bool UsesModeATable() const;
  zarn::engine::Routine WaitForAttack();
  zarn::engine::Routine WatiForStopAround(float seconds);

  ClientActor* _clientActor = nullptr;
  int _battleMode = 0;
  int _behaviourState = 0;
  bool _isFirstAttacking = true;
};

}  // namespace ZarnGamePlay
