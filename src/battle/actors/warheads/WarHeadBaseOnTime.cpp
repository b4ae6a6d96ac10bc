/*
 * Runs a warhead on two independent routines started at the launch, one sending the common effect
 * and one ending the warhead; a clear stops both before the base class handles it.
 */
#include "battle/actors/warheads/WarHeadBaseOnTime.h"

#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

using zarn::engine::WaitSeconds;

void WarHeadBaseOnTime::Launch() {
  WarHead::Launch();
  if (IsEnded()) return;
  _damageRoutine = StartRoutine(TimeToGenerateDamage());
  _destroyRoutine = StartRoutine(TimeToDestroyWarHead());
}

zarn::engine::Routine WarHeadBaseOnTime::TimeToGenerateDamage() {
  co_await WaitSeconds(DamageTimePoint);
  SendCommonEffect(Target.Get());
}

// With DestroyWarHeadTimePoint 3 and ExistedDuration 1 the wait is 2 seconds.
zarn::engine::Routine WarHeadBaseOnTime::TimeToDestroyWarHead() {
  // A non-positive wait resumes on the next frame.
  co_await WaitSeconds(DestroyWarHeadTimePoint - ExistedDuration);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnTime::OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  for (zarn::engine::RoutineHandle* handle : {&_damageRoutine, &_destroyRoutine}) {
    // Emptied handles leave a repeated clear nothing to stop.
    if (*handle) StopRoutine(*handle);
    *handle = {};
  }
  WarHead::OnClearWarhead(sender, e);
}

}  // namespace ZarnGamePlay
