/*
 * Passes hero creation to the wrapped factory and counts the results for the player's own heroes.
 */
#include "startup/CountedHeroInstances.h"

namespace ZarnDaemon {

std::shared_ptr<ZarnGamePlay::InstanceDataObject> CountedHeroInstances::InstantiateHero(int cid,
                                                                                       const zarn::io::JsonNode& entry,
                                                                                       bool isMyHero) {
  auto hero = inner_->InstantiateHero(cid, entry, isMyHero);
  if (isMyHero) {
    // Counted even when no hero results: 3 asked with 1 null gives 2 made.
    ++asked_;
    if (hero) ++made_;
  }
  return hero;
}

}  // namespace ZarnDaemon
