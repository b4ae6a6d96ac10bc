/*
 * Builds heroes for the instance caches and carries attribute requests from the player data store
 * to BattleAttributeManager. The two making methods catch exceptions from the hero's construction
 * and filling, log them and return null, so callers must check the result. Refreshing works on a
 * hero that already exists and changes only what the record brings. The services class wraps
 * another services object, to which it hands the calls it does not answer itself.
 */
#include "battle/heroes/HeroInstanceFactory.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"

#include <exception>

namespace ZarnGamePlay {

using zarn::engine::Log;

// Null comes back in two ways: SetHeroData refuses the record by returning false, which logs
// nothing here, or something throws, which is logged with the cid.
std::shared_ptr<InstanceDataObject> HeroInstanceFactory::InstantiateHero(int cid, const zarn::io::JsonNode& entry, bool isMyHero) {
  try {
    auto hero = InstanceDataObject::Create<Hero>(cid);
    if (!hero->SetHeroData(entry, isMyHero)) return nullptr;
    return hero;
  } catch (const std::exception& error) {
    Log::Error("hero {} not made: {}", cid, error.what());
    return nullptr;
  }
}

// There is no server record for a display hero, so the item id also takes the place of the cid and
// SetItem alone fills it.
std::shared_ptr<InstanceDataObject> HeroInstanceFactory::MakeDisplayHero(int itemId) {
  try {
    auto hero = InstanceDataObject::Create<Hero>(itemId);
    hero->SetItem(itemId);
    return hero;
  } catch (const std::exception& error) {
    Log::Error("display hero {} not made: {}", itemId, error.what());
    return nullptr;
  }
}

// Objects that are not heroes are left alone. A battlePoint that is absent or not numeric, or
// attrs that are not an array, keep the hero's present values.
void HeroInstanceFactory::RefreshOwnedHero(InstanceDataObject& object, const zarn::io::JsonNode& entry) {
  auto* hero = dynamic_cast<Hero*>(&object);
  if (!hero) return;
  if (auto battlePoint = JsonInt(entry.Get("battlePoint"))) hero->SetBattlePoint(*battlePoint);
  if (const zarn::io::JsonNode attrs = entry.Get("attrs"); attrs.IsArray()) hero->SetAttributes(attrs);
}

void HeroInstanceFactory::OnOwnHeroAdded(int cid) { BattleAttributeManager::GetInstance().CalculateSingleHeroHieronAttrbuteByHeroCid(cid); }

// A null argument is replaced by a plain PlayerDataServices, so next_ is never null and the
// forwarding methods use it without a check.
HeroTeamAttributeServices::HeroTeamAttributeServices(std::shared_ptr<PlayerDataServices> next)
    : next_(next ? std::move(next) : std::make_shared<PlayerDataServices>()) {}

void HeroTeamAttributeServices::CalculatePanelTeamAttributes() { BattleAttributeManager::GetInstance().CalculatePanelTeamAttributes(); }

void HeroTeamAttributeServices::RefreshStarSoulAttributes() { BattleAttributeManager::GetInstance().RefreshStarSoulAttributes(); }

zarn::io::Json HeroTeamAttributeServices::ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& overrideSettings) {
  return next_->ApplyDeviceSpecificGraphicsConfig(overrideSettings);
}

}  // namespace ZarnGamePlay
