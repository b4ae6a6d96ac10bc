#pragma once
// The position warhead: the travel time to its target point is measured at
// the launch; then it is put on the point, sends the common effect and ends
// there. Without a skill it sends nothing and waits for the base ends.
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnPosition : public WarHead {
public:
  void Launch() override;
  [[nodiscard]] float Duration() const noexcept { return _duration; }

private:
  zarn::engine::Routine WaitForSendSkillEffect();
  float _duration = 0;
};

}  // namespace ZarnGamePlay
