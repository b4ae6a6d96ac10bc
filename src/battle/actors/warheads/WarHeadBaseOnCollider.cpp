#include "battle/actors/warheads/WarHeadBaseOnCollider.h"

#include "battle/actors/Actor.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(WarHeadBaseOnCollider);

void WarHeadBaseOnCollider::OnContactEntered(zarn::engine::ContactVolume& other) {
  WarHead::OnContactEntered(other);
  if (IsEnded()) return;
  Actor* target = Target.Get();
  if (Actor* touched = _triggerActor.Get()) {
    if (touched != target) return;  // it flies on through other actors
    SendCommonEffect(target);
    const zarn::engine::Transform* part = touched->GetActorPartByIndex(_bodyPartFlag);
    DestoryWarHead(part ? part->Position() : touched->GetTransform().Position(), true, DestroyWarHeadTimePoint);
    return;
  }
  const zarn::engine::SceneObject* parent = other.Object().Parent();
  if (parent && target && parent == &target->Object()) DestoryWarHead(target->GetTransform().Position(), true, DestroyWarHeadTimePoint);
}

}  // namespace ZarnGamePlay
