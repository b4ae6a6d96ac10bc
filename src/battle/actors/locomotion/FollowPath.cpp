/*
 * Walks a unit along way points, one ActorMovement move per leg, either on a patrol path of the
 * battle or on a plot walk with its own list. SetMovePaths or SetPlotMove must come first, since
 * they set the count that decides which leg is last. OnFrame then starts each further leg as soon
 * as the unit is near the current way point, and only the last leg carries an arrival callback.
 */
#include "battle/actors/locomotion/FollowPath.h"

#include "battle/actors/Actor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace AILocomotion {

ZARN_COMPONENT(FollowPath);

using zarn::engine::SceneObject;
using ZarnAux::CtrlUtilities;
using ZarnGamePlay::Actor;

void FollowPath::OnCreated() {
  MovableBehaviour::OnCreated();
  _behaviourID = MovableBehaviourID::PathFollowing;
}

void FollowPath::SetMovePaths(int pathIndex, int wayPointIndex, int posIndex) {
  _isPlotWalk = false;
  _pathIndex = pathIndex;
  _posIndex = posIndex;
  _currentIndex = wayPointIndex;
  _wayPointCount = Actor::Services().Battle->PatrolWayPointCount(pathIndex);
}

void FollowPath::StartLeg(SceneObject* wayPoint, CallBack arrival, ActorMovement::Guard guard) {
  _currentWayPoint = wayPoint;
  _isMoving = true;
  // OnFrame leaves the frame walk when the unit stands, so each leg has to join it again.
  zarn::engine::SetOnFrameWanted(*this, true);
  _legTimer = 0;
  _legLimit = kLegGraceSeconds;
  if (wayPoint && _speed > 0) {
    const float length = CtrlUtilities::DistanceForXZ(GetTransform().Position(), wayPoint->GetTransform().Position());
    // A leg may take twice its ideal time plus the grace: 11 units at speed 5.5 allow 4 seconds on
    // top of kLegGraceSeconds.
    _legLimit += 2.0f * length / _speed;
  }
  if (_movement) _movement->Move(wayPoint, _speed, std::move(arrival), std::move(guard), nullptr);
}

void FollowPath::MoveToTarget(SceneObject* targetTrans, float speed, CallBack callBackFunc, Guard guard) {
  // Stored once for the whole path; later legs go through StartNextLeg directly and leave it in
  // place.
  _moveCallBack.Set(std::move(callBackFunc), std::move(guard));
  StartNextLeg(targetTrans, speed);
}

void FollowPath::StartNextLeg(SceneObject* targetTrans, float speed) {
  _speed = speed;
  // _currentIndex names the leg starting now and moves on below. With 3 way points from index 0,
  // the leg of index 2 is the last; the index then reaches 3 and OnFrame starts no more.
  const bool lastLeg = _currentIndex == _wayPointCount - 1;
  // The arrival of the last leg reaches this follower by a plain pointer,
  // guarded by it: a callback with a handle would not fit the callback's own
  // storage and would allocate at every patrol.
  if (lastLeg) {
    StartLeg(targetTrans, CallBack([this] { OnMoveCallBack(); }), ActorMovement::Guard(this));
  } else {
    StartLeg(targetTrans, CallBack(), ActorMovement::Guard());
  }
  ++_currentIndex;
  if (_currentIndex < _wayPointCount && _actor) {
    // The following way point is looked up one leg ahead, so OnFrame has it ready when the unit
    // gets near the current one.
    zarn::engine::Transform* next =
        Actor::Services().Battle->PlayerPositionGuide(_pathIndex, _currentIndex, _posIndex, _actor->Side);
    _nextTargetTrans = next ? &next->Object() : nullptr;
    if (next) _actor->FormationSequence = next->Object().Tag();
  }
}

void FollowPath::OnMoveCallBack() {
  if (!Actor::Services().Battle->BattleStateRuns()) return;
  // The unit takes the last way point's rotation before the callback, so whatever the callback
  // starts finds it already turned.
  if (zarn::engine::Transform* last = Actor::Services().Battle->PatrolWayPoint(_pathIndex, _wayPointCount - 1))
    GetTransform().SetRotation(last->Rotation());
  _moveCallBack.Run(*this);
}

void FollowPath::StopMove() {
  _isMoving = false;
  // Runs the callback of the current leg, which is empty on all but the last, so stopping midway
  // does not report the path as finished.
  if (_movement) _movement->StopMove(true);
}

void FollowPath::SetPlotMove(std::vector<SceneObject*> wayPoints) {
  _isPlotWalk = true;
  _plotWayPoints.assign(wayPoints.begin(), wayPoints.end());
  _currentIndex = 0;
  _wayPointCount = static_cast<int>(_plotWayPoints.size());
}

void FollowPath::PlotMoveToTarget(float speed, CallBack callBackFunc) {
  // An empty list or a finished walk starts nothing, and the callback passed in is neither stored
  // nor run.
  if (_currentIndex < 0 || _currentIndex >= _wayPointCount) return;
  _moveCallBack.Set(std::move(callBackFunc));
  _speed = speed;
  const bool lastLeg = _currentIndex == _wayPointCount - 1;
  StartLeg(_plotWayPoints[static_cast<std::size_t>(_currentIndex)].Get(), lastLeg ? _moveCallBack.Get() : CallBack(),
           ActorMovement::Guard());
  ++_currentIndex;
}

bool FollowPath::ReachedCurrentWayPoint() const {
  const SceneObject* wayPoint = _currentWayPoint.Get();
  return wayPoint && CtrlUtilities::DistanceForXZ(GetTransform().Position(), wayPoint->GetTransform().Position()) <= _reachRadius;
}

// Frees a unit held up on its leg by placing it on the way point, keeping its height. The mover
// then finds no distance left at its next step, so a last leg still ends with its callback.
bool FollowPath::CheckLegTime() {
  // A unit that may not move is not held up: it stays where it is.
  if (_movement && !_movement->CanMove()) return false;
  _legTimer += zarn::engine::Time::DeltaTime();
  SceneObject* wayPoint = _currentWayPoint.Get();
  if (!wayPoint || _legTimer <= _legLimit || ReachedCurrentWayPoint()) return false;
  zarn::engine::Transform& t = GetTransform();
  const zarn::engine::Vector3 p = wayPoint->GetTransform().Position();
  t.SetPosition(zarn::engine::Vector3(p.x, t.Position().y, p.z));
  return true;
}

void FollowPath::OnFrame() {
  // A unit not walking its path has nothing to do each frame: the follower
  // leaves the frame walk until its next leg starts.
  if (!_isMoving) {
    zarn::engine::SetOnFrameWanted(*this, false);
    return;
  }
  if (!_actor) return;
  if (_isPlotWalk) {
    if (Actor::Services().Battle->CurrentBattleType() != 5) return;
    // The time check comes before the distance check, so a unit just placed on its way point goes
    // on in the same frame.
    CheckLegTime();
    // PlotMoveToTarget stores its argument again, so the present callback is handed back; an empty
    // one would erase it.
    if (_currentIndex < _wayPointCount && ReachedCurrentWayPoint()) PlotMoveToTarget(_speed, _moveCallBack.Get());
    return;
  }
  if (_actor->State != Actor::States::Patrolling) return;
  CheckLegTime();
  if (_currentIndex < _wayPointCount && ReachedCurrentWayPoint()) StartNextLeg(_nextTargetTrans.Get(), _speed);
}

}  // namespace AILocomotion
