#pragma once
// The melee action: it acts through its timeline events and the skill's
// direct effects alone and launches no warheads.
#include "battle/actors/SkillBehaviour.h"

namespace ZarnGamePlay {

class ShortRangeSkill : public SkillBehaviour {};

}  // namespace ZarnGamePlay
