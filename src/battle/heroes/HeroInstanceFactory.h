#pragma once
// The heroes subsystem's side of the player data store's connections: the
// factory that makes the instance caches' heroes, and the team-attribute
// calls of the store's services forwarded to BattleAttributeManager.
//
// The start-up library installs both:
//   InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<HeroInstanceFactory>());
//   DataCenterManager::GetInstance().SetServices(std::make_shared<HeroTeamAttributeServices>(otherServices));
#include "net/data/HeroInstances.h"
#include "net/data/PlayerDataServices.h"

#include <memory>

namespace ZarnGamePlay {

class HeroInstanceFactory : public HeroInstances {
public:
  // A hero made by Hero(cid) and filled by SetHeroData; null, with a log line,
  // for a record that is invalid or names a hero the tables lack.
  [[nodiscard]] std::shared_ptr<InstanceDataObject> InstantiateHero(int cid, const zarn::io::JsonNode& entry, bool isMyHero) override;
  // A display hero made by Hero(itemId) and SetItem; null, with a log line,
  // when the tables lack the hero.
  [[nodiscard]] std::shared_ptr<InstanceDataObject> MakeDisplayHero(int itemId) override;
  void RefreshOwnedHero(InstanceDataObject& hero, const zarn::io::JsonNode& entry) override;
  // Recomputes the hieron bonus of the hero's hieron.
  void OnOwnHeroAdded(int cid) override;
};

// The store's services with the team-attribute calls going to
// BattleAttributeManager; every other call goes to the services given.
class HeroTeamAttributeServices : public PlayerDataServices {
public:
  explicit HeroTeamAttributeServices(std::shared_ptr<PlayerDataServices> next);

  void CalculatePanelTeamAttributes() override;
  void RefreshStarSoulAttributes() override;
  void OnInitLocalSettings() override { next_->OnInitLocalSettings(); }
  zarn::io::Json ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& overrideSettings) override;
  void SendChannelCustomEventToLua(int customEventCode) override { next_->SendChannelCustomEventToLua(customEventCode); }
  void AskAppRating() override { next_->AskAppRating(); }
  void SetAskRatingToggle(bool on) override { next_->SetAskRatingToggle(on); }
  void Notify(std::string_view route, const zarn::io::Json& body) override { next_->Notify(route, body); }

private:
  std::shared_ptr<PlayerDataServices> next_;
};

}  // namespace ZarnGamePlay
