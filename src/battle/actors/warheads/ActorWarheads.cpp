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

using zarn::engine::Handle;
using zarn::engine::SceneObject;

// Every projectile component is registered here, in the file that the
// actors' services always link, so that templates find them by name in any
// program.
ZARN_COMPONENT(AttackBehaviour);
ZARN_COMPONENT(AttackEvent);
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

void ActorWarheads::Launch(const WarheadLaunch& launch) {
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (launch.Template.empty() || !source) return;
  // The copy may arrive later: the borrowed objects travel as handles.
  source->Instantiate(launch.Template, launch.Position, launch.Rotation, nullptr, launch.Visible,
                      [attacker = Handle<SceneObject>(launch.Attacker), skill = launch.CurrentSkill,
                       point = Handle<SceneObject>(launch.LaunchPointTrans ? &launch.LaunchPointTrans->Object() : nullptr),
                       hadPoint = launch.LaunchPointTrans != nullptr, aimed = launch.OldTargetPos, rotation = launch.CalculateRotation,
                       guidance = launch.IsGuidance, explosion = launch.ExplosionFlag,
                       target = Handle<Actor>(launch.AttackTarget), server = launch.ServerBullet, key = launch.BulletKey,
                       rotate = launch.RotateValueInServer, revolution = launch.RevolutionValueInServer](SceneObject* copy) {
                        if (!copy) return;
                        AttackBehaviour* b = copy->GetComponent<AttackBehaviour>();
                        if (!b || !attacker || (hadPoint && !point)) {
                          if (!b) zarn::engine::Log::Error("warhead template {} carries no launcher; not launched", copy->Name());
                          if (ActorAvatarSource* pool = Actor::Services().Avatars.get()) pool->Store(copy, 0);
                          return;
                        }
                        b->Attacker = attacker;
                        b->CurrentSkill = skill;
                        b->LaunchPoint = point;
                        b->OldTargetPos = aimed;
                        b->CalculateRotation = rotation;
                        b->IsGuidance = guidance;
                        b->ExplosionFlag = explosion;
                        b->AttackTarget = target;
                        if (server) {
                          b->BulletKey = key;
                          b->RotateValueInServer = rotate;
                          b->RevolutionValueInServer = revolution;
                        }
                        b->StartPerforming();
                      });
}

void ActorWarheads::RegisterControlled(int key, WarHead& warhead) {
  _needControlBullets.insert_or_assign(key, Handle<WarHead>(warhead));
  warhead.SetControlKey(key);
}

void ActorWarheads::ForgetControlled(int key, const WarHead& warhead) {
  const auto found = _needControlBullets.find(key);
  if (found != _needControlBullets.end() && found->second.Get() == &warhead) _needControlBullets.erase(found);
}

WarHead* ActorWarheads::ControlledBullet(int key) const {
  const auto found = _needControlBullets.find(key);
  return found == _needControlBullets.end() ? nullptr : found->second.Get();
}

void ActorWarheads::ChangeBulletTarget(int key, const std::vector<int>& actorIds) {
  WarHead* warhead = ControlledBullet(key);
  if (!warhead) {
    _needControlBullets.erase(key);
    return;
  }
  if (actorIds.empty()) _needControlBullets.erase(key);
  warhead->ChangeBulletTarget(actorIds);
}

const std::shared_ptr<WarHeadEventRelay>& ActorWarheads::EventRelay() {
  if (!_events) _events = std::make_shared<WarHeadEventRelay>();
  return _events;
}

bool ActorProjectiles::IsCanBeBlocked(SceneObject& projectile) const {
  const WarHead* warhead = projectile.GetComponent<WarHead>();
  return warhead && warhead->IsCanBeBlocked;
}

void ActorProjectiles::DestoryObj(SceneObject& projectile) {
  if (WarHead* warhead = projectile.GetComponent<WarHead>()) warhead->DestoryObj();
}

Actor* ActorBattleServices::GetActorByActorId(int actorId) const {
  for (Actor* actor : GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::AllSide))
    if (actor && actor->ActorId == actorId) return actor;
  return nullptr;
}

}  // namespace ZarnGamePlay
