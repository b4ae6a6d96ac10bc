#pragma once
// Test fixture of the hero core: small record tables, a battle-facts fake
// installed on the team attribute manager, the battle modifiers of the global
// settings, and a player data store and hero caches emptied between tests.
#include "RecordTables.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/heroes/HeroInstanceFactory.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/io/Json.h"
#include "platform/script/Stack.h"
#include "records/StaticConfigManager.h"

#include <memory>
#include <string>
#include <vector>

namespace heroes_test {

using records_test::Json;
using namespace ZarnGamePlay;

// The battle flow's facts, as a test sets them.
struct FakeBattleFacts : HeroBattleFacts {
  BattleModules module = BattleModules::None;
  int mapLevelId = 0;  // 0: no map level
  zarn::io::JsonNode heroAttributes = zarn::io::JsonNode::Missing();
  std::vector<int> team;
  float timingSpeed = 1.0f;

  BattleModules CurrentBattleModule() const override { return module; }
  MapLevelItem CurrentMapLevelItem() const override {
    return mapLevelId ? StaticConfigManager::GetInstance().GetMapLevelItemByItemID(mapLevelId) : MapLevelItem();
  }
  zarn::io::JsonNode BattleHeroAttributes() const override { return heroAttributes; }
  void SetBattleTimingSpeed(float speed) override { timingSpeed = speed; }
  std::vector<int> PlayerTeamIds() const override { return team; }
};

// A global of a script state, read as T.
template <class T> T LuaGlobal(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  T value = zarn::script::Stack<zarn::script::Key<T>>::Get(L, -1);
  lua_pop(L, 1);
  return value;
}

class HeroTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    records_test::LoadTables({{"hero_attribute", AttributeRows()}});
    facts = std::make_shared<FakeBattleFacts>();
    Manager().SetBattleFacts(facts);
    Manager().InitBattleTeamAttributes();
    Manager().ClearBattleTeamData();
    ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
    settings.AttrHitChanceLevelMod1 = 100;
    settings.AttrDodgeChanceLevelMod1 = 100;
    settings.AttrCriticalChanceLevelMod1 = 100;
    settings.AttrResistCriticalChanceLevelMod1 = 100;
    settings.AttrCriticalEffectPercentMod1 = 0.01f;
    settings.BattlePointAdjustMod = 1;
    InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<HeroInstanceFactory>());
  }
  void TearDown() override {
    InstanceDataManager::GetInstance().OnLogoutGame();
    for (const char* path : kWrittenPaths) DataCenterManager::GetInstance().UpdateUserDataByKey(path, Json::object());
    Manager().SetBattleFacts(nullptr);
    RecordTables::TearDown();
  }

  static BattleAttributeManager& Manager() { return BattleAttributeManager::GetInstance(); }
  static void SetUserData(const std::string& path, const Json& value) { DataCenterManager::GetInstance().UpdateUserDataByKey(path, value); }

  // A hero with no records: every record value 0.
  static std::shared_ptr<Hero> Bare(int id = 1) { return InstanceDataObject::Create<Hero>(id); }

  // The display format of every attribute index.
  static Json AttributeRows(int format = 1) {
    Json rows = Json::array();
    for (int k = 0; k < kAttributesCount; ++k) rows.push_back(Json{{"id", k}, {"format", format}});
    return rows;
  }

  std::shared_ptr<FakeBattleFacts> facts;

private:
  // Player data paths the tests write; emptied after each test.
  static constexpr const char* kWrittenPaths[] = {"extra_data", "user_stone", "crusadeData", "RaceChallengeData", "WorldBossData",
                                                  "user_artifact", "user_suit", "user_hero_support", "user_handbook",
                                                  "user_alliance", "user_hero_hieron"};
};

}  // namespace heroes_test
