/*
 * Keeps hero and inventory objects in step with the entries the server sends. An entry's "cid" is
 * read first; a known own hero is then refreshed, and an unknown one is built by the connected
 * HeroInstances. Own heroes are held twice, as objects in _heros and as ids on the attached
 * Player, so UpdateHeroData, RemoveHero and ClearOwnHeroes change both. SetHeroInstances has to
 * come before the first hero entry, or no hero is made from it.
 */
#include "net/data/InstanceDataManager.h"

#include "net/data/Player.h"
#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <mutex>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Log;
using zarn::io::JsonNode;

// Callers skip an entry that gives no id, so one bad entry does not stop the rest of a list.
std::optional<int> CidOf(const JsonNode& entry) {
  const auto cid = entry.Get("cid").AsInt();
  if (!cid) Log::Warning("hero entry without an integer \"cid\"; ignored");
  return cid;
}

}  // namespace

InstanceDataManager& InstanceDataManager::GetInstance() {
  static std::mutex lock;
  static std::unique_ptr<InstanceDataManager> instance;
  std::lock_guard guard(lock);
  if (!instance) {
    instance = std::make_unique<InstanceDataManager>();
    // Bound here and not in the constructor, so a manager made independently is not emptied at
    // sign-out unless AddEventHandler is called on it.
    instance->AddEventHandler();
  }
  return *instance;
}

InstanceDataManager::InstanceDataManager() = default;

void InstanceDataManager::AddEventHandler() {
  if (handlerAdded_) return;
  handlerAdded_ = true;
  // Only the address of kMethod is used, never its value. The weak reference to life_ ties the
  // handler to this manager, whose pointer the lambda captures.
  static const char kMethod = 0;
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::LOG_OUT_GAME,
      ZarnNotification::EventHandler({this, &kMethod}, std::weak_ptr<const void>(life_),
                                     [this](const std::any*, ZarnNotification::ZarnEventArgs*) { OnLogoutGame(); }));
}

void InstanceDataManager::AttachPlayer(Player* player) { player_ = zarn::engine::Handle<Player>(player); }

std::vector<int>* InstanceDataManager::PlayerHeroIds() const {
  Player* player = player_.Get();
  return player ? &player->AllHeros : nullptr;
}

// With a Player attached its id list decides, even where _heros differs; without one the cached
// objects do.
bool InstanceDataManager::Owns(int cid) const {
  if (const std::vector<int>* ids = PlayerHeroIds()) return std::find(ids->begin(), ids->end(), cid) != ids->end();
  return _heros.contains(cid);
}

InstanceDataManager::HeroPtr InstanceDataManager::InstantiateHero(const JsonNode& entry, bool isMyHero) {
  const auto cid = CidOf(entry);
  if (!cid) return nullptr;
  if (!heroes_) {
    Log::Warning("hero {} not made: no hero data source is connected", *cid);
    return nullptr;
  }
  return heroes_->InstantiateHero(*cid, entry, isMyHero);
}

void InstanceDataManager::UpdateHeroData(const JsonNode& entry) {
  const auto cid = CidOf(entry);
  if (!cid) return;
  if (const auto it = _heros.find(*cid); it != _heros.end()) {
    if (heroes_ && it->second) heroes_->RefreshOwnedHero(*it->second, entry);
    return;
  }
  // Reached only for a cid not yet cached, so cid 7 sent twice is listed once. The hero is stored
  // before OnOwnHeroAdded runs, so that call can already find it. heroes_ needs no check there:
  // InstantiateHero gives a hero only when it is set.
  HeroPtr hero = InstantiateHero(entry, true);
  if (!hero) return;
  _heros[*cid] = std::move(hero);
  heroes_->OnOwnHeroAdded(*cid);
  if (std::vector<int>* ids = PlayerHeroIds()) ids->push_back(*cid);
}

void InstanceDataManager::RemoveHero(const JsonNode& entry) {
  const auto cid = CidOf(entry);
  if (!cid) return;
  if (std::vector<int>* ids = PlayerHeroIds()) std::erase(*ids, *cid);
  _heros.erase(*cid);
}

InstanceDataManager::HeroPtr InstanceDataManager::GetHeroByInstanceID(int cid) const {
  const auto it = _heros.find(cid);
  return it == _heros.end() ? nullptr : it->second;
}

InstanceDataManager::HeroPtr InstanceDataManager::GetHeroByItemId(int itemId) {
  if (const auto it = _panelHeros.find(itemId); it != _panelHeros.end()) return it->second;
  if (!heroes_) {
    Log::Warning("display hero {} not made: no hero data source is connected", itemId);
    return nullptr;
  }
  HeroPtr hero = heroes_->MakeDisplayHero(itemId);
  // A failed build is not cached, so the next request for this id tries again.
  if (hero) _panelHeros[itemId] = hero;
  return hero;
}

// Each call replaces the former heroes. The returned reference is to the cache itself, so it shows
// the next call's heroes too.
const std::map<int, InstanceDataManager::HeroPtr>& InstanceDataManager::AddCrusadeHeros(const JsonNode& entries) {
  _crusadeHeros.clear();
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const JsonNode entry = entries.At(i);
    const auto cid = CidOf(entry);
    if (!cid) continue;
    // Two entries of one cid: the later one is kept.
    if (HeroPtr hero = InstantiateHero(entry, false)) _crusadeHeros[*cid] = std::move(hero);
  }
  return _crusadeHeros;
}

InstanceDataManager::HeroPtr InstanceDataManager::GetCrusadeHeroById(int cid) const {
  const auto it = _crusadeHeros.find(cid);
  return it == _crusadeHeros.end() ? nullptr : it->second;
}

// Has to run before UpdateHeroData for the same entry; afterwards the hero counts as owned and is
// not listed as new.
void InstanceDataManager::AddTempNewHero(const JsonNode& entry) {
  const auto cid = CidOf(entry);
  if (cid && !Owns(*cid)) TempNewHeros.push_back(*cid);
}

void InstanceDataManager::ClearOwnHeroes() {
  _heros.clear();
  if (std::vector<int>* ids = PlayerHeroIds()) ids->clear();
}

// The count is the new total, not an increase: 5 followed by 3 leaves 3.
void InstanceDataManager::AddInventoryItem(int itemId, int count) {
  if (const auto it = Inventory.find(itemId); it != Inventory.end()) {
    it->second->SetCount(count);  // the entry stays, even at 0
    return;
  }
  if (count <= 0) return;
  auto item = InstanceDataObject::Create<InventoryItem>(itemId);
  item->SetCount(count);
  Inventory.emplace(itemId, std::move(item));
}

void InstanceDataManager::DeleteInventoryItem(int itemId, int count) {
  const auto it = Inventory.find(itemId);
  if (it == Inventory.end()) return;
  // Subtracted in 64 bits so the difference cannot overflow before SetCount clamps it. Taking 3
  // from 5 leaves 2; taking 9 gives -4, stored as 0, and the entry is erased.
  it->second->SetCount(static_cast<long long>(it->second->Count()) - count);
  if (it->second->Count() < 1) Inventory.erase(it);
}

std::shared_ptr<InventoryItem> InstanceDataManager::GetInventoryByInstanceID(int itemId) const {
  const auto it = Inventory.find(itemId);
  return it == Inventory.end() ? nullptr : it->second;
}

int InstanceDataManager::GetInventoryCount(int itemId) const {
  const auto it = Inventory.find(itemId);
  return it == Inventory.end() ? 0 : it->second->Count();
}

void InstanceDataManager::OnLogoutGame() {
  _heros.clear();
  _panelHeros.clear();
  Inventory.clear();
  _crusadeHeros.clear();
  TempNewHeros.clear();
}

}  // namespace ZarnGamePlay
