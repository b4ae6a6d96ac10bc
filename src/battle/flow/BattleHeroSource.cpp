/*
 * Hands out heroes from the instance data manager, from records or from server JSON, and reads
 * player data. A hero that is absent, of another type or fails to construct with a standard
 * exception comes back as null, so callers must check the pointers. The class has no fields; team
 * and UID have fixed answers here that a subclass can override.
 */
#include "battle/flow/BattleHeroSource.h"

#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/PlotHero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/InstanceDataObject.h"
#include "platform/engine/Log.h"

#include <exception>

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// The flag is shared by both callers, so only the first call in the process logs, and `what` names
// just that one.
void NoPlayer(const char* what) {
  static bool told = false;
  if (told) return;
  told = true;
  Log::Warning("client battle: the player is not connected ({}); no team and UID 0", what);
}

// Turns a std::exception from creation into null, so a bad record costs the caller one hero; other
// exception types pass through.
template <class T> std::shared_ptr<T> Make(int id) {
  try {
    return InstanceDataObject::Create<T>(id);
  } catch (const std::exception& e) {
    Log::Error("client battle: hero {} could not be made and is left out: {}", id, e.what());
    return nullptr;
  }
}

}  // namespace

std::vector<int> BattleHeroSource::PlayerTeamIds() const {
  NoPlayer("PlayerTeamIds");
  return {};
}

int BattleHeroSource::PlayerUID() const {
  NoPlayer("UID");
  return 0;
}

BattleHeroSource::HeroPtr BattleHeroSource::OwnHero(int cid) const {
  return std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(cid));
}

BattleHeroSource::HeroPtr BattleHeroSource::MakeEnemyHero(int enemyId) const { return Make<EnemyHero>(enemyId); }
BattleHeroSource::HeroPtr BattleHeroSource::MakePlotHero(int enemyId) const { return Make<PlotHero>(enemyId); }
// PlayerUID is virtual, so an override's UID is used here; the default makes the hero with id 0.
std::shared_ptr<TeamSoulHero> BattleHeroSource::MakeTeamSoulHero() const { return Make<TeamSoulHero>(PlayerUID()); }

std::vector<BattleHeroSource::HeroPtr> BattleHeroSource::AddCrusadeHeros(const zarn::io::JsonNode& entries) const {
  const auto& byCid = InstanceDataManager::GetInstance().AddCrusadeHeros(entries);
  std::vector<HeroPtr> heroes;
  for (std::size_t k = 0; k < entries.Size(); ++k) {
    const std::optional<int> cid = entries.At(k).Get("cid").AsInt();
    // An entry without a readable cid, or with one the map lacks, still adds a null, which keeps
    // result k matched to entry k. Entries with the same cid share one hero.
    const auto found = cid ? byCid.find(*cid) : byCid.end();
    heroes.push_back(found == byCid.end() ? nullptr : std::dynamic_pointer_cast<Hero>(found->second));
  }
  return heroes;
}

BattleHeroSource::HeroPtr BattleHeroSource::InstantiateHero(const zarn::io::JsonNode& entry) const {
  return std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().InstantiateHero(entry, false));
}

zarn::io::JsonNode BattleHeroSource::PlayerData(const std::string& path) const {
  try {
    return DataCenterManager::GetInstance().GetUserDataByKey(path);
  } catch (const std::exception& e) {
    Log::Error("client battle: player data \"{}\" cannot be read: {}", path, e.what());
    return zarn::io::JsonNode::Missing();
  }
}

}  // namespace ZarnGamePlay
