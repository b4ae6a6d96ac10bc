#pragma once
// What the instance data caches need of the heroes subsystem, which sits above
// the server connection: making hero data objects from server entries or from
// the configuration alone, and updating an owned one. The heroes subsystem
// implements it and the start-up library connects it
// (InstanceDataManager::SetHeroInstances); without it no hero is cached.
#include "platform/io/JsonNode.h"

#include <memory>

namespace ZarnGamePlay {

class InstanceDataObject;

class HeroInstances {
public:
  virtual ~HeroInstances() = default;
  // A new hero with instance id cid, filled from a server hero entry.
  [[nodiscard]] virtual std::shared_ptr<InstanceDataObject> InstantiateHero(int cid, const zarn::io::JsonNode& entry, bool isMyHero) = 0;
  // A new display hero of a configuration id, from the configuration only.
  [[nodiscard]] virtual std::shared_ptr<InstanceDataObject> MakeDisplayHero(int itemId) = 0;
  // An owned hero seen again: its "battlePoint" and "attrs" when the entry has them.
  virtual void RefreshOwnedHero(InstanceDataObject& hero, const zarn::io::JsonNode& entry) = 0;
  // After a hero joined the player's own: its hieron bonus.
  virtual void OnOwnHeroAdded(int cid) = 0;
};

}  // namespace ZarnGamePlay
