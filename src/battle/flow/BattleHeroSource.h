#pragma once
// Where the client battle's hero configuration takes its heroes from: the
// player's cached heroes and team, new enemy, story and team-soul heroes made
// from their records, heroes made from server data, and the player data
// store (the crusade save). The default uses InstanceDataManager, Player and
// DataCenterManager and makes heroes through InstanceDataObject::Create; the
// player (team and UID) is the start-up library's to answer, and its default
// logs once and answers no team and UID 0.
#include "platform/io/JsonNode.h"

#include <memory>
#include <string>
#include <vector>

namespace ZarnGamePlay {

class Hero;
class TeamSoulHero;

class BattleHeroSource {
public:
  using HeroPtr = std::shared_ptr<Hero>;

  virtual ~BattleHeroSource() = default;

  // The player's chosen team, in order.
  [[nodiscard]] virtual std::vector<int> PlayerTeamIds() const;
  [[nodiscard]] virtual int PlayerUID() const;
  // The cached hero of an instance id; null when the cache has none.
  [[nodiscard]] virtual HeroPtr OwnHero(int cid) const;
  [[nodiscard]] virtual HeroPtr MakeEnemyHero(int enemyId) const;
  [[nodiscard]] virtual HeroPtr MakePlotHero(int enemyId) const;
  // The team-soul hero of PlayerUID.
  [[nodiscard]] virtual std::shared_ptr<TeamSoulHero> MakeTeamSoulHero() const;
  // The heroes of a server hero array, one per element in array order (an
  // element whose hero is not made gives null).
  [[nodiscard]] virtual std::vector<HeroPtr> AddCrusadeHeros(const zarn::io::JsonNode& entries) const;
  // A hero of another player from its server object.
  [[nodiscard]] virtual HeroPtr InstantiateHero(const zarn::io::JsonNode& entry) const;
  // The player data node at a "&&" path; the empty handle when absent.
  [[nodiscard]] virtual zarn::io::JsonNode PlayerData(const std::string& path) const;
};

}  // namespace ZarnGamePlay
