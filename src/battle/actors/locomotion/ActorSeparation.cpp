/*
 * Turns the overlaps with nearby partners into one signed force and then into a short walk around
 * the attack target. EnableSeperation fixes the target, the own radius and the neighbour list;
 * OnPhysicsStep then calls CalculateRecieveForce at each interval, which hands the new point to
 * ActorMovement. _rotateRadius carries over between recomputations, so the unit keeps to one
 * circle.
 */
#include "battle/actors/locomotion/ActorSeparation.h"

#include "battle/actors/Actor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>
#include <cmath>

namespace AILocomotion {

ZARN_COMPONENT(ActorSeparation);

using zarn::engine::Quaternion;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnGamePlay::Actor;

void ActorSeparation::OnFirstFrame() {
  Bind();
  // Applies the current flag instead of switching off, so an EnableSeperation made before the
  // first frame stays in force.
  SetChecking(_canCheck);
}

void ActorSeparation::SetChecking(bool checking) noexcept {
  _canCheck = checking;
  zarn::engine::SetOnPhysicsStepWanted(*this, checking);
}

void ActorSeparation::Bind() {
  if (!_actor) _actor = GetComponent<Actor>();
  if (!_moveMent) _moveMent = GetComponent<ActorMovement>();
}

void ActorSeparation::EnableSeperation() {
  Bind();
  if (!_actor) return;
  SetChecking(CheckSeperationState());
  // Zero means "no circle yet": the first push takes the unit's distance at that moment.
  _rotateRadius = 0;
  _radius = _actor->ActorRadius();
  Actor* target = _actor->GetDefaultAttackTarget();
  _attackTarget = target ? &target->Object() : nullptr;
  FindNeighbors();
}

bool ActorSeparation::CheckSeperationState() const {
  if (!_actor) return false;
  if (_actor->Side == ZarnGamePlay::BattleSide::Player) return true;
  const ZarnGamePlay::Hero* hero = _actor->GetHero().get();
  if (hero && hero->CharacterItem.IsBuilt() && hero->CharacterItem->AttackRangeType == ZarnGamePlay::AttackRangeType::LongRange)
    return true;
  return static_cast<int>(Actor::Services().Battle->EnemyTeam().size()) <= ENEMY_LIMIT_COUNT;
}

void ActorSeparation::FindNeighbors() {
  _collisionTargets = nullptr;
  if (ZarnGamePlay::FindAttackTargetsAI* search = _actor ? _actor->GetFindAttackTargetsAI() : nullptr)
    _collisionTargets = &search->FindPartnersBySide(false);
}

float ActorSeparation::GetRandomForceFlag() noexcept {
  _flag = ForceRandomFlag == 1 ? -1.0f : 1.0f;
  return _flag;
}

void ActorSeparation::OnPhysicsStep() {
  if (!_canCheck) return;
  // The timer starts at 1, above the default interval of 0.1, so the first physics step recomputes
  // without waiting.
  if (_intervalTimer >= Interval) {
    _intervalTimer = 0;
    CalculateRecieveForce();
  } else {
    _intervalTimer += zarn::engine::Time::FixedDeltaTime();
  }
}

void ActorSeparation::CalculateRecieveForce() {
  zarn::engine::SceneObject* target = _attackTarget.Get();
  if (!_actor || !target) return;
  const Vector3 t = target->GetTransform().Position();
  const Vector3 p = GetTransform().Position();
  float total = 0;
  const std::size_t count = _collisionTargets ? _collisionTargets->size() : 0;
  // The size is read again on each pass because the list belongs to the target search and may
  // shrink.
  for (std::size_t i = 0; i < count && i < _collisionTargets->size(); ++i) {
    const Actor* neighbour = (*_collisionTargets)[i];
    if (!neighbour || neighbour == _actor) continue;
    const Vector3 n = neighbour->GetTransform().Position();
    const float reach = neighbour->ActorRadius() + _radius + _betweenSpace;
    const float d = CtrlUtilities::DistanceForXZ(p, n);
    if (d >= reach) continue;
    // Force grows from 0 at the edge of reach to 1 at the same spot. Two radii of 0.5 plus the 0.1
    // gap give a reach of 1.1, so a distance of 0.55 yields 0.5.
    float force = 1 - d / reach;
    // The cross product tells on which side the neighbour stands: with the target at the origin,
    // the unit at (0,0,1) and the neighbour at (1,0,1), c is 1 and the force turns negative.
    const float c = Vector3::Cross(p - t, n - t).y;
    if (c > 0) force = -force;
    else if (c == 0) force *= GetRandomForceFlag();
    total += force;
  }
  _totalForce = total;
  // Pushes from both sides cancel: 0.5 and -0.45 leave 0.05, and the unit stays put.
  if (total >= -0.1f && total <= 0.1f) return;
  total = std::clamp(total, -1.0f, 1.0f);
  _totalForce = total;
  _attackDis = CtrlUtilities::DistanceForXZ(p, t);
  // A unit too close to the target moves out to a wider circle, 1.5 with both radii at 0.5.
  if (_attackDis < TargetRadius + _radius) _rotateRadius = TargetRadius + _radius + 0.5f;
  else if (_rotateRadius == 0) _rotateRadius = _attackDis;
  // With radius 0.5 on a circle of 1.5 the full angle is about 18.4 degrees; a force of 0.5 turns
  // half of that, at 2.75 units per second.
  _angle = total * std::atan2(_radius, _rotateRadius) * 57.29578f;
  Vector3 away(p.x - t.x, 0, p.z - t.z);
  if (away.Magnitude() <= 0) away = Vector3(0, 0, 1);
  const Quaternion aim = Quaternion::Euler(0, _angle, 0) * Quaternion::LookRotation(away);
  _destinationPos = t + aim * Vector3(0, 0, 1) * _rotateRadius;
  if (_moveMent) _moveMent->Move(_destinationPos, std::fabs(total) * ActorMovement::Normal_Speed, nullptr, target);
}

}  // namespace AILocomotion
