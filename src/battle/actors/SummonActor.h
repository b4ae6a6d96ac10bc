#pragma once
// A unit that a skill effect summons (ActorType Summon) or a trap it places
// (ActorType Trap). It has an owner and may live for a limited time; it dies
// through its character's death modes when its time is up, when its owner
// dies and when the battle is won. While the player team patrols it keeps
// walking to its spot beside its owner; otherwise it fights like any client
// actor. A hidden summon shows neither its status bar nor its floating
// numbers. Main thread only.
#include "battle/actors/ClientActor.h"

namespace ZarnGamePlay {

class SummonActor : public ClientActor {
public:
  // The battle flow's states that the summon follows (BattleStates).
  static constexpr int kPatrolling = 4;
  static constexpr int kCheckPointBattle = 5;
  // The spot beside the owner while patrolling: to its left and ahead.
  static constexpr float kFollowLeft = 1.5f;
  static constexpr float kFollowAhead = 1.0f;

  // Takes `owner`'s side (the other one with `isOppositeSide`), makes the
  // summon hero of `heroItemId` and loads the avatar; a `duration` above 0
  // limits its life to that many seconds after it is ready. `callBack` is
  // kept for the callers' signature and not used.
  void Birth(Actor* owner, int heroItemId, int actorId, ActorType actorType, AvatarCallback callBack, bool isHideHp,
             int skillLevel, float duration, bool isOppositeSide, bool isAffectBattleEnd);

  // While such a summon lives its side does not count as wiped out.
  bool IsAffectBattleEnd = false;
  [[nodiscard]] bool IsHideHp() const noexcept { return _isHideHp; }
  [[nodiscard]] bool IsFollowingOwner() const noexcept { return _isMoving; }

  void LoadFloatingNumberSuccess() override;
  void OnActorBirth() override;
  void CheckActorState() override;
  // Walks to the spot beside the living owner; the path arguments are ignored.
  void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex) override;
  // A summon follows its owner rather than the path: the guard goes into the callback.
  void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex,
                       zarn::engine::Handle<const zarn::engine::detail::Tracked> guard) override {
    Actor::StartPatrolling(pathIndex, posIndex, std::move(callBackFunc), wayPointIndex, std::move(guard));
  }
  // Summons join the team's circling in mode B only under a move-around buff.
  void StartAroundTarget(float direction) override;
  void StartArrivalMovable() override;
  // A toggle: the first call walks to the spot beside the owner, the next asks for an order.
  void GoToBattlePosition() override;
  void OnBattleWin(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void OnBattleEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  void InstantiateAvatarCallBack();
  void ReadyToBattle();
  void OnOwnerIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] bool OwnerLives() const;
  zarn::engine::Routine SummonWaitForDead();

  bool _isHideHp = false;
  bool _isMoving = false;
};

}  // namespace ZarnGamePlay
