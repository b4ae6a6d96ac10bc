/*
 * Delivers a skill effect by timing: the launch turns distance over guidance speed into a wait,
 * and the target point is read afresh once the wait is over.
 */
#include "battle/actors/warheads/WarHeadBaseOnPosition.h"

#include "battle/actors/warheads/GuidanceSystem.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

using zarn::engine::Vector3;

void WarHeadBaseOnPosition::Launch() {
  WarHead::Launch();
  if (IsEnded() || !_guidanceSystem) return;
  const float speed = _guidanceSystem->Speed;
  // Distance 12 at speed 4 waits 3 seconds; a speed of zero or less skips the division and waits
  // 0.
  _duration = speed > 0 ? Vector3::Distance(GetTransform().Position(), _guidanceSystem->GetTargetPosition()) / speed : 0;
  StartRoutine(WaitForSendSkillEffect());
}

zarn::engine::Routine WarHeadBaseOnPosition::WaitForSendSkillEffect() {
  co_await zarn::engine::WaitSeconds(_duration);
  if (!CurrentSkill) co_return;
  const Vector3 point = _guidanceSystem->GetTargetPosition();
  GetTransform().SetPosition(point);
  SendCommonEffect(Target.Get());
  DestoryWarHead(point, true, 0);
}

}  // namespace ZarnGamePlay
