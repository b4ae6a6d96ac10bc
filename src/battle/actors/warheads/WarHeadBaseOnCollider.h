#pragma once
// The contact warhead: it flies through every actor but its locked target;
// touching the target sends the skill's common effect and ends it at the
// touched body part, its return to the pool delayed by
// DestroyWarHeadTimePoint. Nothing else ends it but the base events, so two
// flights that could never touch their target end on their own instead of
// flying on for ever: one aimed at a fixed point that touches nobody ends,
// with its disappear effects, DestroyWarHeadTimePoint after it would have
// reached that point; one whose target's body has left the field ends at
// once (WarHead::NeedsTargetsBody).
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnCollider : public WarHead {
public:
  void OnContactEntered(zarn::engine::ContactVolume& other) override;

protected:
  [[nodiscard]] float LifeLimit() const override;
  [[nodiscard]] bool NeedsTargetsBody() const override { return true; }
};

}  // namespace ZarnGamePlay
