/*
 * Links actors into a chain that jumps from target to target, drawn as lines between their bodies,
 * in two kinds. WarHeadBaseOnChain sends the effect at each jump and retires its links oldest
 * first; WarHeadBaseOnChainBind holds its targets together until time, death or distance breaks
 * them. Both use _lockedTargets and _warheads, where link i joins entries i and i + 1, so the
 * indices of the two lists must stay aligned. In a client battle a routine searches for the next
 * target; otherwise ChangeBulletTarget supplies it.
 */
#include "battle/actors/warheads/WarHeadBaseOnChain.h"

#include "battle/actors/Actor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/skills/Skill.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;

namespace {

bool Alive(const Actor* a) { return a && !a->IsDead(); }

}  // namespace

// --- links

std::vector<Actor*> WarHeadChainLinks::Entries() const { return LockedList(); }

// Vanished actors are left out, so positions in this list need not match _lockedTargets. Use it to
// exclude actors from a search, not to index links.
ActorList WarHeadChainLinks::LockedList() const {
  ActorList list;
  for (const auto& entry : _lockedTargets)
    if (Actor* a = entry.Get()) list.push_back(a);
  return list;
}

Vector3 WarHeadChainLinks::BodyOf(const Actor& actor) {
  const zarn::engine::Transform* part = actor.GetActorPartByIndex(kBodyBone);
  return part ? part->Position() : actor.GetTransform().Position();
}

void WarHeadChainLinks::NewLink(bool visible) {
  // The slot is reserved before the copy arrives, so link numbers do not depend on loading order.
  // The callback keeps an index rather than a reference because the vector can reallocate; a copy
  // whose slot has gone is stored at once.
  const std::size_t slot = _warheads.size();
  _warheads.emplace_back();
  Spawn(WarHeadTemplate, Vector3(), Quaternion::Identity(), nullptr, visible, [this, slot](SceneObject* copy) {
    if (slot < _warheads.size()) _warheads[slot] = copy;
    else StoreObject(copy, 0);
  });
}

void WarHeadChainLinks::Draw(SceneObject* link, const Vector3& from, const Vector3& to) {
  if (!link) return;
  for (zarn::engine::LineDrawer* line : link->GetComponentsInChildren<zarn::engine::LineDrawer>(true)) line->SetPositions({from, to});
}

void WarHeadChainLinks::RetireLink(std::size_t i) {
  if (i >= _warheads.size()) return;
  if (SceneObject* link = _warheads[i].Get()) {
    // The lines are emptied before the copy goes back, so its next use does not begin with the old
    // points.
    for (zarn::engine::LineDrawer* line : link->GetComponentsInChildren<zarn::engine::LineDrawer>(true)) line->SetPositionCount(0);
    if (auto* audio = link->GetComponent<AttackBehaviour>()) audio->StopPlayingAudios();
    StoreObject(link, 0);
  }
  // The slot stays, empty, so that later links keep their indices. A caller that wants it gone
  // must erase it.
  _warheads[i].Reset();
}

// --- the chain

void WarHeadBaseOnChain::Launch() {
  // The base goes first here: it raises the launch generation that spawned links carry and
  // resolves the owner actor that InitData locks as the first entry.
  WarHead::Launch();
  if (IsEnded()) return;
  InitData();
  GenerateWarheadBetweenTargets(true);
  if (Actor::Services().Battle->IsClientBattle()) StartRoutine(ChainToNextTarget());
}

void WarHeadBaseOnChain::InitData() {
  DestoryWarheadsEffect();  // what an earlier use left goes back first
  _isLaunching = true;
  _isFinished = false;
  _chainIndex = 1;
  _refreshFlag = 0;
  _refreshTimer = 0;
  _warheads.reserve(kCapacity);
  _lockedTargets.clear();
  _lockedTargets.reserve(kCapacity);
  // Entry 0 is the owner and entry 1 the target, so link 0 starts at the attacker and each later
  // jump adds one entry and one link.
  _lockedTargets.emplace_back(OwnerActor());
  _lockedTargets.emplace_back(Target);
}

// Expects the new end to be in _lockedTargets already. With the owner and two targets n is 3: link
// 1 is added and the second target gets the effect with count 2. A link whose copy has not arrived
// yet cannot be drawn here; OnFrame draws it later.
void WarHeadBaseOnChain::GenerateWarheadBetweenTargets(bool first) {
  const std::size_t n = _lockedTargets.size();
  const Actor* owner = OwnerActor();
  NewLink(!owner || owner->CanBeRenderer());
  RefreshWarheadPosition(_warheads.size() - 1);
  Actor* end = _lockedTargets[n - 1].Get();
  if (!ExplosionTemplate.empty() && end) {
    if (ActorAvatarSource* source = Actor::Services().Avatars.get())
      source->Instantiate(ExplosionTemplate, BodyOf(*end), GetTransform().Rotation(), nullptr, !owner || owner->CanBeRenderer(),
                          [](SceneObject* copy) { StoreObject(copy, kExplosionLife); });
    if (_attackBehaviour) _attackBehaviour->PlayExplosionAudio();
  }
  if (!first)
    if (SceneObject* link = _warheads.back().Get())
      if (auto* audio = link->GetComponent<AttackBehaviour>()) audio->ReplayWarheadAudio();
  if (CurrentSkill) SendCommonEffect(end, static_cast<int>(n - 1));
}

void WarHeadBaseOnChain::RefreshWarheadPosition(std::size_t i) {
  if (i >= _warheads.size() || i + 1 >= _lockedTargets.size()) return;
  const Actor* fromActor = _lockedTargets[i].Get();
  const Actor* toActor = _lockedTargets[i + 1].Get();
  if (!toActor) return;
  Vector3 from;
  // The first link prefers the launch point, then the owner's body, then the warhead's own
  // position. A later link has no such fallback: if its near actor is gone it is not redrawn and
  // keeps its last points.
  if (i == 0) {
    const zarn::engine::Transform* launch = LaunchPointTrans();
    from = launch ? launch->Position() : fromActor ? BodyOf(*fromActor) : GetTransform().Position();
  } else if (fromActor) {
    from = BodyOf(*fromActor);
  } else {
    return;
  }
  Draw(_warheads[i].Get(), from, BodyOf(*toActor));
}

zarn::engine::Routine WarHeadBaseOnChain::ChainToNextTarget() {
  // ChainCount includes the opening link. With ChainCount 3 and ChainDelayTime 0.2, searches run
  // after about 0.2 and 0.4 seconds, for three links at most.
  while (_chainIndex < ChainCount) {
    co_await WaitSeconds(ChainDelayTime);
    ++_chainIndex;
    FindNextAttackTarget();
  }
}

void WarHeadBaseOnChain::FindNextAttackTarget() {
  Actor* from = _lockedTargets.empty() ? nullptr : _lockedTargets.back().Get();
  FindAttackTargetsAI* search = from ? from->GetFindAttackTargetsAI() : nullptr;
  Actor* next = nullptr;
  if (search && CurrentSkill) {
    // Passing all locked actors, the owner among them, as excluded keeps the chain from returning
    // to someone it already holds.
    const ActorList excluded = LockedList();
    const int side = CurrentSkill->Item->TargetSide;
    // As seen by the last target: side 2 is its own camp (the caster's
    // opponents when the chain began on one), side 1 its opponents.
    if (side == 0 || side == 1 || side == 2) next = search->FindTargetBaseOnChainType(from, ChainRange, &excluded, BattleSide::Player);
    // TargetSide 0 accepts both sides, but the second is tried only when the first search found
    // nobody.
    if (!next && side == 0) next = search->FindTargetBaseOnChainType(from, ChainRange, &excluded, BattleSide::Enemy);
  }
  if (!next) {
    // No more jumps will come, yet the warhead lives on: OnFrame ends it once the remaining links
    // have been retired.
    _isFinished = true;
    StopAllRoutines();
    return;
  }
  _lockedTargets.emplace_back(next);
  GenerateWarheadBetweenTargets(false);
}

void WarHeadBaseOnChain::OnFrame() {
  if (!_isLaunching || IsEnded()) return;
  const int k = static_cast<int>(_warheads.size());
  // In a client battle this timer retires the links one after another; otherwise it handles just
  // the first, and WaitForResetWarhead takes the later ones. With DestroyWarHeadTimePoint 0.5 and
  // ChainDelayTime 0.2, links 0, 1 and 2 fall due at 0.5, 0.7 and 0.9 seconds, at most one per
  // frame.
  if (Actor::Services().Battle->IsClientBattle() || _refreshFlag == 0) {
    if (_refreshFlag < k && _refreshTimer >= DestroyWarHeadTimePoint + ChainDelayTime * static_cast<float>(_refreshFlag))
      RetireLink(static_cast<std::size_t>(_refreshFlag++));
    _refreshTimer += zarn::engine::Time::DeltaTime();
  }
  for (int i = _refreshFlag; i < k; ++i) RefreshWarheadPosition(static_cast<std::size_t>(i));
  // _refreshFlag is both the next link to retire and the number already retired. Having no links
  // left is not enough to end, since a later jump may add one; the chain must also be finished or
  // have used up ChainCount.
  if (_refreshFlag >= ChainCount || (_refreshFlag >= k && _isFinished)) {
    _isLaunching = false;
    DestoryWarHead(Vector3::Zero(), true, 0);
  }
}

void WarHeadBaseOnChain::DestoryWarheadsEffect() {
  for (std::size_t i = 0; i < _warheads.size(); ++i) RetireLink(i);
  _warheads.clear();
}

zarn::engine::Routine WarHeadBaseOnChain::WaitForResetWarhead() {
  co_await WaitSeconds(DestroyWarHeadTimePoint);
  // If the opening link is still up, it goes together with the next one, taking _refreshFlag from
  // 0 to 2. Otherwise OnFrame has already retired it and a single link goes.
  const bool first = _refreshFlag == 0;
  RetireLink(static_cast<std::size_t>(_refreshFlag++));
  if (first) RetireLink(static_cast<std::size_t>(_refreshFlag++));
}

// One call makes one jump, to the first id in the list. An empty list marks the chain as complete,
// but links already drawn still run out before OnFrame ends the warhead.
void WarHeadBaseOnChain::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    _isFinished = true;
    return;
  }
  _lockedTargets.emplace_back(Actor::Services().Battle->GetActorByActorId(actorIds.front()));
  GenerateWarheadBetweenTargets(false);
  StartRoutine(WaitForResetWarhead());
}

void WarHeadBaseOnChain::OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  // Done before the base handler, which does nothing for a warhead that is not launched; the
  // routines stop in that case too.
  StopAllRoutines();
  _isFinished = true;
  WarHead::OnPlayAgain(sender, e);
}

void WarHeadBaseOnChain::OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  StopAllRoutines();
  _isFinished = true;
  WarHead::OnClearWarhead(sender, e);
}

// --- the bind chain

void WarHeadBaseOnChainBind::Launch() {
  // InitData must come before the base Launch, the reverse of the plain chain. With no DelayTime
  // the base calls DoGSLaunchJob at once, and a later InitData would clear the _isLaunching flag
  // and the routine handle just set there.
  InitData();
  WarHead::Launch();
}

void WarHeadBaseOnChainBind::InitData() {
  DestoryWarheadsEffect();  // what an earlier use left goes back first
  _chainIndex = 1;
  _isLaunching = false;
  // Stays true until the first search begins, so that CheckTargetsState does not release a lone
  // target during the first ChainDelayTime.
  _isFindSecondTarget = true;
  _findNextTargetRoutine = {};
  _lockedTargets.reserve(kCapacity);
  _warheads.reserve(kCapacity);
  _explosions.reserve(kCapacity);
  // The bind begins with the target, not the owner, so one locked actor has a mark but no link.
  if (Actor* target = Target.Get()) {
    _lockedTargets.emplace_back(target);
    AddMark(*target, target->CanBeRenderer());
  }
}

void WarHeadBaseOnChainBind::AddMark(Actor& actor, bool visible) {
  if (ExplosionTemplate.empty()) return;
  // Marks share the index of their entry in _lockedTargets, so the slot is claimed now even if the
  // copy arrives later. Parenting it to the body part makes the mark follow the actor.
  const std::size_t slot = _explosions.size();
  _explosions.emplace_back();
  zarn::engine::Transform* part = actor.GetActorPartByIndex(kBodyBone);
  zarn::engine::Transform& at = part ? *part : actor.GetTransform();
  Spawn(ExplosionTemplate, at.Position(), Quaternion::Identity(), &at.Object(), visible, [this, slot](SceneObject* copy) {
    if (slot < _explosions.size()) _explosions[slot] = copy;
    else StoreObject(copy, 0);
  });
}

// Replaces the base job, so no guidance flight is started. The lifetime begins here, after any
// DelayTime, in client and server battles alike.
void WarHeadBaseOnChainBind::DoGSLaunchJob() {
  _isLaunching = true;
  if (Actor::Services().Battle->IsClientBattle()) {
    SendCommonEffect(Target.Get());
    _findNextTargetRoutine = StartRoutine(ChainToNextTarget());
  }
  StartRoutine(TimeToDestroyWarHead());
}

zarn::engine::Routine WarHeadBaseOnChainBind::ChainToNextTarget() {
  while (_chainIndex < ChainCount) {
    co_await WaitSeconds(ChainDelayTime);
    _isFindSecondTarget = false;
    ++_chainIndex;
    FindNextAttackTarget();
    // An emptied handle is the signal that nobody suitable was found. Returning here ends the
    // search alone and leaves the lifetime routine running, which StopAllRoutines would not.
    if (!_findNextTargetRoutine) co_return;
  }
}

zarn::engine::Routine WarHeadBaseOnChainBind::TimeToDestroyWarHead() {
  co_await WaitSeconds(DestroyWarHeadTimePoint);
  DestroyCurrentWarHead();
}

void WarHeadBaseOnChainBind::FindNextAttackTarget() {
  Actor* from = _lockedTargets.empty() ? nullptr : _lockedTargets.back().Get();
  FindAttackTargetsAI* search = from ? from->GetFindAttackTargetsAI() : nullptr;
  Actor* next = nullptr;
  if (search && CurrentSkill) {
    const ActorList excluded = LockedList();
    // The search is run by the last bound actor, not by the caster, so the caster's TargetSide 1
    // is turned into 2; other values pass unchanged.
    const int side = CurrentSkill->Item->TargetSide == 1 ? 2 : CurrentSkill->Item->TargetSide;
    next = search->FindTargetBaseOnHandInHand(&excluded, *CurrentSkill->Item, static_cast<BattleSide>(side));
  }
  if (next) AddNewTarget(*next);
  else _findNextTargetRoutine = {};  // the chain stops growing but stays
}

void WarHeadBaseOnChainBind::AddNewTarget(Actor& actor) {
  _lockedTargets.emplace_back(&actor);
  SendCommonEffect(&actor);
  NewLink(true);
  AddMark(actor, actor.CanBeRenderer());
  // The new entry and link must both exist by now. With three entries the new link is number 1,
  // between entries 1 and 2, hence the size minus 2.
  RefreshWarheadPosition(_lockedTargets.size() - 2);
}

void WarHeadBaseOnChainBind::RefreshWarheadPosition(std::size_t i) {
  if (i >= _warheads.size() || i + 1 >= _lockedTargets.size()) return;
  SceneObject* link = _warheads[i].Get();
  const Actor* a = _lockedTargets[i].Get();
  const Actor* b = _lockedTargets[i + 1].Get();
  if (!link || !a || !b) return;
  const Vector3 p0 = BodyOf(*a), p1 = BodyOf(*b);
  zarn::engine::Transform& t = link->GetTransform();
  // The link is turned and moved before its points are computed: Draw receives them in the link's
  // local space, and converting them first would use the previous frame's pose.
  t.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(p1, p0));
  t.SetPosition(p0);
  Draw(link, t.InverseTransformPoint(p0), t.InverseTransformPoint(p1));
}

void WarHeadBaseOnChainBind::OnFrame() {
  if (!_isLaunching || IsEnded()) return;
  if (Actor::Services().Battle->IsClientBattle()) CheckTargetsState();
  // CheckTargetsState can end the warhead, so the flag is tested again before the links are
  // redrawn.
  if (IsEnded()) return;
  for (std::size_t i = 0; i < _warheads.size(); ++i) RefreshWarheadPosition(i);
}

void WarHeadBaseOnChainBind::CheckTargetsState() {
  if (!Alive(OwnerActor())) {
    BlockChainAtIndex(0);
    EndWithoutEffects();
    return;
  }
  // A dead entry releases itself and the rest, the lone target too.
  for (std::size_t i = 0; i < _lockedTargets.size(); ++i) {
    const Actor* a = _lockedTargets[i].Get();
    if (!Alive(a)) {
      BlockChainAtIndex(i);
      break;
    }
    if (i + 1 == _lockedTargets.size()) break;
    const Actor* b = _lockedTargets[i + 1].Get();
    // The gap runs from edge to edge on the XZ plane. Centres 6 apart with radii 0.5 and 0.7 give
    // 4.8; less the 0.1 tolerance that is 4.7, which breaks a BlockRange of 4.6 but not one of
    // 4.75.
    const float gap = b ? ZarnAux::CtrlUtilities::DistanceForXZ(a->GetTransform().Position(), b->GetTransform().Position()) - a->ActorRadius() -
                              b->ActorRadius()
                        : 0;
    if (!Alive(b) || gap - 0.1f > BlockRange) {
      // Cutting at i + 1 keeps the entries up to i. Nothing is left behind the cut, so the walk
      // stops.
      BlockChainAtIndex(i + 1);
      break;
    }
  }
  if (_lockedTargets.size() == 1) {
    // A single target may stay if the chain was meant for one, or before the first search.
    // Otherwise it is released as well: when two bound actors are pulled apart, the second goes,
    // then the first, and the warhead ends.
    if (ChainCount == 1 || _isFindSecondTarget) return;
    BlockChainAtIndex(0);
  }
  if (_lockedTargets.empty()) EndWithoutEffects();
}

void WarHeadBaseOnChainBind::EndWithoutEffects() {
  StopAllRoutines();
  DestoryWarheadsEffect();
  DestoryWarHead(GetTransform().Position(), false, 0);
}

// Works from the tail so that lower indices stay valid. With entries A, B, C, D and i = 2, D goes
// with link 2, then C with link 1, leaving A, B and link 0. Erasing the retired slot keeps the
// links one fewer than the entries.
void WarHeadBaseOnChainBind::BlockChainAtIndex(std::size_t i) {
  while (_lockedTargets.size() > i) {
    const std::size_t last = _lockedTargets.size() - 1;
    RemoveActor(last);
    if (!_warheads.empty() && last >= 1) {
      RetireLink(last - 1);
      _warheads.erase(_warheads.begin() + static_cast<std::ptrdiff_t>(last - 1));
    }
  }
}

void WarHeadBaseOnChainBind::RemoveActor(std::size_t j) {
  if (j >= _lockedTargets.size()) return;
  Actor* actor = _lockedTargets[j].Get();
  // A released actor that is still alive gets the skill's Warhead_Disappear effects. A dead or
  // vanished one gets none, but its entry and mark are removed all the same.
  if (Alive(actor) && CurrentSkill) {
    Actor* owner = OwnerActor();
    if (SkillEffectManager* effects = owner ? owner->GetComponent<SkillEffectManager>() : nullptr)
      effects->SendSkillBuff(CurrentSkill, actor, ExplosionFlag, &Object(), SkillEffectiveTimeTypes::Warhead_Disappear, 0);
  }
  _lockedTargets.erase(_lockedTargets.begin() + static_cast<std::ptrdiff_t>(j));
  // The marks stay lined up with the entries.
  if (j < _explosions.size()) {
    StoreObject(_explosions[j].Get(), 0);
    _explosions.erase(_explosions.begin() + static_cast<std::ptrdiff_t>(j));
  }
}

// Clears the entries without sending disappear effects; a caller that wants them sent must run
// BlockChainAtIndex first.
void WarHeadBaseOnChainBind::DestoryWarheadsEffect() {
  for (std::size_t i = 0; i < _warheads.size(); ++i) RetireLink(i);
  _warheads.clear();
  for (const auto& mark : _explosions) StoreObject(mark.Get(), 0);
  _explosions.clear();
  _lockedTargets.clear();
}

void WarHeadBaseOnChainBind::DestroyCurrentWarHead() {
  // Comes first so each living target gets its disappear effects while the entries still exist.
  // The false passed below then avoids sending them once more for Target.
  BlockChainAtIndex(0);
  StopAllRoutines();
  DestoryWarHead(GetTransform().Position(), false, 0);
}

void WarHeadBaseOnChainBind::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    EndWithoutEffects();
    return;
  }
  // The ids are the whole new chain, not one further jump as in the plain chain. Actors dropped
  // this way are not sent disappear effects here.
  _lockedTargets.clear();
  for (const int id : actorIds) _lockedTargets.emplace_back(Actor::Services().Battle->GetActorByActorId(id));
  GenerateWarheadBetweenTargetsForServer();
}

// Matches the links to the new entries, N entries needing N - 1 links. Going from three entries to
// two retires link 1 and mark 2; going from two to four adds links 1 and 2. Links that survive are
// kept and redrawn between the new actors.
void WarHeadBaseOnChainBind::GenerateWarheadBetweenTargetsForServer() {
  const std::size_t entries = _lockedTargets.size();
  while (!_warheads.empty() && _warheads.size() + 1 > entries) {
    const std::size_t last = _warheads.size() - 1;
    RetireLink(last);
    _warheads.pop_back();
    if (last + 1 < _explosions.size()) {
      StoreObject(_explosions[last + 1].Get(), 0);
      _explosions.erase(_explosions.begin() + static_cast<std::ptrdiff_t>(last + 1));
    }
  }
  const Actor* owner = OwnerActor();
  while (entries > 0 && _warheads.size() + 1 < entries) {
    NewLink(!owner || owner->CanBeRenderer());
    // After NewLink the link count equals the index of the entry at the new link's far end, which
    // is the one to mark.
    if (Actor* end = _lockedTargets[_warheads.size()].Get()) AddMark(*end, end->CanBeRenderer());
  }
  for (std::size_t i = 0; i < _warheads.size(); ++i) RefreshWarheadPosition(i);
}

void WarHeadBaseOnChainBind::OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  // Covers both the search and the lifetime routine, so neither fires later on a warhead the base
  // handler leaves alone.
  StopAllRoutines();
  WarHead::OnPlayAgain(sender, e);
}

void WarHeadBaseOnChainBind::OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  StopAllRoutines();
  WarHead::OnClearWarhead(sender, e);
}

}  // namespace ZarnGamePlay
