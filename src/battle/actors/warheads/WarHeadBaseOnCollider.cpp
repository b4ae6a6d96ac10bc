#include "battle/actors/warheads/WarHeadBaseOnCollider.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace ZarnGamePlay {

float WarHeadBaseOnCollider::LifeLimit() const {
  const GuidanceSystem* g = Guidance();
  if (!g || g->IsGuidance || g->Speed <= 0) return -1;
  const zarn::engine::Transform* launch = LaunchPointTrans();
  const zarn::engine::Vector3 from = launch ? launch->Position() : GetTransform().Position();
  return zarn::engine::Vector3::Distance(from, g->OldTargetPostion) / g->Speed + std::max(DestroyWarHeadTimePoint, 0.0f);
}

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
