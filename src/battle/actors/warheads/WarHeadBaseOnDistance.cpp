#include "battle/actors/warheads/WarHeadBaseOnDistance.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

void WarHeadBaseOnDistance::FaceTarget() {
  const Actor* target = Target.Get();
  if (!target) return;
  zarn::engine::Transform& self = GetTransform();
  self.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(target->GetTransform().Position(), self.Position()));
}

void WarHeadBaseOnDistance::Launch() {
  _isLaunched = false;
  if (TowardTarget) FaceTarget();
  WarHead::Launch();
}

void WarHeadBaseOnDistance::DoGSLaunchJob() {
  const float speed = _guidanceSystem ? _guidanceSystem->Speed : 0;
  _totalTime = speed > 0 ? MoveDistance / speed : 0;
  CalculateOldPostion();
  _timer = 0;
  _moveTime = 0;
  _isLaunched = true;
  WarHead::DoGSLaunchJob();
}

void WarHeadBaseOnDistance::CalculateOldPostion() {
  if (!_guidanceSystem) return;
  const zarn::engine::Transform& self = GetTransform();
  Quaternion direction = self.Rotation();
  if (CurrentSkill && CurrentSkill->Item->NeedFixedBulletPos) {
    _guidanceSystem->SetLaunchPosition(self.Position());
  } else if (const Actor* target = Target.Get()) {
    direction = ZarnAux::CtrlUtilities::LookRotationForXZ(target->GetTransform().Position(), self.Position());
  }
  _guidanceSystem->OldTargetPostion = self.Position() + (direction * Vector3::Forward()) * MoveDistance;
}

void WarHeadBaseOnDistance::OnFrame() {
  WarHead::OnFrame();
  if (IsEnded()) return;
  if (_isLaunched) {
    SendCurrentSkillEffect();
    CheckDestoryState();
  } else if (FollowTargetBeforeLanuch) {
    FaceTarget();
  }
}

void WarHeadBaseOnDistance::SendCurrentSkillEffect() {
  _timer += zarn::engine::Time::DeltaTime();
  if (_timer < _interval) return;
  _timer = 0;
  if (CurrentSkill) SendCommonEffect(Target.Get());
}

void WarHeadBaseOnDistance::CheckDestoryState() {
  if (!_isLaunched) return;  // a blocking effect just ended it
  _moveTime += zarn::engine::Time::DeltaTime();
  if (_moveTime < _totalTime) return;
  _isLaunched = false;
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnDistance::DestoryObj() {
  _isLaunched = false;
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnDistance::ChangeBulletTarget(const std::vector<int>& actorIds) {
  if (actorIds.empty()) {
    _moveTime = _totalTime;
    return;
  }
  Target = Actor::Services().Battle->GetActorByActorId(actorIds.front());
}

}  // namespace ZarnGamePlay
