// The actors' projectile services, filled by the warheads of this module:
// the launch of a placed warhead template, the registry of the warheads the
// server steers, the blockable-warhead rule of the skill effects, and the
// registration of the projectile components for templates.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorServices.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/AttackEvent.h"
#include "battle/actors/warheads/BallisticCurves.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHead.h"
#include "battle/actors/warheads/WarHeadBaseOnChain.h"
#include "battle/actors/warheads/WarHeadBaseOnCollider.h"
#include "battle/actors/warheads/WarHeadBaseOnDistance.h"
#include "battle/actors/warheads/WarHeadBaseOnEject.h"
#include "battle/actors/warheads/WarHeadBaseOnLink.h"
#include "battle/actors/warheads/WarHeadBaseOnPosition.h"
#include "battle/actors/warheads/WarHeadBaseOnRay.h"
#include "battle/actors/warheads/WarHeadBaseOnRotation.h"
#include "battle/actors/warheads/WarHeadBaseOnSourceChain.h"
#include "battle/actors/warheads/WarHeadBaseOnSpecialFly.h"
#include "battle/actors/warheads/WarHeadBaseOnSpread.h"
#include "battle/actors/warheads/WarHeadBaseOnTime.h"
#include "battle/actors/warheads/WarHeadEventRelay.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

using zarn::engine::Component;
using zarn::engine::Handle;
using zarn::engine::SceneObject;

// Every projectile component is registered here, in the file that the
// actors' services always link, so that templates find them by name in any
// program.
ZARN_COMPONENT(AttackBehaviour);
ZARN_COMPONENT(AttackEvent);
// The curves live in another namespace, so each is given its name as a string. Templates look them
// up by that string, so changing it cuts off the templates that use it.
ZARN_COMPONENT_NAMED(OvixAI::Linear, "Linear");
ZARN_COMPONENT_NAMED(OvixAI::Parabolic, "Parabolic");
ZARN_COMPONENT_NAMED(OvixAI::Arc, "Arc");
ZARN_COMPONENT_NAMED(OvixAI::Snake, "Snake");
ZARN_COMPONENT_NAMED(OvixAI::Spiral, "Spiral");
ZARN_COMPONENT_NAMED(OvixAI::Bezier, "Bezier");
ZARN_COMPONENT_NAMED(OvixAI::BezierPower3, "BezierPower3");
ZARN_COMPONENT(GuidanceSystem);
ZARN_COMPONENT(WarHeadBaseOnChain);
ZARN_COMPONENT(WarHeadBaseOnChainBind);
ZARN_COMPONENT(WarHeadBaseOnCollider);
ZARN_COMPONENT(WarHeadBaseOnDistance);
ZARN_COMPONENT(WarHeadBaseOnEject);
ZARN_COMPONENT(WarHeadBaseOnEjectEncircle);
ZARN_COMPONENT(WarHeadBaseOnLink);
ZARN_COMPONENT(WarHeadBaseOnLinkPassage);
ZARN_COMPONENT(WarHeadBaseOnPosition);
ZARN_COMPONENT(WarHeadBaseOnRay);
ZARN_COMPONENT(WarHeadBaseOnRotation);
ZARN_COMPONENT(WarHeadBaseOnSourceChain);
ZARN_COMPONENT(WarHeadBaseOnSourceScatterChain);
ZARN_COMPONENT(WarHeadBaseOnSpecialFly);
ZARN_COMPONENT(WarHeadBaseOnSpread);
ZARN_COMPONENT(WarHeadBaseOnTime);

namespace {

// A free slot of `slots`, reused before the table grows.
template <class Slot> std::uint32_t TakeSlot(std::vector<Slot>& slots, std::vector<std::uint32_t>& free) {
  if (free.empty()) {
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
  }
  // A reused slot still holds fields of its last use, so the caller must write each field it later
  // reads.
  const std::uint32_t slot = free.back();
  free.pop_back();
  return slot;
}

void GiveBack(SceneObject* copy) {
  // Stored without delay; when there is no pool the copy is left as it is.
  if (ActorAvatarSource* pool = Actor::Services().Avatars.get()) pool->Store(copy, 0);
}

// The copy's callback for a slot of the live service: its owner is only
// compared with the live service, never followed, so a copy that arrives after
// the services changed goes back to the pool. Small enough for the callback's
// own storage.
template <void (ActorWarheads::*Arrival)(std::uint32_t, std::uint32_t, SceneObject*)>
ActorAvatarSource::Ready ArrivalOf(const ActorWarheads* owner, std::uint32_t slot, std::uint32_t generation) {
  return [owner, slot, generation](SceneObject* copy) {
    if (!copy) return;
    ActorWarheads* live = Actor::Services().Warheads.get();
    if (live == owner) (live->*Arrival)(slot, generation, copy);
    else GiveBack(copy);
  };
}

}  // namespace

// Saves the request in a slot and asks the avatar source for a copy of the template; Arrive
// continues once the copy is there. An empty template or a missing source ends the launch before a
// slot is taken.
void ActorWarheads::Launch(const WarheadLaunch& launch) {
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (launch.Template.empty() || !source) return;
  // The copy may arrive later: the borrowed objects wait as handles in a slot.
  const std::uint32_t slot = TakeSlot(_pending, _freePending);
  // This reference must not be used once Instantiate has been called: a copy that arrives within
  // the call may launch again, and a growing table moves its entries.
  PendingLaunch& p = _pending[slot];
  // Tells apart the uses of one slot. If slot 3 was taken as generation 7 and later as 9, a copy
  // arriving for 7 no longer matches and goes back to the pool.
  p.Generation = ++_launchGeneration;
  p.Waiting = true;
  p.Attacker = Handle<SceneObject>(launch.Attacker);
  p.CurrentSkill = launch.CurrentSkill;
  p.LaunchPoint = Handle<SceneObject>(launch.LaunchPointTrans ? &launch.LaunchPointTrans->Object() : nullptr);
  // The handle alone turns null both when no launch point was given and when the point has died.
  // This flag lets Arrive start the first case and drop the second.
  p.HadLaunchPoint = launch.LaunchPointTrans != nullptr;
  p.OldTargetPos = launch.OldTargetPos;
  p.CalculateRotation = launch.CalculateRotation;
  p.IsGuidance = launch.IsGuidance;
  p.ExplosionFlag = launch.ExplosionFlag;
  p.AttackTarget = Handle<Actor>(launch.AttackTarget);
  p.ServerBullet = launch.ServerBullet;
  p.BulletKey = launch.BulletKey;
  p.RotateValueInServer = launch.RotateValueInServer;
  p.RevolutionValueInServer = launch.RevolutionValueInServer;
  source->Instantiate(launch.Template, launch.Position, launch.Rotation, nullptr, launch.Visible,
                      ArrivalOf<&ActorWarheads::Arrive>(this, slot, p.Generation));
}

void ActorWarheads::SpawnFor(const WarHead& warhead, std::uint64_t generation, const std::string& url, const zarn::engine::Vector3& pos,
                             const zarn::engine::Quaternion& rot, SceneObject* parent, bool visible,
                             std::function<void(SceneObject*)> arrived) {
  // A copy for an earlier launch, or one that arrives after the end, goes back.
  const StillWanted launching = [](const Component& owner, std::uint64_t launch) {
    // The cast holds because this overload always passes a WarHead as the owner.
    const auto& w = static_cast<const WarHead&>(owner);
    return w.LaunchGeneration() == launch && !w.IsEnded();
  };
  SpawnFor(warhead, launching, generation, url, pos, rot, parent, visible, std::move(arrived));
}

// Keeps the request in a slot until the copy arrives. Spawned then asks `wanted`, with the
// generation given here, whether the owner still has a use for it. Since `arrived` runs only while
// the owner lives, it may reach the owner by a plain pointer.
void ActorWarheads::SpawnFor(const Component& owner, StillWanted wanted, std::uint64_t generation, const std::string& url,
                             const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent,
                             bool visible, std::function<void(SceneObject*)> arrived) {
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (url.empty() || !source) return;
  const std::uint32_t slot = TakeSlot(_spawns, _freeSpawns);
  PendingSpawn& p = _spawns[slot];
  p.Generation = ++_launchGeneration;
  p.Waiting = true;
  // The handle type takes a mutable component; Spawned reads it back as const, so the owner is not
  // changed through it.
  p.Owner = Handle<Component>(const_cast<Component*>(&owner));
  p.Wanted = wanted;
  p.OwnerGeneration = generation;
  p.Arrived = std::move(arrived);
  source->Instantiate(url, pos, rot, parent, visible, ArrivalOf<&ActorWarheads::Spawned>(this, slot, p.Generation));
}

void ActorWarheads::Spawned(std::uint32_t slot, std::uint32_t generation, SceneObject* copy) {
  // Turns away a slot outside the table, one already served and one reused for a later request.
  if (slot >= _spawns.size() || !_spawns[slot].Waiting || _spawns[slot].Generation != generation) {
    GiveBack(copy);
    return;
  }
  PendingSpawn& p = _spawns[slot];
  p.Waiting = false;
  // The slot is free before the callback runs, because the callback may spawn again. That can
  // refill this slot or move the table, so the owner and the callback are taken into locals first
  // and `p` is not touched after the check below.
  _freeSpawns.push_back(slot);
  const Component* owner = p.Owner.Get();
  p.Owner.Reset();
  std::function<void(SceneObject*)> arrived = std::move(p.Arrived);
  // A moved-from std::function has no specified content; setting it to null makes sure the free
  // slot holds no captures.
  p.Arrived = nullptr;
  // The owner is tested first, so `Wanted` is not called with a dead component.
  if (!owner || !p.Wanted(*owner, p.OwnerGeneration)) {
    GiveBack(copy);
    return;
  }
  arrived(copy);
}

// Second half of Launch: finds the waiting slot, fills the copy's AttackBehaviour from it and
// starts it. A copy that cannot start goes back to the pool, and its slot is emptied all the same.
void ActorWarheads::Arrive(std::uint32_t slot, std::uint32_t generation, SceneObject* copy) {
  if (slot >= _pending.size() || !_pending[slot].Waiting || _pending[slot].Generation != generation) {
    GiveBack(copy);
    return;
  }
  PendingLaunch& p = _pending[slot];
  p.Waiting = false;
  // The slot counts as free from here, yet `p` is read until just before StartPerforming, so no
  // step in between may launch.
  _freePending.push_back(slot);
  AttackBehaviour* b = copy->GetComponent<AttackBehaviour>();
  // The attacker must still live, the launch point only if there was one. A launch made without a
  // point passes; one whose point has died since does not.
  const bool start = b && p.Attacker && (!p.HadLaunchPoint || p.LaunchPoint);
  if (!start) {
    if (!b) zarn::engine::Log::Error("warhead template {} carries no launcher; not launched", copy->Name());
    GiveBack(copy);
  } else {
    b->Attacker = p.Attacker;
    b->CurrentSkill = p.CurrentSkill;
    b->LaunchPoint = p.LaunchPoint;
    b->OldTargetPos = p.OldTargetPos;
    b->CalculateRotation = p.CalculateRotation;
    b->IsGuidance = p.IsGuidance;
    b->ExplosionFlag = p.ExplosionFlag;
    b->AttackTarget = p.AttackTarget;
    // Only a server bullet brings its own key and angles; for other launches these three fields
    // are left alone.
    if (p.ServerBullet) {
      b->BulletKey = p.BulletKey;
      b->RotateValueInServer = p.RotateValueInServer;
      b->RevolutionValueInServer = p.RevolutionValueInServer;
    }
  }
  // The slot lets go of what it borrowed before the launch starts (which may launch again).
  p.Attacker.Reset();
  p.CurrentSkill.reset();
  p.LaunchPoint.Reset();
  p.AttackTarget.Reset();
  if (start) b->StartPerforming();
}

void ActorWarheads::RegisterControlled(int key, WarHead& warhead) {
  // A second warhead under the same key takes the place of the first.
  _needControlBullets.insert_or_assign(key, Handle<WarHead>(warhead));
  warhead.SetControlKey(key);
}

void ActorWarheads::ForgetControlled(int key, const WarHead& warhead) {
  const auto found = _needControlBullets.find(key);
  // The key may have passed to another warhead meanwhile. If A and then B registered under 5,
  // forgetting A must leave B's entry in place.
  if (found != _needControlBullets.end() && found->second.Get() == &warhead) _needControlBullets.erase(found);
}

WarHead* ActorWarheads::ControlledBullet(int key) const {
  const auto found = _needControlBullets.find(key);
  // Null stands both for an unknown key and for a warhead that has died while its entry remained.
  return found == _needControlBullets.end() ? nullptr : found->second.Get();
}

void ActorWarheads::ChangeBulletTarget(int key, const std::vector<int>& actorIds) {
  WarHead* warhead = ControlledBullet(key);
  if (!warhead) {
    // Clears the entry of a warhead that has died; for an unknown key the erase does nothing.
    _needControlBullets.erase(key);
    return;
  }
  // An empty list ends the steering under this key. The entry goes before the call, while the
  // pointer fetched above still lets the warhead receive the empty list.
  if (actorIds.empty()) _needControlBullets.erase(key);
  warhead->ChangeBulletTarget(actorIds);
}

const std::shared_ptr<WarHeadEventRelay>& ActorWarheads::EventRelay() {
  // Created at the first request; later calls return the same relay.
  if (!_events) _events = std::make_shared<WarHeadEventRelay>();
  return _events;
}

bool ActorProjectiles::IsCanBeBlocked(SceneObject& projectile) const {
  const WarHead* warhead = projectile.GetComponent<WarHead>();
  // An object without a WarHead counts as not blockable.
  return warhead && warhead->IsCanBeBlocked;
}

void ActorProjectiles::DestoryObj(SceneObject& projectile) {
  if (WarHead* warhead = projectile.GetComponent<WarHead>()) warhead->DestoryObj();
}

Actor* ActorBattleServices::GetActorByActorId(int actorId) const {
  // Each call searches the list from the start and takes the first match. Null entries are
  // skipped, and an ID that is not found gives nullptr.
  for (Actor* actor : GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::AllSide))
    if (actor && actor->ActorId == actorId) return actor;
  return nullptr;
}

}  // namespace ZarnGamePlay
