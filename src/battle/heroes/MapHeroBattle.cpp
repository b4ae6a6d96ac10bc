/*
 * Holds the one shared battle connection, which starts as the default and is never null, so Get
 * needs no check.
 */
#include "battle/heroes/MapHeroBattle.h"

namespace ZarnGamePlay {

namespace {

std::shared_ptr<MapHeroBattle>& Slot() {
  static std::shared_ptr<MapHeroBattle> battle = std::make_shared<MapHeroBattle>();
  return battle;
}

}  // namespace

void MapHeroBattle::Set(std::shared_ptr<MapHeroBattle> battle) {
  Slot() = battle ? std::move(battle) : std::make_shared<MapHeroBattle>();
}

// A later Set can destroy the object behind this reference, so it should not be kept.
MapHeroBattle& MapHeroBattle::Get() { return *Slot(); }

}  // namespace ZarnGamePlay
