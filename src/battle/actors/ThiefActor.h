#pragma once
// An enemy unit that enters during a section's fight and runs along a scene
// path without attacking. At the path's end it escapes (it is counted and
// dies) or turns to fight, by its attack type; one type stops running and
// fights as soon as it is hurt. The run raises the buff manager's attack ban
// by one and the switch to fighting lowers it by one, once, so bans of buffs
// held meanwhile stay. A root pauses the run at the next way point; the run
// goes on when the root ends. Main thread only.
#include "battle/actors/ClientActor.h"

#include <vector>

namespace ZarnGamePlay {

enum class ThiefAttackType : std::int32_t { CanNotAttack = 0, GetDamageAttack = 1, ReachEndPositionAttack = 2 };

class ThiefActor : public ClientActor {
public:
  // param[3]: the thief path's index; param[5]: the attack type.
  void BirthThiefPlayer(BattleSide side, int actorId, std::shared_ptr<Hero> hero, const std::vector<int>& param,
                        bool needBirthParticleFX, AvatarCallback callBack);
  // The avatar is ready: the run begins with attacks banned.
  void StartMove();
  // Runs to the current way point; past the last one the run ends.
  void Move();
  // The run ends for good and the thief fights where it stands (once).
  void StopMove();

  void GetDamage(float& damage, Actor* attacker, DamageResultTypes damageResultType, BuffEffectType buffEffectType) override;
  void AddAbnormalState(const std::string& actionName) override;
  void RemoveAbnormalState() override;

  [[nodiscard]] ThiefAttackType AttackType() const noexcept { return _thiefAttackType; }
  [[nodiscard]] int CurrentIndex() const noexcept { return _currentIndex; }
  [[nodiscard]] bool IsRunOver() const noexcept { return _isStopedMoving; }

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  void MoveCallback();
  void OnReachEndPos();
  // Ends the ban the run raised and starts the client actor's fight.
  void TurnToFight();
  void AnyOneIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  int _currentIndex = 0;
  int _wayPointCount = 0;
  bool _isStopedMoving = false;
  bool _isAttackBanned = false;
  std::vector<zarn::engine::Transform*> _pathList;
  ThiefAttackType _thiefAttackType = ThiefAttackType::GetDamageAttack;
};

}  // namespace ZarnGamePlay
