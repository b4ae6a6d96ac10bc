#pragma once
// The battle field's fixture: the coordinator answered by a real client
// battle (its runner installed), units made by a recording factory, map
// levels from small record tables, and battle-scene markers built from scene
// descriptions as a battle scene would carry them.
#include "ClientBattleFixture.h"

#include "battle/flow/BattleUnitFactory.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/ClientBattleManagerRunner.h"
#include "battle/flow/CoordinatorServices.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"
#include "records/heroes/HeroCharacterItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace flow_test {

// An actor whose avatar is a child object, so that landings run.
struct AvatarActor : Actor {
  void GiveAvatar() { BindAvatar(&zarn::engine::SceneObject::Create("avatar", &Object())); }
};

// Units on plain objects; each birth is written into `births` as
// "name tag side id" (+ " effect" with the birth effect) and its callback runs
// at once, or when `Deliver` is called while `held`.
struct FakeUnits : BattleUnitFactory {
  Calls* calls = nullptr;
  Calls births;
  bool held = false;
  std::vector<std::function<void()>> pending;
  std::vector<std::pair<double, int>> joined;  // (game time, actor id) of each StartCheckPointBattle
  std::vector<int> reserved;                   // the count of each ReserveUnits

  void ReserveUnits(const std::shared_ptr<zarn::engine::TemplateAsset>&, int count) override { reserved.push_back(count); }

  Actor* Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>&, const zarn::engine::Vector3& position,
                     const zarn::engine::Quaternion& rotation) override {
    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("unit");
    object.GetTransform().SetPositionAndRotation(position, rotation);
    auto* actor = object.AddComponent<AvatarActor>();
    actor->GiveAvatar();
    return actor;
  }
  void Birth(BattleUnitKind, Actor& actor, BattleSide side, int id, std::shared_ptr<Hero> hero, bool effect,
             CallBack callBack) override {
    actor.Side = side;
    actor.ActorId = id;
    actor.Type = ActorType::Actor;
    actor.SetHero(std::move(hero));
    actor.PositionLocator = &zarn::engine::SceneObject::Create(std::to_string(id) + "_PositionLocator").GetTransform();
    births.push_back(actor.Object().Name() + " " + actor.Object().Tag() + " " + (side == BattleSide::Player ? "P" : "E") + " " +
                     std::to_string(id) + (effect ? " effect" : ""));
    if (!callBack) return;
    zarn::engine::Handle<Actor> born(&actor);
    auto deliver = [born, callBack] {
      if (born) callBack(born.Get());
    };
    if (held) pending.push_back(deliver);
    else deliver();
  }
  void Deliver() {
    auto now = std::move(pending);
    pending.clear();
    for (auto& d : now) d();
  }
  void AwakenSoul(Actor& soul, int uid) override { calls->push_back("units.AwakenSoul " + std::to_string(soul.ActorId) + " " + std::to_string(uid)); }
  void StartCheckPointBattle(Actor& actor) override { joined.emplace_back(zarn::engine::Time::Now(), actor.ActorId); }
};

class FieldTest : public FlowTest {
protected:
  static constexpr int kShort = 1, kLong = 2;  // hero_character ids by attack range
  static constexpr int kStill = 3;             // a short-range character that may not move

  void SetUp() override {
    FlowTest::SetUp();
    cbm = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
    cbm->SetBattleManager(manager);
    cbm->SetHeroSource(source);
    cbm->SetUnitFactory(units);
    units->calls = &calls;
    manager->SetServices({std::make_shared<ClientBattleManagerRunner>(cbm), server, env});
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    ActorServices services;
    services.Battle = std::make_shared<CoordinatorActorServices>();
    Actor::SetServices(std::move(services));
    engine->Frame(kDt);
  }

  // The tables of level 1 (map type 1, or `base`'s) with `general` as its
  // per-type row (of `typeTable`), `base` added to its base row, the two hero
  // characters (the long-range one of attack range 3; both may move, a third may not) and `more`.
  void LoadLevel(Json general, Json base = Json::object(), std::vector<records_test::TableRows> more = {},
                 const char* typeTable = "map_general") {
    Json baseRow{{"id", 1}, {"type", 1}};
    baseRow.update(base);
    general["id"] = 1;
    more.push_back({"map_base", Json::array({baseRow})});
    more.push_back({typeTable, Json::array({general})});
    more.push_back({"hero_character", Json::array({Json{{"id", kShort}, {"attackRangeType", 1}, {"canMove", 1}},
                                                   Json{{"id", kLong}, {"attackRangeType", 2}, {"attackRange", 3}, {"canMove", 1}},
                                                   Json{{"id", kStill}, {"attackRangeType", 1}}})});
    records_test::LoadTables(more);
    Cache().InitConfigData();
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  }
  // The player's team: one hero per entry, short or long range.
  void Team(const std::vector<int>& ranges) {
    source->team.clear();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const int cid = static_cast<int>(i) + 1;
      auto hero = std::make_shared<TestHero>(cid, true);
      hero->CharacterItem = HeroCharacterItem(ranges[i]);
      source->cache[cid] = hero;
      source->team.push_back(cid);
    }
  }
  // Configures the heroes of the module and sets the field up (the base
  // templates are not loaded: the fake units need none).
  void SetUpField(BattleModules module) {
    manager->SetCurrentBattleModule(module);
    cbm->InitBattleData();
    cbm->ConfigBattleHeroes();
    cbm->SetupBattleField();
  }
  // A scene object from a description, as a scene load makes it.
  static zarn::engine::SceneObject* Place(const Json& description) {
    return zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(description.dump(), "markers"));
  }
  // "path_list" with one path per entry, each with that many way points,
  // way point k of path p at (10 p, 0, 5 k), facing +z.
  static Json PathList(const std::vector<int>& wayPoints, bool needFormation = true, const char* name = "path_list") {
    Json paths = Json::array(), children = Json::array();
    for (std::size_t p = 0; p < wayPoints.size(); ++p) {
      Json list = Json::array(), points = Json::array();
      for (int k = 0; k < wayPoints[p]; ++k) {
        points.push_back(Json{{"name", "wp" + std::to_string(k)},
                              {"position", {10.0 * static_cast<double>(p), 0, 5.0 * k}}});
        list.push_back(Json{{"WPGo", "wp" + std::to_string(k)}, {"NeedFormation", needFormation}});
      }
      const std::string pathName = "path_" + std::to_string(p);
      children.push_back(Json{{"name", pathName},
                              {"components", Json::array({Json{{"type", "WayPointsBehaviour"}, {"fields", {{"WayPointsList", list}}}}})},
                              {"children", points}});
      paths.push_back(pathName);
    }
    return Json{{"name", name},
                {"components", Json::array({Json{{"type", "BattlePathsBehaviour"}, {"fields", {{"Paths", paths}}}}})},
                {"children", children}};
  }
  // "enemy_locations" with one spawn group per section, group s at z = 20 s
  // with its reference there and `locators` spawn points 1 unit apart ahead
  // of it; `tags[s]` tags the group.
  static Json EnemyLocationsScene(int sections, int locators, const std::vector<std::string>& tags = {}) {
    Json groups = Json::array(), names = Json::array(), infos = Json::array();
    for (int s = 0; s < sections; ++s) {
      Json points = Json::array(), paths = Json::array();
      for (int m = 1; m <= locators; ++m) {
        points.push_back(Json{{"name", "l" + std::to_string(m)}, {"position", {0, 0, static_cast<double>(m)}}});
        paths.push_back("l" + std::to_string(m));
      }
      points.push_back(Json{{"name", "ref"}});
      const std::string name = "group_" + std::to_string(s);
      groups.push_back(Json{{"name", name},
                            {"tag", s < static_cast<int>(tags.size()) ? tags[static_cast<std::size_t>(s)] : "Enemy"},
                            {"position", {0, 0, 20.0 * s}},
                            {"components", Json::array({Json{{"type", "EnemyLocators"},
                                                             {"fields", {{"Section", s}, {"Locators", paths}, {"ReferenceTrans", "ref"}}}}})},
                            {"children", points}});
      names.push_back(name);
      infos.push_back(Json{{"Flag", s}, {"Mode", s == 1 ? 2 : 1}});
    }
    groups.push_back(Json{{"name", "teamCenterLocator"}});
    return Json{{"name", "enemy_locations"},
                {"components", Json::array({Json{{"type", "EnemyLocations"},
                                                 {"fields", {{"TotalSections", sections}, {"Locations", names}, {"Sections", infos}}}}})},
                {"children", groups}};
  }

  std::shared_ptr<FakeHeroSource> source = std::make_shared<FakeHeroSource>();
  std::shared_ptr<FakeUnits> units = std::make_shared<FakeUnits>();
  ClientBattleManager* cbm = nullptr;
};

}  // namespace flow_test
