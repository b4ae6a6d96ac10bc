#pragma once
// The hero factory of the player data store, counting the player's own heroes
// it was asked for and those it made. The network start-up reads the counts
// once the enter-game reply is in: a player none of whose heroes could be made
// (a hero table that is missing or does not hold them) cannot play, and the
// run ends on it instead of running on without a team.
#include "net/data/HeroInstances.h"

#include <memory>

namespace ZarnDaemon {

class CountedHeroInstances final : public ZarnGamePlay::HeroInstances {
public:
  explicit CountedHeroInstances(std::shared_ptr<ZarnGamePlay::HeroInstances> inner) : inner_(std::move(inner)) {}

  std::shared_ptr<ZarnGamePlay::InstanceDataObject> InstantiateHero(int cid, const zarn::io::JsonNode& entry,
                                                                   bool isMyHero) override;
  std::shared_ptr<ZarnGamePlay::InstanceDataObject> MakeDisplayHero(int itemId) override {
    return inner_->MakeDisplayHero(itemId);
  }
  void RefreshOwnedHero(ZarnGamePlay::InstanceDataObject& hero, const zarn::io::JsonNode& entry) override {
    inner_->RefreshOwnedHero(hero, entry);
  }
  void OnOwnHeroAdded(int cid) override { inner_->OnOwnHeroAdded(cid); }

  // The player's own heroes asked for, and made, so far.
  [[nodiscard]] int OwnAsked() const noexcept { return asked_; }
  [[nodiscard]] int OwnMade() const noexcept { return made_; }

private:
  std::shared_ptr<ZarnGamePlay::HeroInstances> inner_;
  int asked_ = 0;
  int made_ = 0;
};

}  // namespace ZarnDaemon
