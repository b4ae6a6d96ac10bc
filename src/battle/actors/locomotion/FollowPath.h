#pragma once
// Walks a unit way point by way point: the patrol path of a client battle
// (the guide point of the unit's formation place at each way point, from the
// battle flow) or the way points of a story walk. Each leg is one
// ActorMovement move; the next leg starts in the frame the unit is within
// 0.1 of the current way point, and only the last leg carries the caller's
// callback. A leg that takes far longer than its length at the walking speed
// (the unit is held up by collisions) is finished by placing the unit on its
// way point, so that a blocked unit still reaches the end of its path; a
// unit whose character may not move is never placed, it stays where it is.
#include "battle/actors/locomotion/MovableBehaviour.h"
#include "battle/actors/locomotion/MoveCallBackSlot.h"
#include "platform/engine/Handle.h"

#include <vector>

namespace AILocomotion {

class FollowPath : public MovableBehaviour {
public:
  // Seconds a leg may take beyond twice its walking time before the watchdog ends it.
  static constexpr float kLegGraceSeconds = 1.0f;

  // Remembers the path and the formation place; the walk starts at way point `wayPointIndex`.
  void SetMovePaths(int pathIndex, int wayPointIndex, int posIndex);
  // Starts the leg toward `targetTrans` (the first one from the actor's patrol start).
  using MovableBehaviour::MoveToTarget;
  void MoveToTarget(zarn::engine::SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard) override;
  void StopMove() override;
  // A story walk over these way points.
  void SetPlotMove(std::vector<zarn::engine::SceneObject*> wayPoints);
  void PlotMoveToTarget(float speed, CallBack callBackFunc);

  [[nodiscard]] bool IsMoving() const noexcept { return _isMoving; }
  [[nodiscard]] int CurrentIndex() const noexcept { return _currentIndex; }
  [[nodiscard]] int WayPointCount() const noexcept { return _wayPointCount; }

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void OnMoveCallBack();
  // The leg toward `targetTrans`, keeping the stored callback and its guard.
  void StartNextLeg(zarn::engine::SceneObject* targetTrans, float speed);
  void StartLeg(zarn::engine::SceneObject* wayPoint, CallBack arrival, MoveCallBackSlot::Guard guard);
  [[nodiscard]] bool ReachedCurrentWayPoint() const;
  // The watchdog: true when the leg ran out of time and the unit was placed.
  bool CheckLegTime();

  bool _isMoving = false;
  zarn::engine::Handle<zarn::engine::SceneObject> _currentWayPoint;
  int _pathIndex = 0;
  int _posIndex = 0;
  int _currentIndex = 0;
  int _wayPointCount = 0;
  float _reachRadius = 0.1f;
  MoveCallBackSlot _moveCallBack;
  float _speed = 0;
  zarn::engine::Handle<zarn::engine::SceneObject> _nextTargetTrans;
  bool _isPlotWalk = false;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _plotWayPoints;
  float _legTimer = 0;
  float _legLimit = 0;
};

}  // namespace AILocomotion
