#pragma once
// An escorted unit: it walks a scene path leg by leg during the battle, can
// be paused and resumed by the battle flow (a story interlude freezes it
// where it stands), casts its skills once its section's fight starts, and
// tells the HUD how far it has come of the whole path. Distances are taken in
// the ground plane with one decimal. Main thread only.
#include "battle/actors/Actor.h"
#include "platform/engine/Routine.h"

#include <vector>

namespace ZarnGamePlay {

class StratagemActor : public Actor {
public:
  // Seconds between the battle flow's start signal and the first step.
  static constexpr float kWaitBeforeMove = 3.0f;

  void BirthStratagemPlayer(BattleSide side, int actorId, std::shared_ptr<Hero> hero, AvatarCallback callBack);
  // Loads the character's avatar (no skin choice) at the unit's place, then the skills.
  void InstantiateStratagemAvatar(AvatarCallback callBack);

  // Starts the walk kWaitBeforeMove seconds from now.
  void WaitForMove();
  // Walks to the next way point; past the last one the walk has ended.
  void StartMove();
  void PauseMove();
  void ResumeMove();
  void StartCheckPointBattle() override;

  [[nodiscard]] float GetTotalDistance() const noexcept { return _totalDistance; }
  // The distance walked so far, never more than the total.
  [[nodiscard]] float GetThroughtDistance() const;
  [[nodiscard]] bool IsMoveEnd() const noexcept { return _isMoveEnd; }
  [[nodiscard]] int CurrentIndex() const noexcept { return _currentIndex; }

protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void InitBirthData(BattleSide side, int actorId, AvatarCallback callBack);
  void CalculateTotalDistance();
  void AnyOneIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnBattleModeQuit(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  zarn::engine::Routine WaitForMoveRoutine();

  int _currentIndex = -1;
  int _wayPointCount = 0;
  bool _isCheckedBattle = false;
  std::vector<zarn::engine::Transform*> _pathList;
  bool _isMoveEnd = false;
  float _totalDistance = 0;
};

}  // namespace ZarnGamePlay
