#pragma once
// The contact warhead: it flies through every actor but its locked target;
// touching the target sends the skill's common effect and ends it at the
// touched body part, its return to the pool delayed by
// DestroyWarHeadTimePoint. A homing one ends on its target (or with its
// death); one aimed at a fixed point that touches nobody ends, with its
// disappear effects, DestroyWarHeadTimePoint after it would have reached
// that point, instead of flying on for ever.
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnCollider : public WarHead {
public:
  void OnContactEntered(zarn::engine::ContactVolume& other) override;

protected:
  [[nodiscard]] float LifeLimit() const override;
};

}  // namespace ZarnGamePlay
