#pragma once
// The timed warhead: one common effect DamageTimePoint seconds after the
// launch, and its end DestroyWarHeadTimePoint - ExistedDuration seconds
// after it (the next frame when that is not positive). Both clocks start at
// the launch, not at the end of DelayTime.
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnTime : public WarHead {
public:
  void Launch() override;
  void OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;

private:
  zarn::engine::Routine TimeToGenerateDamage();
  zarn::engine::Routine TimeToDestroyWarHead();
  zarn::engine::RoutineHandle _damageRoutine, _destroyRoutine;
};

}  // namespace ZarnGamePlay
