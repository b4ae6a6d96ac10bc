#pragma once
// The spread warhead: the common effect at once at the launch; its visual's
// spread animation stands frozen until StartSpread (the template's animation
// events call it). It has no end of its own beyond the base ends.
#include "battle/actors/warheads/WarHead.h"

namespace zarn::engine {
class Animator;
}

namespace ZarnGamePlay {

class WarHeadBaseOnSpread : public WarHead {
public:
  void Launch() override;
  void StopSpread();
  void StartSpread();

private:
  zarn::engine::Handle<zarn::engine::Animator> _animator;
};

}  // namespace ZarnGamePlay
