#pragma once
// The contact warhead: it flies through every actor but its locked target;
// touching the target sends the skill's common effect and ends it at the
// touched body part, its return to the pool delayed by
// DestroyWarHeadTimePoint (which is therefore no life limit here).
#include "battle/actors/warheads/WarHead.h"

namespace ZarnGamePlay {

class WarHeadBaseOnCollider : public WarHead {
public:
  void OnContactEntered(zarn::engine::ContactVolume& other) override;

protected:
  [[nodiscard]] float LifeLimit() const override { return -1; }
};

}  // namespace ZarnGamePlay
