/*
 * Maintains a growing and shrinking set of links between actors, drawn on each frame and checked
 * at intervals in client battles. Entry 0 of _lockedTargets is the source, and link i of _warheads
 * leads to entry i + 1, so there is one link fewer than entries. In the scatter, _explosions runs
 * parallel to the links. Growth, breaking and the server's list must all keep these lists in step,
 * because drawing finds its actors purely by index. The ending paths empty the link lists before
 * the warhead itself is ended.
 */
#include "battle/actors/warheads/WarHeadBaseOnSourceChain.h"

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

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

bool Alive(const Actor* a) { return a && !a->IsDead(); }

// The distance between the actors' edges on the ground plane: centres 10 apart with radii 1 and 2
// leave 7. Overlapping actors give a negative gap, which counts as in range.
float Gap(const Actor& a, const Actor& b) {
  return ZarnAux::CtrlUtilities::DistanceForXZ(a.GetTransform().Position(), b.GetTransform().Position()) - a.ActorRadius() - b.ActorRadius();
}

}  // namespace

void WarHeadBaseOnSourceChain::Launch() {
  WarHead::Launch();
  if (IsEnded()) return;
  // The target list must be filled first, since making the first link reads its last entry.
  InitData();
  GenerateWarheadBetweenTargets(true);
  StartRoutine(TimeToDestroyWarHead());
  SendSkillEffect();
}

void WarHeadBaseOnSourceChain::InitData() {
  DestoryWarheads();  // what an earlier use left goes back first
  _isLaunching = true;
  _refreshTimer = 0;
  _findNextTargetTimer = 0;  // a reused warhead grows on its own schedule
  _warheads.reserve(kCapacity);
  _explosions.reserve(kCapacity);
  _lockedTargets.clear();
  _lockedTargets.reserve(kCapacity);
  _lockedTargets.emplace_back(OwnerActor());
  _lockedTargets.emplace_back(Target);
  const Actor* owner = OwnerActor();
  _effectInterval = owner && CurrentSkill ? owner->GetSkillEffectIntervalRate(*CurrentSkill) : 0;
}

zarn::engine::Routine WarHeadBaseOnSourceChain::TimeToDestroyWarHead() {
  co_await zarn::engine::WaitSeconds(DestroyWarHeadTimePoint);
  EndWithEffects();
}

void WarHeadBaseOnSourceChain::EndWithEffects() {
  DestoryWarheads();
  DestoryWarHead(GetTransform().Position(), true, 0);
}

// Expects the new actor to be the last entry of _lockedTargets already, and adds the link that
// leads to it. The effect carries that entry's index, so the first target is sent 1 and the next
// one 2.
void WarHeadBaseOnSourceChain::GenerateWarheadBetweenTargets(bool first) {
  const Actor* owner = OwnerActor();
  const bool visible = !owner || owner->CanBeRenderer();
  NewLink(visible);
  if (IsScatter()) AddExplosionObject(visible);
  RefreshWarheadPosition(_warheads.size() - 1);
  if (!first)
    if (SceneObject* link = _warheads.back().Get())
      if (auto* audio = link->GetComponent<AttackBehaviour>()) audio->ReplayWarheadAudio();
  if (CurrentSkill && !IsBaseOnSkillExplosion)
    SendCommonEffect(_lockedTargets.back().Get(), static_cast<int>(_lockedTargets.size() - 1));
}

void WarHeadBaseOnSourceChain::AddExplosionObject(bool visible) {
  const std::size_t slot = _explosions.size();
  // The slot is taken before the spawn, so the callback has a place to put the copy. If the slot
  // has been removed by the time the copy arrives, the copy is given back at once instead of being
  // left without an owner.
  _explosions.emplace_back();
  Spawn(ExplosionTemplate, Vector3(), Quaternion::Identity(), nullptr, visible, [this, slot](SceneObject* copy) {
    if (slot < _explosions.size()) _explosions[slot] = copy;
    else StoreObject(copy, 0);
  });
}

Vector3 WarHeadBaseOnSourceChain::LinkStart(std::size_t i) const {
  const zarn::engine::Transform* launch = LaunchPointTrans();
  if (i == 0 || IsScatter()) {
    if (launch) return launch->Position();
    const Actor* owner = OwnerActor();
    return owner ? BodyOf(*owner) : GetTransform().Position();
  }
  const Actor* from = _lockedTargets[i].Get();
  return from ? BodyOf(*from) : GetTransform().Position();
}

void WarHeadBaseOnSourceChain::RefreshWarheadPosition(std::size_t i) {
  if (i >= _warheads.size() || i + 1 >= _lockedTargets.size()) return;
  const Actor* to = _lockedTargets[i + 1].Get();
  // A far actor that no longer exists leaves the link as it was last drawn.
  if (!to) return;
  const Vector3 end = BodyOf(*to);
  Draw(_warheads[i].Get(), LinkStart(i), end);
  if (IsScatter() && i < _explosions.size())
    if (SceneObject* explosion = _explosions[i].Get()) explosion->GetTransform().SetPosition(end);
}

void WarHeadBaseOnSourceChain::SendSkillEffect() {
  if (CurrentSkill && IsBaseOnSkillExplosion && CurrentSkill->Item->IsBulletCountLimit) StartRoutine(WaitForSendSkillEffect());
}

zarn::engine::Routine WarHeadBaseOnSourceChain::WaitForSendSkillEffect() {
  // With an EffectCount of 3 and an interval of 0.5, pulses fall at 0, 0.5 and 1 second. A pulse
  // whose caster or first target is gone or dead is skipped but still counted, so the series is
  // not prolonged.
  for (int i = 0; i < CurrentSkill->EffectCount; ++i) {
    Actor* owner = OwnerActor();
    SkillEffectManager* effects = owner ? owner->GetComponent<SkillEffectManager>() : nullptr;
    if (effects && Alive(Target.Get())) {
      const ActorList linked = LockedList();  // the entries as they are now
      // Entry 0 is the source and gets no effect.
      for (std::size_t e = 1; e < linked.size(); ++e)
        effects->SendSkillBuff(CurrentSkill, linked[e], i, &Object(), SkillEffectiveTimeTypes::Common, 0);
    }
    co_await zarn::engine::WaitSeconds(_effectInterval);
  }
}

void WarHeadBaseOnSourceChain::OnFrame() {
  if (!_isLaunching || IsEnded()) return;
  _refreshTimer += zarn::engine::Time::DeltaTime();
  if (_refreshTimer >= _checkTargetStateTimer && Actor::Services().Battle->IsClientBattle()) {
    // The elapsed time is added before the reset, so the growth timer receives the whole interval,
    // including what ran over it.
    _findNextTargetTimer += _refreshTimer;
    _refreshTimer = 0;
    CheckTargetsState();
    if (IsEnded()) return;
  }
  for (std::size_t i = 0; i < _warheads.size(); ++i) RefreshWarheadPosition(i);
}

void WarHeadBaseOnSourceChain::CheckTargetsState() {
  const Actor* owner = OwnerActor();
  if (!Alive(owner)) {
    StopAllRoutines();
    EndWithEffects();
    return;
  }
  for (std::size_t i = 0; i + 1 < _lockedTargets.size(); ++i) {
    // The scatter's beams all start at the caster: each target is measured from it.
    const Actor* from = IsScatter() ? owner : _lockedTargets[i].Get();
    const Actor* to = _lockedTargets[i + 1].Get();
    // A source chain link gets a slack of 0.1: with a ChainRange of 5 it holds up to a gap of 5.1,
    // while a scatter beam breaks above 5.
    const bool broken = !Alive(to) || !from ||
                        (IsScatter() ? Gap(*from, *to) > ChainRange : Gap(*from, *to) - 0.1f > ChainRange);
    if (broken) {
      BlockChainAtIndex(i);
      // The loop stops here because the entries after this one have just been removed.
      break;
    }
  }
  // The source is not counted: with a ChainCount of 3, growth goes on while fewer than three
  // targets are linked.
  const auto linked = static_cast<int>(_lockedTargets.size()) - 1;
  if ((linked < ChainCount || (IsScatter() && ChainCount == 0)) && _findNextTargetTimer > ChainDelayTime) FindNextAttackTarget();
}

void WarHeadBaseOnSourceChain::FindNextAttackTarget() {
  Actor* from = IsScatter() ? OwnerActor() : (_lockedTargets.empty() ? nullptr : _lockedTargets.back().Get());
  FindAttackTargetsAI* search = from ? from->GetFindAttackTargetsAI() : nullptr;
  if (!search || !CurrentSkill) return;
  const ActorList excluded = LockedList();
  Actor* next = search->FindTargetBaseOnSourcesChainType(from, ChainRange, &excluded, *CurrentSkill->Item);
  if (!next) return;
  // Reset only on success, so a search that finds nobody is repeated at the next check without a
  // new ChainDelayTime.
  _findNextTargetTimer = 0;
  _refreshTimer = _checkTargetStateTimer;  // the next check runs on the next frame
  _lockedTargets.emplace_back(next);
  GenerateWarheadBetweenTargets(false);
}

void WarHeadBaseOnSourceChain::RemoveLinkAt(std::size_t i) {
  // The link is retired while its handle is still in the list. Link and explosion are erased at
  // the same index so that the later ones stay paired.
  RetireLink(i);
  _warheads.erase(_warheads.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < _explosions.size()) {
    StoreObject(_explosions[i].Get(), 0);
    _explosions.erase(_explosions.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Keeps entries 0 to i and works from the back, so the remaining indices do not shift. With a
// source, three targets and i = 1, links 2 and 1 go along with the last two targets, and link 0
// stays.
void WarHeadBaseOnSourceChain::BlockChainAtIndex(std::size_t i) {
  while (_lockedTargets.size() > i + 1) {
    const std::size_t last = _lockedTargets.size() - 1;
    _lockedTargets.pop_back();
    if (last - 1 < _warheads.size()) RemoveLinkAt(last - 1);
  }
}

// Clearing both lists makes a repeated call do nothing, which matters because EndWithEffects and
// ReturnSpawned both come through here.
void WarHeadBaseOnSourceChain::DestoryWarheads() {
  for (std::size_t i = 0; i < _warheads.size(); ++i) RetireLink(i);
  _warheads.clear();
  for (const auto& explosion : _explosions) StoreObject(explosion.Get(), 0);
  _explosions.clear();
}

void WarHeadBaseOnSourceChain::OnStopSkillAttack(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!StopSkillAttackMatches(e) || IsEnded()) return;
  // Stopping the routines first keeps a waiting effect pulse or life timer from resuming after the
  // end.
  StopAllRoutines();
  EndWithEffects();
}

void WarHeadBaseOnSourceChain::OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  WarHead::OnPlayAgain(sender, e);
  DestoryWarheads();
}

void WarHeadBaseOnSourceChain::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    EndWithEffects();
    return;
  }
  // The first id stands for the source.
  _lockedTargets.resize(1);
  // An id without an actor still takes an entry, so the later targets keep their indices.
  for (std::size_t k = 1; k < actorIds.size(); ++k) _lockedTargets.emplace_back(Actor::Services().Battle->GetActorByActorId(actorIds[k]));
  while (!_warheads.empty() && _warheads.size() + 1 > _lockedTargets.size()) RemoveLinkAt(_warheads.size() - 1);
  const Actor* owner = OwnerActor();
  // Four ids need three links, so a warhead holding one gets two more. No effect is sent for links
  // made here.
  while (_warheads.size() + 1 < _lockedTargets.size()) {
    NewLink(!owner || owner->CanBeRenderer());
    if (IsScatter()) AddExplosionObject(!owner || owner->CanBeRenderer());
    if (SceneObject* link = _warheads.back().Get())
      if (auto* audio = link->GetComponent<AttackBehaviour>()) audio->ReplayWarheadAudio();
  }
  for (std::size_t i = 0; i < _warheads.size(); ++i) RefreshWarheadPosition(i);
}

}  // namespace ZarnGamePlay
