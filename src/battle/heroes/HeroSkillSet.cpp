/*
 * Keeps one shared maker function, empty until SetMaker installs it, and calls it to build the
 * skill set of each new hero.
 */
#include "battle/heroes/HeroSkillSet.h"

namespace ZarnGamePlay {

namespace {

HeroSkillSet::Maker& MakerSlot() {
  static HeroSkillSet::Maker maker;
  return maker;
}

}  // namespace

void HeroSkillSet::SetMaker(Maker maker) { MakerSlot() = std::move(maker); }

std::shared_ptr<HeroSkillSet> HeroSkillSet::MakeFor(Hero& hero) {
  const Maker& maker = MakerSlot();
  return maker ? maker(hero) : nullptr;
}

}  // namespace ZarnGamePlay
