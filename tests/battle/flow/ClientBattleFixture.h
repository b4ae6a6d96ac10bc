#pragma once
// Fakes of the client battle's hero source, shared by its tests: heroes that
// only take their side, made and looked up by id.
#include "FlowFixture.h"

#include "battle/flow/BattleHeroSource.h"
#include "battle/heroes/TeamSoulHero.h"
#include "platform/io/JsonNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace flow_test {

using zarn::io::JsonNode;

// A hero whose battle set-up only takes its side; its battle attributes are all 0.
struct TestHero : Hero {
  TestHero(int id, bool mine) : Hero(id) {
    _isMyHero = mine;
    BattleStartAttributes = MakeAttributeArray();
    BattleAttributes = MakeAttributeArray();
  }
  void InitHeroInfo(BattleSide side, bool) override { Side = side; }
};

// Heroes are tagged by id: own heroes by their cid, enemies 10000 + record id,
// story heroes 20000 + record id, server heroes by their "cid".
struct FakeHeroSource : BattleHeroSource {
  std::vector<int> team;
  std::map<int, std::shared_ptr<Hero>> cache;
  std::map<std::string, JsonNode> playerData;
  std::vector<zarn::io::Json> instantiated;
  std::vector<int> teamSoulSkills;

  std::vector<int> PlayerTeamIds() const override { return team; }
  int PlayerUID() const override { return 77; }
  HeroPtr OwnHero(int cid) const override {
    auto found = cache.find(cid);
    return found == cache.end() ? nullptr : found->second;
  }
  HeroPtr MakeEnemyHero(int id) const override { return std::make_shared<TestHero>(10000 + id, false); }
  HeroPtr MakePlotHero(int id) const override { return std::make_shared<TestHero>(20000 + id, false); }
  std::shared_ptr<TeamSoulHero> MakeTeamSoulHero() const override {
    auto soul = std::make_shared<TeamSoulHero>(PlayerUID());
    soul->UsingSkills = teamSoulSkills;
    return soul;
  }
  std::vector<HeroPtr> AddCrusadeHeros(const JsonNode& entries) const override {
    std::vector<HeroPtr> heroes;
    for (std::size_t k = 0; k < entries.Size(); ++k) {
      heroes.push_back(std::make_shared<TestHero>(*entries.At(k).Get("cid").AsInt(), false));
    }
    return heroes;
  }
  HeroPtr InstantiateHero(const JsonNode& entry) const override {
    const_cast<FakeHeroSource*>(this)->instantiated.push_back(entry.ToJson());
    return std::make_shared<TestHero>(*entry.Get("cid").AsInt(), false);
  }
  JsonNode PlayerData(const std::string& path) const override {
    auto found = playerData.find(path);
    return found == playerData.end() ? JsonNode::Missing() : found->second;
  }
};

}  // namespace flow_test
