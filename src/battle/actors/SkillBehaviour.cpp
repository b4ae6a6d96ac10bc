/*
 * Plays one skill action for a bound actor, on two tracks that share state. StartPerforming resets
 * everything, copies the targets and skill values and loads the first event group; from then on
 * OnFrame advances _timeCounter and runs groups as they fall due, with _state choosing the phase.
 * The attack job comes in separately through StartSkillAttack and either launches warheads or
 * sends effects, raising _explosionFlag as it strikes. Shuttle skills join the tracks: a move
 * event can park the timeline until a dash lands and resumes it. InitAttackerData has to run
 * before a battle performance, since the actor, animator and launch points come from it.
 */
#include "battle/actors/SkillBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/BossSkillBehaviour.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/LongRangeSkill.h"
#include "battle/actors/ShortRangeSkill.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::RoutineHandle;
using zarn::engine::SceneObject;
using zarn::engine::Transform;
using zarn::engine::Vector3;
using zarn::engine::WaitFrame;
using zarn::engine::WaitSeconds;

ZARN_COMPONENT(SkillBehaviour);
ZARN_COMPONENT(ShortRangeSkill);
// Here, in a file every program with actors links, so that templates find it.
ZARN_COMPONENT(LongRangeSkill);

namespace {

constexpr int kBodyLocator = static_cast<int>(Actor::Locators::Body);

// Copies at most the capacity of locked targets of the list into `into`, in
// storage of that capacity that the next copies reuse.
void CopyTargets(const ActorList& targets, ActorList& into) {
  // A longer list is cut, not refused: of 25 targets the first 20 are kept, in their order.
  const auto count = static_cast<std::ptrdiff_t>(std::min(targets.size(), SkillBehaviour::kLockedTargetCapacity));
  // LockedTargets() hands out the member itself, so a caller can pass the list back in. Assigning
  // a vector from its own range is undefined, so that case only trims; count is at most the size,
  // so resize adds no null entries.
  if (&targets == &into) {
    into.resize(static_cast<std::size_t>(count));
    return;
  }
  into.reserve(SkillBehaviour::kLockedTargetCapacity);
  into.assign(targets.begin(), targets.begin() + count);
}

}  // namespace

// --- the performance seam of the actors (ActorServices.h)

void ActorSkillPerformances::Bind(SceneObject& behaviour, Actor& actor) {
  if (SkillBehaviour* b = behaviour.GetComponent<SkillBehaviour>()) b->InitAttackerData(actor.Object());
}

// The callback runs between the two halves: StartPerforming has armed the attack by then, and
// StartSkillAttack uses it up. If the callback interrupts the performance through StopSkillAttack,
// _isPerforming is false and the attack job is skipped. Without a behaviour the error is logged
// and `started` is not called.
void ActorSkillPerformances::PerformAtOnce(SceneObject& behaviour, const std::shared_ptr<Skill>& skill, const ActorList& targets,
                                           const std::function<void()>& started) {
  SkillBehaviour* b = behaviour.GetComponent<SkillBehaviour>();
  if (!b) {
    zarn::engine::Log::Error("skill {}: its action template has no skill behaviour", skill ? skill->Item->ItemID : 0);
    return;
  }
  b->StartPerforming(skill, targets);
  if (started) started();
  b->StartSkillAttack();
}

void ActorSkillPerformances::Reset(SceneObject& behaviour) {
  if (SkillBehaviour* b = behaviour.GetComponent<SkillBehaviour>()) b->Reset();
}

// --- binding

void SkillBehaviour::CollectTimeLines() {
  // One filled list is enough to skip the search for both, which makes the second call, at
  // binding, cheap after OnCreated has collected them.
  if (!SingTimeLine.empty() || !SkillTimeLine.empty()) return;
  for (auto [name, line] : {std::pair{"SingTimeLine", &SingTimeLine}, std::pair{"SkillTimeLine", &SkillTimeLine}}) {
    const SceneObject* node = Object().FindChild(name);
    if (!node) continue;
    *line = node->GetComponentsInChildren<SkillTimePoint>(true);
    // FillUpEventCache walks the line once and groups neighbours of equal time, so it needs
    // ascending order. The stable sort keeps points of equal time in the order they were found,
    // which is the order their events fire in.
    std::ranges::stable_sort(*line, {}, &SkillTimePoint::TimePoint);
  }
}

void SkillBehaviour::OnCreated() {
  // A copy takes its timelines and the room of its lists when it is made (a
  // pooled copy while the battle loads), not at its first binding in the
  // middle of a fight. The reference nodes' names are kept now (also those
  // of events their time points link when activated); the nodes themselves
  // are found on the attacker at binding.
  CollectTimeLines();
  PreParseEvent(true);
  ReserveLists();
}

// _avatar is the attacker's own object, in which the launch points are looked up; the dashes move
// the actor's Avatar() instead. An object without an actor leaves _attackerActor and _animator
// null, which is why later steps test both.
void SkillBehaviour::InitAttackerData(SceneObject& attacker) {
  CollectTimeLines();
  _avatar = &attacker;
  _attackerActor = attacker.GetComponent<Actor>();
  _animator = _attackerActor ? _attackerActor->ActorAnimator() : nullptr;
  FindLaunchTrans();
  PreParseEvent(false);
  ReserveLists();
}

void SkillBehaviour::ReserveLists() {
  // The performances' lists get their storage before the first performance.
  _lockedTargets.reserve(kLockedTargetCapacity);
  // A group can at most hold a whole line, so the longer line bounds both lists: with 3 sing
  // points and 7 output points, room for 7 covers either phase.
  const std::size_t points = std::max(SingTimeLine.size(), SkillTimeLine.size());
  _eventCache.reserve(points);
  _eventGroup.reserve(points);
}

void SkillBehaviour::FindLaunchTrans() {
  if (!_avatar) return;
  if (NeedMultiLaunchTrans) {
    MultiLaunchTrans.clear();
    // A path that is not found still adds a null entry, so positions in MultiLaunchTrans match
    // those in MultiLaunchTransPath. GetCurrentLaunch can therefore return null for one turn of
    // the rotation.
    for (const std::string& path : MultiLaunchTransPath) {
      SceneObject* found = _avatar->FindChild(path);
      MultiLaunchTrans.push_back(found ? &found->GetTransform() : nullptr);
    }
  } else if (!LaunchPointTransPath.empty()) {
    SceneObject* found = _avatar->FindChild(LaunchPointTransPath);
    LaunchPointTrans = found ? &found->GetTransform() : nullptr;
  }
}

Transform* SkillBehaviour::GetCurrentLaunch() {
  if (!NeedMultiLaunchTrans) return LaunchPointTrans;
  if (MultiLaunchTrans.empty()) return nullptr;
  // The index wraps on the next call rather than after its increment, so a list that became
  // shorter at a new binding is covered too. Three points give 0, 1, 2, 0. Reset leaves
  // _launchFlag alone, so the rotation carries on into the next performance.
  if (_launchFlag >= MultiLaunchTrans.size()) _launchFlag = 0;
  return MultiLaunchTrans[_launchFlag++];
}

// --- showcase performances

void SkillBehaviour::InitActorDataForRelax(SceneObject& avatar) {
  _avatar = &avatar;
  // Only the first entry belongs to the model; dummy targets behind it are kept.
  if (AttackTargets.empty()) AttackTargets.push_back(&avatar);
  else AttackTargets.front() = &avatar;
}

void SkillBehaviour::StartPerformingForRelax() {
  if (!_avatar) {
    zarn::engine::Log::Error("skill behaviour {}: a showcase performance without a model", Object().Name());
    return;
  }
  // Must come before ReadyToFillUpCache, which does nothing unless the state is ReadyToGo.
  Reset();
  // Outside battle rules: nothing of an earlier battle performance may send
  // effects or launch warheads at its targets.
  _currentSkill.reset();
  _skillItem = SkillItem();
  _lockedTargets.clear();
  Speed = 1;
  // The actor has to exist and have its avatar before InitAttackerData, which reads the actor and
  // its animator from the model.
  if (!_avatar->GetComponent<Actor>()) _avatar->AddComponent<Actor>()->BindOwnAvatar();
  InitAttackerData(*_avatar);
  ReadyToFillUpCache();
  RefreshSkillState();
}

// --- beginning a performance

void SkillBehaviour::StartPerforming(const std::shared_ptr<Skill>& currentSkill, const ActorList& attackTargets) {
  IsInPreView = false;
  // Comes first because it stops the routines of the previous performance and raises _generation.
  // The warnings spawned below carry the new number; raised after them, it would mark them as
  // belonging to an older performance.
  Reset();
  CopyTargets(attackTargets, _lockedTargets);
  _currentSkill = currentSkill;
  if (currentSkill) {
    _skillItem = currentSkill->Item;
    if (_attackerActor) {
      ContinuousInterval = _attackerActor->GetSkillEffectIntervalRate(*currentSkill);
      _guideDuration = _attackerActor->GetSkillGuideDurationRate(*currentSkill);
    }
    // Speed scales the timeline counter only: at 2, a time point of 1.0 is reached after half a
    // second. Dashes and the rhythm of repeated jobs run on unscaled values.
    Speed = _skillItem->IsCanExpedite ? currentSkill->ExpediteSpeed : 1.0f;
    // Any count above 1 turns the attack job into a routine that repeats it; a skill with a bullet
    // count limit strikes once per job.
    ContinuousCount = _skillItem->IsBulletCountLimit ? 1.0f : static_cast<float>(currentSkill->EffectCount);
  }
  if (BossSkillBehaviour* boss = _bossSkillBehaviour.Get()) boss->StartPerforming();
  ShowTargetWarning();
  ShowSkillWarning();
  ReadyToFillUpCache();
  // Runs a group placed at time 0 within this call instead of a frame later.
  RefreshSkillState();
}

void SkillBehaviour::OnFirstFrame() { _bossSkillBehaviour = GetComponent<BossSkillBehaviour>(); }

void SkillBehaviour::SetLockedTargets(const ActorList& targets) { CopyTargets(targets, _lockedTargets); }

void SkillBehaviour::ChangeSkillTargets(const ActorList& targets) {
  CopyTargets(targets, _lockedTargets);
  if (_lockedTargets.empty()) {
    if (_attackerActor) _attackerActor->StopSkillAttack();
    return;
  }
  // The replacement counts as an explosion, so a move event that comes afterwards finds the dash
  // already ordered and does not park the timeline for it.
  ++_explosionFlag;
  StartDash(_lockedTargets.front(), _explosionFlag);
}

// --- warnings

void SkillBehaviour::Spawn(const std::string& url, const Vector3& pos, const Quaternion& rot, SceneObject* parent, bool visible,
                           std::function<void(SceneObject*)> arrived) {
  // The copy may arrive later: it is kept only while this performance runs.
  const ActorWarheads::StillWanted performing = [](const zarn::engine::Component& owner, std::uint64_t generation) {
    return static_cast<const SkillBehaviour&>(owner)._generation == generation;
  };
  Actor::Services().Warheads->SpawnFor(*this, performing, _generation, url, pos, rot, parent, visible, std::move(arrived));
}

void SkillBehaviour::StoreObject(SceneObject* object) {
  if (!object) return;
  if (ActorAvatarSource* source = Actor::Services().Avatars.get()) source->Store(object, 0);
}

void SkillBehaviour::ShowTargetWarning() {
  if (!_skillItem.IsBuilt()) return;
  const Hero* hero = _attackerActor ? _attackerActor->GetHero().get() : nullptr;
  std::shared_ptr<const TextRows> bySkin;
  // The shared pointer is held outside the branch because `rows` refers into it for the whole
  // loop. Rows for the hero's skin replace the common ones; without a hero or such rows the
  // skill's own list is used.
  if (hero) bySkin = _skillItem.TargetWaringEffectBySkin(hero->SkinId());
  const TextRows& rows = hero && bySkin ? *bySkin : _skillItem->TargetWaringEffect;
  for (const std::vector<std::string>& row : rows) {
    if (row.size() < 2) continue;
    int part = 0;
    // A row is the template path followed by a body part index as text. std::stoi throws on text
    // without a leading number and on values out of int's range; that costs this row only, and the
    // others still show.
    try {
      part = std::stoi(row[1]);
    } catch (const std::exception&) {
      zarn::engine::Log::Error("skill {}: target warning row with body part \"{}\"", _skillItem->ItemID, row[1]);
      continue;
    }
    for (Actor* target : _lockedTargets) {
      if (!target) continue;
      Transform* node = target->GetActorPartByIndex(part);
      if (!node) continue;
      Spawn(row[0], node->Position(), target->GetTransform().Rotation(), &node->Object(), true,
            [this](SceneObject* copy) { _warningEffectAtTarget.push_back(copy); });
    }
  }
}

void SkillBehaviour::ShowSkillWarning() {
  if (!NeedWarning || !_avatar) return;
  const Vector3 attacker = _avatar->GetTransform().Position();
  for (Actor* target : _lockedTargets) {
    if (!target) continue;
    const Vector3 at = target->GetTransform().Position();
    // There is one marker per target even when they all stand at the attacker: the rotation comes
    // from that target's position, so the markers differ in direction.
    Spawn(WarningTemplate, WarheadOnAttacker ? attacker : at, ZarnAux::CtrlUtilities::LookRotationForXZ(at, attacker), nullptr, true,
          [this](SceneObject* copy) { _warningList.push_back(copy); });
  }
}

void SkillBehaviour::DestoryTargetWarning() {
  for (SceneObject* copy : _warningEffectAtTarget) StoreObject(copy);
  // Emptied along with the return, so that a second call, such as an interruption after the attack
  // job, does not hand the same copies back twice.
  _warningEffectAtTarget.clear();
}

void SkillBehaviour::ClearSkillWarning() {
  for (SceneObject* copy : _warningList) StoreObject(copy);
  _warningList.clear();
}

// --- timelines

void SkillBehaviour::ReadyToFillUpCache() {
  // Guards against starting twice: only Reset brings the state back to ReadyToGo. A
  // SkillTypes::None action passes the guard but matches no case, so its timelines stay still.
  if (_state != SkillStates::ReadyToGo) return;
  switch (SkillType) {
    case SkillTypes::SingOneShot:
    case SkillTypes::SingContinuous:
      FillUpEventCache(SkillBehaviourPhases::Sing);
      _state = SkillStates::Singing;
      WantFrames();
      break;
    case SkillTypes::DirectOneShot:
    case SkillTypes::DirectContinuous:
      FillUpEventCache(SkillBehaviourPhases::Output);
      _state = SkillStates::Outputting;
      WantFrames();
      break;
    default: break;
  }
}

// Loads the next group of equal time points and moves the phase's pointer past it. With points at
// 0.5, 0.5 and 1.2, the first call caches two events and sets the trigger time to 0.5, the second
// caches the one at 1.2. On a used-up line the cache is left empty and _nextTriggerTimePoint keeps
// its last value.
void SkillBehaviour::FillUpEventCache(SkillBehaviourPhases phase) {
  _eventCache.clear();
  const std::vector<SkillTimePoint*>& line = phase == SkillBehaviourPhases::Sing ? SingTimeLine : SkillTimeLine;
  int& pointer = phase == SkillBehaviourPhases::Sing ? _singEventPointer : _outputEventPointer;
  const int size = static_cast<int>(line.size());
  if (pointer >= size) return;
  _nextTriggerTimePoint = line[pointer] ? line[pointer]->TimePoint : 0;
  while (pointer < size) {
    const SkillTimePoint* point = line[pointer];
    const float time = point ? point->TimePoint : 0;
    // The comparison is exact, so points share a group only if their stored times are identical;
    // 0.5 and 0.501 make two groups.
    if (time != _nextTriggerTimePoint) break;
    if (point && point->Event) _eventCache.push_back(point->Event);
    ++pointer;
  }
}

void SkillBehaviour::OnFrame() {
  // A behaviour that neither sings, outputs nor draws lines has nothing to do
  // each frame: it leaves the frame walk until it does (most behaviours of a
  // battle wait for their unit's next cast most of the time).
  if (_state != SkillStates::Singing && _state != SkillStates::Outputting && _lineEffectEvent.empty()) {
    // Code that sets Singing or Outputting, or adds a line effect, has to call WantFrames, or the
    // counter stands still after this.
    zarn::engine::SetOnFrameWanted(*this, false);
    return;
  }
  // The counter stops along with the events, so a held battle resumes at the same point of the
  // timeline and no group is skipped.
  if (!Actor::Services().Battle->SkillTimelinesRun()) return;
  IncreaseTimeCounter();
  RefreshSkillState();
  RefreshLineEffect();
}

void SkillBehaviour::WantFrames() noexcept { zarn::engine::SetOnFrameWanted(*this, true); }

void SkillBehaviour::IncreaseTimeCounter() {
  // In the other states the counter holds its value; during MoveToTarget this is what keeps the
  // timeline waiting for the dash. A frame of 0.02 s at Speed 1.5 adds 0.03.
  if (_state == SkillStates::Singing || _state == SkillStates::Outputting) _timeCounter += zarn::engine::Time::DeltaTime() * Speed;
}

void SkillBehaviour::RefreshSkillState() {
  if (_state == SkillStates::Singing) PerformSing();
  else if (_state == SkillStates::Outputting) PerformOutput();
}

void SkillBehaviour::PerformSing() {
  // One due group per frame: a group whose events are all past stays in the
  // cache until the counter passes the end of the phase.
  if (_timeCounter <= TimeOfSing) {
    if (!_eventCache.empty() && _timeCounter >= _nextTriggerTimePoint) {
      ExecuteEventsInCache();
      FillUpEventCache(SkillBehaviourPhases::Sing);
    }
    return;
  }
  // Loading the output group clears the cache, so a sing group still waiting at this point is
  // dropped.
  OnSingingFinished();
}

void SkillBehaviour::OnSingingFinished() {
  FillUpEventCache(SkillBehaviourPhases::Output);
  _state = SkillStates::Outputting;
  WantFrames();
  // Output time points count from the start of their phase. What the counter ran past TimeOfSing
  // is not carried over, and the first output group is looked at on the next refresh.
  _timeCounter = 0;
}

void SkillBehaviour::PerformOutput() {
  // The end is tested before the group, so a group that falls due only after TimeOfOutput is not
  // run.
  if (_timeCounter > TimeOfOutput) {
    OnOutputtingFinished();
    return;
  }
  if (!_eventCache.empty() && _timeCounter >= _nextTriggerTimePoint) {
    ExecuteEventsInCache();
    // After a dash hold this next group runs on the dash's arrival.
    FillUpEventCache(SkillBehaviourPhases::Output);
  }
}

void SkillBehaviour::ExecuteEventsInCache() {
  // A handler may change the cache: work on a copy of the group, in storage
  // taken out of the member while in use so a nested run gets its own.
  std::vector<SkillEvent*> group = std::move(_eventGroup);
  group.assign(_eventCache.begin(), _eventCache.end());
  for (SkillEvent* e : group) ParseEvent(*e);
  group.clear();
  _eventGroup = std::move(group);
}

void SkillBehaviour::OnOutputtingFinished() {
  // A shuttle attacker stands away from its place when the output ends, so it is sent home; -1 is
  // the flag value MoveToTarget reads as the way back. The state is set first, so a repeated
  // finish does not start a second trip.
  if (_skillItem->IsShuttle) {
    if (_state != SkillStates::Finished) {
      _state = SkillStates::Finished;
      StartDash(_attackerActor, -1);
    }
  } else {
    _state = SkillStates::Finished;
  }
  const ActorBuffState* buffs = _attackerActor ? _attackerActor->BuffState() : nullptr;
  // A frozen actor keeps its animator speed, since setting 1 here would set it moving again.
  if (buffs && !buffs->IsFreeze() && _animator) _animator->SetSpeed(1);
}

void SkillBehaviour::EventFunction_MoveToTarget() {
  ++_moveToTargetFlag;
  // Both counters start at -1. If the move event comes first it becomes 0 against -1, and the
  // timeline parks until the dash lands. If the attack job has already raised _explosionFlag to 0,
  // the test 0 < 0 fails and the timeline runs on.
  if (_explosionFlag < _moveToTargetFlag) _state = SkillStates::MoveToTarget;
}

// --- attack jobs

void SkillBehaviour::StartSkillAttack() {
  // Reset sets this flag again, so one performance passes here once however often its attack is
  // triggered; StartMultiSkillAttack skips the test.
  if (!_isPerforming) return;
  _isPerforming = false;
  DoSkillAttackJob();
}

void SkillBehaviour::StartMultiSkillAttack() { DoSkillAttackJob(); }

void SkillBehaviour::DoSkillAttackJob() {
  // Warheads and direct effects exclude each other: an action with templates sends no effects
  // here, even when NeedInstantiateBullet holds the launch back. The markers are cleared and the
  // channel animation triggered in either case.
  if (WarHeadTemplates.empty()) {
    if (_currentSkill) StartSendSkillBuff();
  } else if (NeedInstantiateBullet()) {
    StartInstantiateWarHead();
  }
  DestoryTargetWarning();
  if (NeedWarning) ClearSkillWarning();
  TriggerContinueAnimation();
}

bool SkillBehaviour::NeedInstantiateBullet() const {
  if (Actor::Services().Battle->IsPVEBattle()) return true;
  return (!_skillItem->NeedFixedBulletPos && !_skillItem->BulletNeedRotate);
}

void SkillBehaviour::StartInstantiateWarHead() {
  // A single launch happens within the call. Repeats go through a routine whose handle is kept, so
  // that Reset and StopSkillAttack can cut off the remaining ones.
  if (ContinuousCount > 1) _warHeadRoutine = StartRoutine(RepeatJob(true));
  else DoInstantiateWarHeadJob();
}

void SkillBehaviour::StartSendSkillBuff() {
  if (ContinuousCount > 1) _buffRoutine = StartRoutine(RepeatJob(false));
  else DoSendSkillBuffJob();
}

zarn::engine::Routine SkillBehaviour::RepeatJob(bool warheads) {
  // Each wait is measured from the start, so that frame lengths do not add up.
  const double start = zarn::engine::Time::Now();
  for (int i = 0; ContinuousCount > static_cast<float>(i);) {
    ++i;
    if (warheads) DoInstantiateWarHeadJob();
    else DoSendSkillBuffJob();
    // With an interval of 0.5, the first wait is 0.5. If the routine wakes late, at 0.52, the next
    // wait is 1.0 - 0.52 = 0.48, which puts the third job back at 1.0. The wait also follows the
    // last job, before the loop ends.
    co_await WaitSeconds(static_cast<double>(ContinuousInterval) * i - (zarn::engine::Time::Now() - start));
  }
}

void SkillBehaviour::DoInstantiateWarHeadJob() {
  // The order of the tests matters: IsAttackTargetsExist uses the actor without checking it, and
  // may replace the locked targets, so it has to come last and before the list is walked.
  if (!_attackerActor || _attackerActor->IsDead() || !IsAttackTargetsExist()) return;
  ++_explosionFlag;
  const auto index = static_cast<std::size_t>(_explosionFlag);
  // After the first templates are used up, the front one serves for the rest: with two templates,
  // explosions 0, 1, 2 and 3 use the first, second, first and first.
  CurrentWarHead = index < WarHeadTemplates.size() ? WarHeadTemplates[index] : WarHeadTemplates.front();
  // Fixed positions launch BulletCount warheads at each target, at least one even if the count is
  // 0. Two targets with three bullets make six InstantiateWarHead calls.
  const int bullets = _currentSkill && _skillItem->NeedFixedBulletPos ? std::max(1, _skillItem->BulletCount) : 1;
  // The target count is read again at each step: a launch may change the list.
  for (std::size_t t = 0; t < _lockedTargets.size(); ++t)
    for (int b = 0; b < bullets; ++b) InstantiateWarHead(_explosionFlag, b, static_cast<int>(t));
}

void SkillBehaviour::DoSendSkillBuffJob() {
  const bool shuttle = _skillItem->IsShuttle;
  const bool running = _state != SkillStates::Interrupted && _state != SkillStates::Finished;
  if (!Actor::Services().Battle->IsClientBattle() && shuttle && running) {
    ++_explosionFlag;  // the server's target changes drive the dashes
    return;
  }
  if (!_attackerActor || _attackerActor->IsDead() || !IsAttackTargetsExist()) return;
  ++_explosionFlag;
  SkillEffectManager* effects = _attackerActor->GetComponent<SkillEffectManager>();
  // A send may change the locked targets: walk a copy, on the stack (there
  // are never more than the capacity).
  std::array<Actor*, kLockedTargetCapacity> targets{};
  const std::size_t count = std::min(_lockedTargets.size(), targets.size());
  std::copy_n(_lockedTargets.begin(), count, targets.begin());
  for (Actor* target : std::span(targets.data(), count)) {
    if (effects) effects->SendSkillBuff(_currentSkill, target, _explosionFlag, nullptr, SkillEffectiveTimeTypes::Common, 0);
    // The state is read again after each send, because an effect may have ended or interrupted the
    // performance, and a dash started then would move the attacker afterwards. Without an effect
    // manager the dash still takes place.
    if (shuttle && _state != SkillStates::Interrupted && _state != SkillStates::Finished) StartDash(target, _explosionFlag);
  }
}

// More than a test: it may choose new targets, and on failure it stops the attacker's skill before
// returning false. Outside a client battle, or without a skill, it accepts the list as it stands.
bool SkillBehaviour::IsAttackTargetsExist() {
  if (!Actor::Services().Battle->IsClientBattle() || !_currentSkill) return true;
  FindAttackTargetsAI* search = _attackerActor->GetFindAttackTargetsAI();
  if (_skillItem->SpecialType == SkillSpecialArgTypes::ReLockTargets) {
    if (search) {
      const ActorList found = search->FindAttackTargets(*_skillItem, _currentSkill->TargetCount);
      if (!found.empty()) {
        // The actor's list and this copy are both replaced, so that actor and behaviour keep
        // aiming at the same targets.
        _attackerActor->SetLockedTargets(found);
        _attackerActor->NoticeLockedTargets();
        CopyTargets(found, _lockedTargets);
        return true;
      }
    }
    FailAttack();
    return false;
  }
  if (!_skillItem->IsShuttle) return true;
  if (!_lockedTargets.empty()) {
    Actor* first = _lockedTargets.front();
    Actor* candidate = nullptr;
    if (_explosionFlag == 0) candidate = first;
    else if (search && first)
      candidate = search->FindRandomTargetByRange(first, static_cast<BattleSide>(_skillItem->TargetSide), _skillItem->FindNextTargetRange, nullptr);
    if (candidate) {
      // The choice becomes the only locked target, so a shuttle strike hits one actor and the next
      // search starts out from it. If the search finds nobody, the current target is kept while it
      // lives.
      _lockedTargets = {candidate};
      return true;
    }
    if (first && !first->IsDead()) {
      _lockedTargets = {first};
      return true;
    }
    _lockedTargets.clear();
    StartDash(_attackerActor, -1);
  }
  FailAttack();
  return false;
}

void SkillBehaviour::FailAttack() {
  _attackerActor->StopSkillAttack();
  _attackerActor->TurnOnBattleState(Actor::InCheckPointBattleState::InAttackinterval);
}

// --- shuttle dashes

void SkillBehaviour::StartDash(Actor* target, int explosionFlag) {
  // A dash home passes the attacker itself as target, just to get past this null test;
  // MoveToTarget does not aim at it.
  if (!target || !IsActiveAndEnabled()) return;
  // Two dashes would both write the avatar's position. The new one takes over and starts from
  // wherever the old one left the avatar.
  if (_moveToTargetRoutine) StopRoutine(_moveToTargetRoutine);
  _moveToTargetRoutine = StartRoutine(MoveToTarget(target, explosionFlag));
}

void SkillBehaviour::ShowAttackerOverhead(bool shown) {
  if (!_attackerActor) return;
  ActorHud& hud = *Actor::Services().Hud;
  if (shown) hud.ShowNumberFloating(*_attackerActor);
  else hud.HideNumberFloating(*_attackerActor, TimeOfOutput);
  hud.HPDisplay(*_attackerActor, shown);
}

zarn::engine::Routine SkillBehaviour::MoveToTarget(Actor* target, int explosionFlag) {
  SceneObject* avatar = _attackerActor ? _attackerActor->Avatar() : nullptr;
  if (!avatar) co_return;
  Transform& t = avatar->GetTransform();
  const float duration = _skillItem->MoveToTargetDuration;
  const bool out = explosionFlag != -1;
  Vector3 goal;
  // The raw pointer is used only before the first wait. The target may be gone by the time the
  // avatar lands, so the arrival goes through the handle. The goal is fixed here as well: a target
  // that moves on is not followed.
  zarn::engine::Handle<Actor> aim(target);
  if (out) {
    ShowAttackerOverhead(false);
    const Transform& targetTransform = target->GetTransform();
    Vector3 offset;
    switch (Actor::Services().Battle->Random().Range(1, 5)) {
      case 1: offset = targetTransform.Forward() * -1.0f; break;
      case 2: offset = targetTransform.Forward(); break;
      case 3: offset = targetTransform.Right(); break;
      default: offset = targetTransform.Right() * -1.0f; break;
    }
    const Transform* body = target->GetActorPartByIndex(kBodyLocator);
    goal = (body ? body->Position() : targetTransform.Position()) + offset;
  }
  // Zero width and depth hide the avatar while it travels. Each ending has to undo this: arrival
  // sets full scale, the way home restores OldLocalScale, and StopSkillAttack does so for a dash
  // it cuts short.
  t.SetLocalScale(Vector3(0, 1, 0));
  // The avatar moves in a straight line over the dash's length, in world
  // space going out and back to its local origin going home.
  const Vector3 from = out ? t.Position() : t.LocalPosition();
  const Vector3 to = out ? goal : Vector3();
  for (double passed = 0; passed < duration;) {
    co_await WaitFrame{};
    passed += zarn::engine::Time::DeltaTime();
    // Capped so that a long frame does not overshoot: with a duration of 0.2 and frames of 0.15,
    // the fraction goes 0.75, then 1. A duration of 0 skips the loop, and the lines after it place
    // the avatar directly.
    const float f = duration > 0 ? static_cast<float>(std::min(1.0, passed / duration)) : 1.0f;
    if (out) t.SetPosition(Vector3::Lerp(from, to, f));
    else t.SetLocalPosition(Vector3::Lerp(from, to, f));
  }
  if (out) {
    t.SetPosition(to);
    if (Actor* arrived = aim.Get()) t.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(arrived->GetTransform().Position(), t.Position()));
    t.SetLocalScale(Vector3(1, 1, 1));
    _state = SkillStates::Outputting;
    WantFrames();
    // Jumps to the next group, however long the dash took. With the move event at 0.4 and the next
    // group at 0.9, landing sets the counter to 0.9 and PerformOutput runs that group at once.
    _timeCounter = _nextTriggerTimePoint;
    PerformOutput();
  } else {
    t.SetLocalPosition(Vector3());
    t.SetLocalRotation(Quaternion::Identity());
    if (_attackerActor) t.SetLocalScale(_attackerActor->OldLocalScale);
    ShowAttackerOverhead(true);
  }
}

// --- channel animation

void SkillBehaviour::TriggerContinueAnimation() {
  if (_continueAniName.empty()) return;
  const std::string stop = _continueAniName + "_stop";
  if (_animator) {
    _animator->SetTrigger(_continueAniName);
    // A stop trigger left from an earlier channel could otherwise end the new one right after it
    // starts.
    _animator->ResetTrigger(stop);
  }
  // A further attack job during the channel starts the wait afresh, so the idle trigger comes a
  // full duration after the latest job.
  if (_animationRoutine) StopRoutine(_animationRoutine);
  _animationRoutine = StartRoutine(TriggerIdleAnimation(stop, _currentSkill ? _guideDuration : kDefaultGuideDuration));
}

// The trigger name is taken by value because the routine outlives the caller's local string.
// Clearing _continueAniName at the end keeps later attack jobs from starting the channel again
// until a name is set.
zarn::engine::Routine SkillBehaviour::TriggerIdleAnimation(std::string stopTrigger, float wait) {
  co_await WaitSeconds(wait);
  if (_animator) _animator->SetTrigger(stopTrigger);
  _continueAniName.clear();
}

// --- reset and stop

void SkillBehaviour::StopSkillRoutines() {
  for (RoutineHandle* handle : {&_warHeadRoutine, &_buffRoutine, &_moveToTargetRoutine, &_animationRoutine}) {
    if (*handle) StopRoutine(*handle);
    *handle = {};
  }
}

// Stops what is running and rewinds both timelines, but keeps the skill, the locked targets and
// the binding; the start methods replace those themselves. The flags go to -1 so that the first
// explosion and the first move event both count as 0.
void SkillBehaviour::Reset() {
  ++_generation;
  _timeCounter = 0;
  _singEventPointer = 0;
  _outputEventPointer = 0;
  _state = SkillStates::ReadyToGo;
  _explosionFlag = -1;
  _moveToTargetFlag = -1;
  _nextTriggerTimePoint = 0;
  _isPerforming = true;
  _eventCache.clear();
  StopSkillRoutines();
  ClearParticles();
  ClearSkillWarning();
  StopPlayingAudios();
  ClearLineParticle();
}

void SkillBehaviour::StopSkillAttack() {
  const ActorBuffState* buffs = _attackerActor ? _attackerActor->BuffState() : nullptr;
  if (buffs && !buffs->IsFreeze()) _attackerActor->SetAnimatorAttackSpeed(1);
  _state = SkillStates::Interrupted;
  _isPerforming = false;
  if (_animator) {
    // The pending attack trigger is withdrawn before Idle is set, so the animator does not play
    // the attack after the interruption.
    _animator->ResetTrigger(_currentAniName);
    _animator->SetTrigger("Idle");
  }
  // Has to come before the avatar is put back below, or a dash still running would move it away
  // again on its next frame.
  StopSkillRoutines();
  ClearParticles();
  ClearSkillWarning();
  DestoryTargetWarning();
  StopPlayingAudios();
  ClearLineParticle();
  SceneObject* avatar = _attackerActor ? _attackerActor->Avatar() : nullptr;
  // An interrupted shuttle returns in one step instead of dashing: position, scale and rotation
  // are restored here because the stopped routine no longer does it.
  if (_skillItem->IsShuttle && avatar) {
    Transform& t = avatar->GetTransform();
    t.SetLocalPosition(Vector3());
    t.SetLocalScale(_attackerActor->OldLocalScale);
    t.SetLocalRotation(Quaternion::Identity());
    ShowAttackerOverhead(true);
  }
}

// --- template values

void SkillBehaviour::Deserialize(const zarn::io::Json& fields) {
  // Each field falls back to its present value, so a template needs to name only what differs. The
  // launch paths and NeedMultiLaunchTrans take effect at the next binding, when FindLaunchTrans
  // reads them.
  SkillType = static_cast<SkillTypes>(fields.value("SkillType", static_cast<int>(SkillType)));
  AttackType = static_cast<AttackTypes>(fields.value("AttackType", static_cast<int>(AttackType)));
  TimeOfSing = fields.value("TimeOfSing", TimeOfSing);
  TimeOfOutput = fields.value("TimeOfOutput", TimeOfOutput);
  WarHeadTemplates = fields.value("WarHeadTemplates", WarHeadTemplates);
  // The warhead in hand is always one of these: its storage is made with the
  // behaviour, not at its first launch.
  for (const std::string& name : WarHeadTemplates) CurrentWarHead.reserve(name.size());
  LaunchPointTransPath = fields.value("LaunchPointTransPath", LaunchPointTransPath);
  IsGuidance = fields.value("IsGuidance", IsGuidance);
  WarheadOnAttacker = fields.value("WarheadOnAttacker", WarheadOnAttacker);
  NeedWarning = fields.value("NeedWarning", NeedWarning);
  WarningTemplate = fields.value("WarningTemplate", WarningTemplate);
  NeedMultiLaunchTrans = fields.value("NeedMultiLaunchTrans", NeedMultiLaunchTrans);
  MultiLaunchTransPath = fields.value("MultiLaunchTransPath", MultiLaunchTransPath);
}

}  // namespace ZarnGamePlay
