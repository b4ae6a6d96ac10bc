#pragma once
// The caches of instance data objects built from server data: the player's own
// heroes, display heroes by configuration id, the heroes of a crusade opponent,
// the inventory, and the ids of newly gained heroes. The hero objects come from
// the heroes subsystem through HeroInstances; the player's hero id list lives
// on the Player component, which attaches itself when it is created.
//
// Main thread only; GetInstance locks while it creates the shared manager, and
// the scripts may make independent ones.
#include "net/data/HeroInstances.h"
#include "net/data/InventoryItem.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonNode.h"

#include <map>
#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Player;

class InstanceDataManager {
public:
  using HeroPtr = std::shared_ptr<InstanceDataObject>;

  [[nodiscard]] static InstanceDataManager& GetInstance();
  InstanceDataManager();

  // Connections made by the start-up library and by the Player component.
  void SetHeroInstances(std::shared_ptr<HeroInstances> heroes) { heroes_ = std::move(heroes); }
  void AttachPlayer(Player* player);

  // Binds the sign-out event; done by GetInstance for the shared manager.
  void AddEventHandler();

  std::map<int, std::shared_ptr<InventoryItem>> Inventory;
  std::map<int, HeroPtr> _crusadeHeros;
  std::vector<int> TempNewHeros;
  [[nodiscard]] const std::map<int, HeroPtr>& AllHeros() const noexcept { return _heros; }

  void UpdateHeroData(const zarn::io::JsonNode& entry);
  [[nodiscard]] HeroPtr InstantiateHero(const zarn::io::JsonNode& entry, bool isMyHero);
  void RemoveHero(const zarn::io::JsonNode& entry);
  [[nodiscard]] HeroPtr GetHeroByInstanceID(int cid) const;
  [[nodiscard]] HeroPtr GetHeroByItemId(int itemId);
  const std::map<int, HeroPtr>& AddCrusadeHeros(const zarn::io::JsonNode& entries);
  [[nodiscard]] HeroPtr GetCrusadeHeroById(int cid) const;
  void AddTempNewHero(const zarn::io::JsonNode& entry);
  // Empties the own heroes and the player's hero id list, before a new hero list.
  void ClearOwnHeroes();

  void AddInventoryItem(int itemId, int count);
  void DeleteInventoryItem(int itemId, int count);
  [[nodiscard]] std::shared_ptr<InventoryItem> GetInventoryByInstanceID(int itemId) const;
  [[nodiscard]] int GetInventoryCount(int itemId) const;

  // Empties every cache (the sign-out).
  void OnLogoutGame();

private:
  [[nodiscard]] std::vector<int>* PlayerHeroIds() const;
  [[nodiscard]] bool Owns(int cid) const;

  std::map<int, HeroPtr> _panelHeros;
  std::map<int, HeroPtr> _heros;
  std::shared_ptr<HeroInstances> heroes_;
  zarn::engine::Handle<Player> player_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);  // the sign-out handler lives while this does
  bool handlerAdded_ = false;
};

}  // namespace ZarnGamePlay
