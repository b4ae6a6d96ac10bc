// The combat side of an actor: the start and stop of its skill performances
// with the animation events that drive them, the facing of its target, the
// attack range and the skill timings scaled by the expedite speed.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorSkillCaster.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>
#include <limits>

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Time;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using State = Actor::InCheckPointBattleState;

namespace {

// SetHitAndRun raises this layer and OnActorHitRunEnd lowers it; both skip an animator that lacks
// it.
constexpr const char* kHitRunLayer = "HitRunLayer";

// Gap between the rims of two actors in the ground plane, negative when they overlap: centres 5
// apart with radii 1 and 0.5 give 3.5.
float DistanceForActors(const Actor& a, const Actor& b) {
  return CtrlUtilities::DistanceForXZ(a.GetTransform().Position(), b.GetTransform().Position()) - a.ActorRadius() - b.ActorRadius();
}

// A speed of 0 or less means unscaled, which also keeps the division valid. A value of 1.2 at
// speed 1.5 becomes 0.8.
float Expedited(const Skill& skill, float value) {
  return skill.Item->IsCanExpedite && skill.ExpediteSpeed > 0 ? value / skill.ExpediteSpeed : value;
}

void SetHitAndRun(zarn::engine::Animator* animator, bool on) {
  if (!animator) return;
  animator->SetBool("IsHitAndRun", on);
  const int layer = animator->GetLayerIndex(kHitRunLayer);
  if (layer >= 0) animator->SetLayerWeight(layer, on ? 1.0f : 0.0f);
}

}  // namespace

// --- circling and sliding around the boss (battle mode B)

namespace {

// The flattened direction from `from` to `to`, turned `degrees` about the
// vertical axis; zero when the points coincide in the ground plane.
Vector3 TurnedDirection(const Vector3& from, const Vector3& to, float degrees) {
  Vector3 d(to.x - from.x, 0, to.z - from.z);
  if (d.Magnitude() <= 1e-6f) return {};
  return Quaternion::Euler(0, degrees, 0) * d.Normalized();
}

}  // namespace

// The value matters beyond its sign: RefreshPositionLocator turns some units by this many degrees
// per call, while the animator and the choice of hit-and-run behaviour use the sign alone.
void Actor::StartAroundTarget(float direction) {
  AroundDirection = direction;
  SetAnimatorMoveDirection(direction);
  _isAroundingTarget = true;
  NotifySingleEffectCheckSelf();
  // During a slide only the direction and flags change; the battle state stays as
  // StartSlideMoveAroundTarget left it until StopAroundTarget clears the slide.
  if (_isSlideMove) return;
  // Circling switches Idle off in the client actor; an idle unit stays idle.
  const bool idle = IsTurnedOn(State::Idle);
  TurnOnBattleState(State::MovingAroundTarget);
  if (idle) TurnOnBattleState(State::Idle);
}

// A slide counts as going around, so the locator keeps being refreshed, but the battle state is
// StopAroundTarget and the animator gets no direction.
void Actor::StartSlideMoveAroundTarget(float direction) {
  AroundDirection = direction;
  _isSlideMove = true;
  SetAnimatorMoveDirection(0);
  NotifySingleEffectCheckSelf();
  _isAroundingTarget = true;
  TurnOnBattleState(State::StopAroundTarget);
}

void Actor::StopAroundTarget() {
  _isSlideMove = false;
  NotifySingleEffectCheckSelf();
  _isAroundingTarget = false;
  SetAnimatorMoveDirection(0);
  // Restarted together with the state, so InStopAroundTarget counts a full interval from this
  // stop.
  _stopAroundTimer = 0;
  TurnOnBattleState(State::StopAroundTarget);
  TurnOffBattleState(State::MovingToTargetPosition);
  Services().Movement->StopSimpleMove(*this);
  // Does nothing while a performance is running; OnActorHitRunEnd calls it again once that has
  // ended.
  DoStopAroundJob();
  // A skill that may be used on the move, but not at all times, ends along with the circling.
  if (CurrentSkill && CurrentSkill->Item->CanMoveAttack && !CurrentSkill->Item->CanMoveAttackAlways) StopSkillAttack();
}

// Runs once per fixed step after a stop: the unit turns to its default facing until
// kStopAroundInterval has passed, then leaves the state.
void Actor::InStopAroundTarget() {
  _stopAroundTimer += Time::FixedDeltaTime();
  if (_stopAroundTimer < kStopAroundInterval) {
    RotationToDefault();
    return;
  }
  _stopAroundTimer = 0;
  TurnOffBattleState(State::StopAroundTarget);
  // Idle is only the fallback: a unit that still has another state bit on keeps that one.
  if (BattleStateBits() == State::None) TurnOnBattleState(State::Idle);
}

void Actor::RefreshPositionLocator() {
  if (!_isAroundingTarget || !PositionLocator) return;
  const Actor* boss = Services().Battle->CurrentBossActor();
  if (!boss) return;
  const Vector3 b = boss->GetTransform().Position();
  // For these units each call turns the locator's present bearing by AroundDirection, so the steps
  // add up. The others get the fixed _aroundAngle from RecordPosInfoToCenter, which does not grow
  // with repeated calls.
  const bool ownSense = Object().CompareTag("Alliance") || Object().CompareTag("Npc") ||
                        (Type == ActorType::Summon && Side == BattleSide::Enemy);
  // Allies circle on their own; the player's units keep their angle to the
  // line from the boss to the team centre, following the centre.
  const Vector3 d = ownSense ? TurnedDirection(b, PositionLocator->Position(), AroundDirection)
                             : TurnedDirection(b, Services().Battle->TeamCenterPosition(), _aroundAngle);
  // With the boss at x 10, a direction of (1, 0, 0) and a radius of 4, the locator lands at x 14.
  // A zero direction puts it on the boss itself.
  Vector3 place = b + d * _aroundRadius;
  // The height comes from this actor, not from the boss, so circling stays level with the unit.
  place.y = GetTransform().Position().y;
  PositionLocator->SetPosition(place);
}

// Stores the locator's place relative to the boss as a signed angle from the line to the centre
// plus a radius. RefreshPositionLocator rebuilds the place from this pair as the centre moves.
// Without a boss or locator the earlier pair stays in force.
void Actor::RecordPosInfoToCenter(const Vector3& centerPos) {
  const Actor* boss = Services().Battle->CurrentBossActor();
  if (!boss || !PositionLocator) return;
  const Vector3 b = boss->GetTransform().Position();
  const Vector3 p = centerPos - b;
  const Vector3 q = PositionLocator->Position() - b;
  const float angle = CtrlUtilities::AngleForXZ(p, q);
  // The cross product's vertical part supplies the side: below 0 the angle is stored as negative.
  _aroundAngle = CtrlUtilities::CrossForXZ(p, q).y < 0 ? -angle : angle;
  _aroundRadius = CtrlUtilities::DistanceForXZ(PositionLocator->Position(), b);
}

void Actor::DoMoveAroundJob() {
  const Actor* boss = Services().Battle->CurrentBossActor();
  if (!PositionLocator || !boss) return;
  zarn::engine::Transform& t = GetTransform();
  const Vector3 b = boss->GetTransform().Position();
  // True while a skill other than a job skill is performed on the move. The unit is then put
  // straight onto the locator and faces its target; otherwise SimpleMove takes it there and it
  // faces the boss.
  const bool moveAttack = _isStartPerforming && CurrentSkill && CurrentSkill->Item->CanMoveAttack &&
                          CurrentSkill->Item->ReleaseType != SkillReleaseTypes::JobSkill && !_lockedTargets.empty();
  if (!moveAttack) {
    Services().Movement->SimpleMove(*this, PositionLocator->Position());
    t.SetRotation(CtrlUtilities::LookRotationForXZ(b, t.Position()));
    return;
  }
  const Vector3 locator = PositionLocator->Position();
  t.SetPosition(Vector3(locator.x, t.Position().y, locator.z));
  const Actor* first = _lockedTargets.front();
  // A unit whose first target is itself has no direction to look in, so it faces the boss as well.
  const bool atBoss = first == this || first == boss;
  t.SetRotation(CtrlUtilities::LookRotationForXZ(atBoss ? b : first->GetTransform().Position(), t.Position()));
}

void Actor::DoSlideAroundJob() {
  // Comes before the checks, so a simple move still under way ends even when the unit then stays
  // where it is.
  Services().Movement->StopSimpleMove(*this);
  const Actor* boss = Services().Battle->CurrentBossActor();
  if (!PositionLocator || !boss || Side == BattleSide::Enemy) return;
  // A buff that forbids movement also holds the facing here, since the rotation is set further
  // down.
  if (_buffState && _buffState->IsCanNotMove()) return;
  zarn::engine::Transform& t = GetTransform();
  const Vector3 locator = PositionLocator->Position();
  t.SetPosition(Vector3(locator.x, t.Position().y, locator.z));
  t.SetRotation(CtrlUtilities::LookRotationForXZ(boss->GetTransform().Position(), t.Position()));
}

void Actor::NeedSingleEffectCheckSelf() {
  if (!_isAroundingTarget) return;
  _effectCheckTimer += Time::FixedDeltaTime();
  // The call zeroes the timer, as do those at the start and stop of circling, so the interval runs
  // from the latest notification whatever caused it.
  if (_effectCheckTimer >= kEffectCheckInterval) NotifySingleEffectCheckSelf();
}

void Actor::NotifySingleEffectCheckSelf() {
  _effectCheckTimer = 0;
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::CHECK_IS_IN_EFFECT_RANGE, nullptr, &args);
}

// --- performances

void Actor::StartNormalAttack() {
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) StartPerformingSkill(skills->GetJobSkillBehaviourIndex());
}

// Needs a current skill, a skill manager and at least one locked target, and returns without
// performing otherwise. The index picks among the behaviours registered for the skill's item; a
// negative one means the first, and moving attacks may override it.
void Actor::StartPerformingSkill(int index) {
  _isHintAndRun = false;
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  if (!CurrentSkill || !skills || _lockedTargets.empty()) return;
  const auto found = skills->SkillBehaviours().find(CurrentSkill->Item->ItemID);
  if (found == skills->SkillBehaviours().end() || found->second.empty()) return;
  const ActorSkillManager::Behaviours& behaviours = found->second;
  const bool moveAttack = IsTurnedOn(State::MovingAroundTarget) && CurrentSkill->Item->CanMoveAttack;
  std::size_t chosen = index < 0 ? 0 : static_cast<std::size_t>(index);
  // The last two behaviours are the moving variants. With four of them, a positive AroundDirection
  // picks index 3 and any other picks index 2; a skill with a single behaviour has no such
  // variant.
  const bool hitAndRun = moveAttack && behaviours.size() >= 2;
  if (hitAndRun) {
    SetHitAndRun(_animator, true);
    chosen = AroundDirection > 0 ? behaviours.size() - 1 : behaviours.size() - 2;
  } else if (moveAttack || Side == BattleSide::Player) {
    SetHitAndRun(_animator, false);
  }
  if (Side == BattleSide::Player && CurrentSkill->Item->ReleaseType == SkillReleaseTypes::BigSkill) PlaySkillEffect();
  // A circling unit without a moving variant halts its simple move for the performance.
  if (IsTurnedOn(State::MovingAroundTarget) && !hitAndRun) Services().Movement->StopSimpleMove(*this);
  // An index past the end falls back to the first behaviour, which exists because an empty list
  // was turned away above.
  if (chosen >= behaviours.size()) chosen = 0;
  zarn::engine::SceneObject* object = behaviours[chosen].Get();
  SkillBehaviour* behaviour = object ? object->GetComponent<SkillBehaviour>() : nullptr;
  if (!behaviour) return;
  // Set ahead of StartPerforming, so whatever that call runs already finds this behaviour current
  // and the performance begun.
  _currentSkillBehaviour = behaviour;
  _isStartPerforming = true;
  // The facing is fixed at the start; RotationToTarget eases towards it even if the target walks
  // on, except for guided skills.
  _attackRotation = CtrlUtilities::LookRotationForXZ(_lockedTargets.front()->GetTransform().Position(), GetTransform().Position());
  behaviour->StartPerforming(CurrentSkill, _lockedTargets);
  ShowSkillProgress();
  // Cooldown and start effects are handled here only in a client battle; the count and the target
  // notice below happen in either kind.
  if (Services().Battle->IsClientBattle()) {
    CurrentSkill->SetToCDState(false);
    // Taken out of the member while in use, so a cast started from inside gets storage of its own.
    std::vector<std::shared_ptr<SkillCaster>> targets = std::move(_targetCasters);
    targets.clear();
    for (Actor* target : _lockedTargets) targets.push_back(ActorSkillCaster::Of(target));
    CurrentSkill->SendStartSkillEffect(targets);
    // Lets go of the casters before the storage returns to the member, so they are not kept alive
    // between casts while the capacity is reused.
    targets.clear();
    _targetCasters = std::move(targets);
  }
  Services().Battle->AddStartSkillCount(*CurrentSkill);
  NoticeLockedTargets();
}

// Called at the animation's strike moment: the attacker is turned first, so the attack starts from
// the new facing.
void Actor::OnAttackAnimationEvent() {
  SkillBehaviour* behaviour = CurrentSkillBehaviour();
  if (!behaviour) return;
  RotateAttackerBySkill();
  behaviour->StartSkillAttack();
  // A job skill is over for the actor once it has struck, unless a hit-and-run is in progress;
  // OnActorHitRunEnd then ends it.
  if (!_isHintAndRun && CurrentSkill && CurrentSkill->Item->ReleaseType == SkillReleaseTypes::JobSkill) _isStartPerforming = false;
}

void Actor::OnMultiAttackAnimationEvent() {
  if (SkillBehaviour* behaviour = CurrentSkillBehaviour()) behaviour->StartMultiSkillAttack();
}

void Actor::OnActorHitRunEnd() {
  if (!_isHintAndRun) return;
  _isHintAndRun = false;
  // Must be cleared before DoStopAroundJob, which leaves the animator alone while a performance is
  // running.
  _isStartPerforming = false;
  // A unit that stopped or slides leaves the hit-and-run pose, and one still circling goes on at
  // Speed 1. The layer weight drops to 0 either way.
  if (!IsTurnedOn(State::MovingAroundTarget) || _isSlideMove) DoStopAroundJob();
  else if (_animator) _animator->SetFloat("Speed", 1);
  if (_animator) {
    const int layer = _animator->GetLayerIndex(kHitRunLayer);
    if (layer >= 0) _animator->SetLayerWeight(layer, 0);
  }
}

void Actor::DoStopAroundJob() {
  if (!_isStartPerforming) SetHitAndRun(_animator, false);
}

// Without a current behaviour nothing happens and nothing is posted. Listeners get the
// interruption notice first, if the skill has one, then the stop with skill id 0 when no skill is
// current.
void Actor::StopSkillAttack() {
  SkillBehaviour* behaviour = CurrentSkillBehaviour();
  if (!behaviour) return;
  _isSelfRotating = false;
  behaviour->StopSkillAttack();
  EventForSkillIsInterrupting();
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  args.Data().Add(ArgKeys::skillId, CurrentSkill ? CurrentSkill->Item->ItemID : 0);
  NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &args);
}

void Actor::EventForSkillIsInterrupting() {
  // Only skills with a sing or guide time count as interruptible. The sing time is read from the
  // item, the guide time from the skill itself.
  if (!CurrentSkill || (CurrentSkill->Item->SingDuration <= 0 && CurrentSkill->GuideDuration <= 0)) return;
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::SKILL_IS_INTERRUPTING, nullptr, &args);
}

// --- facing

void Actor::RotationToTarget() {
  // Circling units get their facing from the around jobs, and a unit targeting itself has no
  // direction to turn to.
  if (IsTurnedOn(State::MovingAroundTarget) || _isSelfRotating || _lockedTargets.empty() || _lockedTargets.front() == this) return;
  zarn::engine::Transform& t = GetTransform();
  const SkillBehaviour* behaviour = CurrentSkillBehaviour();
  if (behaviour && behaviour->IsGuidance && !(CurrentSkill && CurrentSkill->Item->NeedSelfRotation)) {
    // A guided skill follows the target's live position at once, without easing.
    t.SetRotation(CtrlUtilities::LookRotationForXZ(_lockedTargets.front()->GetTransform().Position(), t.Position()));
  } else {
    // Covers a share of the remaining turn at each step, 10 percent at a step of 0.02 s, so the
    // turn slows as it nears the facing.
    t.SetRotation(Quaternion::Slerp(t.Rotation(), _attackRotation, Time::FixedDeltaTime() * 5.0f));
  }
}

// --- attack range

bool Actor::IsInAttackRange(const Actor* target, float range) {
  switch (Services().Battle->CurrentBattleMode()) {
    case 1: return CheckInAttackRange(target, range);
    // Mode 2 also needs the actor's own switch; in modes other than 1 and 2 no target is in range.
    case 2: return UseAttackRangeInModeB && CheckInAttackRange(target, range);
    default: return false;
  }
}

bool Actor::IsInAttackRangeByShort(const Actor* target, float range) const {
  // The 0.1 is slack on the rim-to-rim gap: a range of 2 accepts up to 2.1.
  return target && DistanceForActors(*this, *target) <= range + 0.1f;
}

// Only short-range heroes and summons use the two arguments. The rest ignore them and compare the
// distance to the default attack target with a limit set by their formation row.
bool Actor::CheckInAttackRange(const Actor* target, float range) {
  const Hero* hero = _hero.get();
  const bool shortRange = hero && hero->CharacterItem.IsBuilt() && hero->CharacterItem->AttackRangeType == AttackRangeType::ShortRange;
  if (shortRange || Type == ActorType::Summon) return IsInAttackRangeByShort(target, range);
  // A character that cannot move counts as in range at any distance, since it could not close the
  // gap.
  if (hero && hero->CharacterItem.IsBuilt() && !hero->CharacterItem->CanMove) return true;
  // Also the limit for any formation name not matched below.
  float limit = kMiddleToFront;
  if (FormationSequence == "MiddleRowA") limit = kMiddleAToFront;
  else if (FormationSequence == "MiddleRowB") limit = kMiddleBToFront;
  else if (FormationSequence == "BackRow") limit = kBackToFront;
  return GetSelf2EnemyDistance() <= limit;
}

float Actor::GetSelf2EnemyDistance() const {
  // The largest float exceeds the row limits, so a unit without a default target is out of range.
  if (!_defaultAttackTarget) return std::numeric_limits<float>::max();
  const float d = DistanceForActors(*this, *_defaultAttackTarget);
  const Vector3 offset = _defaultAttackTarget->GetTransform().Position() - GetTransform().Position();
  const float a = CtrlUtilities::AngleForXZ(Services().Battle->BattleDirectionForward(), offset);
  // Keeps only the part of the gap along the battle direction: 10 at 60 degrees gives 5. The
  // absolute value makes a target behind count like one in front.
  return CtrlUtilities::FormatFloat(std::fabs(d * std::cos(a * 3.14159265358979f / 180.0f)));
}

// --- timings and animator speeds

float Actor::GetSkillReleaseRate(const Skill& skill) const { return Expedited(skill, skill.ActionDuration); }
float Actor::GetSkillSingDurationRate(const Skill& skill) const { return Expedited(skill, skill.SingDuration); }
float Actor::GetSkillGuideDurationRate(const Skill& skill) const { return Expedited(skill, skill.GuideDuration); }
float Actor::GetSkillEffectIntervalRate(const Skill& skill) const { return Expedited(skill, skill.EffectInterval); }

// Time of the first hit, or 0 for a skill without hit points. Points 0.3 and 0.8 at speed 2 give
// 0.15 here and 0.4 in GetSkillValideInterruptTime.
float Actor::GetSkillFirstHitPointsTime(const Skill& skill) const {
  const std::vector<float>& points = skill.Item->HitPoints;
  return points.empty() ? 0 : Expedited(skill, points.front());
}

float Actor::GetSkillValideInterruptTime(const Skill& skill) const {
  const std::vector<float>& points = skill.Item->HitPoints;
  return points.empty() ? 0 : Expedited(skill, points.back());
}

void Actor::SetAnimatorAttackSpeed(float speed) {
  if (_animator) _animator->SetFloat("AttackSpeed", speed);
}

// A toggle: speed 1 becomes 2, and any other speed goes back to 1.
void Actor::SetAnimatorSpeed() {
  if (_animator) _animator->SetSpeed(_animator->Speed() == 1.0f ? 2.0f : 1.0f);
}

// Only the sign reaches the animator: 1, -1 or 0.
void Actor::SetAnimatorMoveDirection(float direction) {
  if (_animator) _animator->SetInteger("Direction", direction > 0 ? 1 : (direction < 0 ? -1 : 0));
}

}  // namespace ZarnGamePlay
