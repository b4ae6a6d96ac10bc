// The hero caches of the instance data, and the player's own values.
#include "PlayerDataFixture.h"

#include "net/data/Player.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "records/vip/VipRecords.h"
#include "shell/TimeManager.h"

namespace playerdata_test {
namespace {

using ZarnGamePlay::HeroInstances;
using ZarnGamePlay::InstanceDataManager;
using ZarnGamePlay::InstanceDataObject;

// A hero data object as the heroes subsystem would make one.
struct FakeHero : InstanceDataObject {
  explicit FakeHero(int cid) : InstanceDataObject(cid) {}
  int battlePoint = 0;
  int level = 0;
  int loads = 0;

protected:
  void LoadData() override { ++loads; }
};

struct FakeHeroes : HeroInstances {
  std::vector<int> added;
  std::shared_ptr<InstanceDataObject> InstantiateHero(int cid, const JsonNode& entry, bool) override {
    auto hero = InstanceDataObject::Create<FakeHero>(cid);
    hero->level = entry.Get("level").AsInt().value_or(0);
    hero->battlePoint = entry.Get("battlePoint").AsInt().value_or(0);
    return hero;
  }
  std::shared_ptr<InstanceDataObject> MakeDisplayHero(int itemId) override { return InstanceDataObject::Create<FakeHero>(itemId); }
  void RefreshOwnedHero(InstanceDataObject& hero, const JsonNode& entry) override {
    if (const auto point = entry.Get("battlePoint").AsInt()) static_cast<FakeHero&>(hero).battlePoint = *point;
  }
  void OnOwnHeroAdded(int cid) override { added.push_back(cid); }
};

class InstanceDataTest : public PlayerDataTest {
protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    instances.SetHeroInstances(heroes);
    instances.AddEventHandler();  // the fixture reset the bus
    player = object.AddComponent<ZarnGamePlay::Player>();
    clock = object.AddComponent<ZarnGamePlay::TimeManager>();
    engine.Frame(0.02);
  }
  void TearDown() override {
    instances.SetHeroInstances(nullptr);
    PlayerDataTest::TearDown();
  }
  static JsonNode Entry(std::string_view text) { return JsonNode::FromJson(*ParseJson(text)); }

  InstanceDataManager& instances = InstanceDataManager::GetInstance();
  std::shared_ptr<FakeHeroes> heroes = std::make_shared<FakeHeroes>();
  zarn::engine::Engine engine;
  zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("daemon");
  ZarnGamePlay::Player* player = nullptr;
  ZarnGamePlay::TimeManager* clock = nullptr;
};

TEST_F(InstanceDataTest, OwnHeroesAreMadeOnceAndRefreshedOnlyByTheirPointsAndAttributes) {
  instances.UpdateHeroData(Entry(R"({"cid":7,"level":3,"battlePoint":100})"));
  auto hero = std::static_pointer_cast<FakeHero>(instances.GetHeroByInstanceID(7));
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->loads, 1) << "LoadData runs once, at the end of construction";
  EXPECT_EQ(player->AllHeros, std::vector<int>{7});
  EXPECT_EQ(heroes->added, std::vector<int>{7});

  instances.UpdateHeroData(Entry(R"({"cid":7,"level":9})"));
  EXPECT_EQ(hero->level, 3) << "a new level alone changes nothing";
  EXPECT_EQ(hero->battlePoint, 100);
  instances.UpdateHeroData(Entry(R"({"cid":7,"battlePoint":250})"));
  EXPECT_EQ(hero->battlePoint, 250);
  EXPECT_EQ(player->AllHeros, std::vector<int>{7});

  instances.RemoveHero(Entry(R"({"cid":7})"));
  EXPECT_FALSE(instances.GetHeroByInstanceID(7));
  EXPECT_TRUE(player->AllHeros.empty());
}

TEST_F(InstanceDataTest, NewHeroesAreListedOnceBeforeTheyJoin) {
  const JsonNode entry = Entry(R"({"cid":12,"level":1})");
  for (int round = 0; round < 2; ++round) {
    instances.AddTempNewHero(entry);
    instances.UpdateHeroData(entry);
  }
  EXPECT_EQ(instances.TempNewHeros, std::vector<int>{12});
  EXPECT_EQ(player->AllHeros, std::vector<int>{12});
  EXPECT_EQ(instances.AllHeros().size(), 1u);
}

TEST_F(InstanceDataTest, TheHeroListRebuildsBothListsAndSignOutEmptiesTheCaches) {
  store.DoUpdateGameDataJob("user_hero", Entry(R"([{"cid":1},{"cid":2}])"));
  store.DoUpdateGameDataJob("user_hero", Entry(R"([{"cid":3}])"));
  EXPECT_EQ(player->AllHeros, std::vector<int>{3});
  EXPECT_EQ(instances.AllHeros().size(), 1u);
  EXPECT_EQ(Events().back(), "igb:6110");

  auto display = instances.GetHeroByItemId(501);
  EXPECT_EQ(display, instances.GetHeroByItemId(501)) << "one display hero per config";
  instances.AddCrusadeHeros(Entry(R"([{"cid":40},{"cid":41}])"));
  EXPECT_TRUE(instances.GetCrusadeHeroById(41));
  instances.AddInventoryItem(1001, 2);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::LOG_OUT_GAME);
  EXPECT_TRUE(instances.AllHeros().empty());
  EXPECT_FALSE(instances.GetCrusadeHeroById(41));
  EXPECT_EQ(instances.GetInventoryCount(1001), 0);
  EXPECT_NE(display, instances.GetHeroByItemId(501));
  EXPECT_EQ(player->AllHeros, std::vector<int>{3}) << "the player's list waits for the next hero list";
}

TEST_F(InstanceDataTest, PlayerValuesAreReadFromTheStore) {
  auto& shared = ZarnGamePlay::DataCenterManager::GetInstance();
  shared.UpdateUserDataByKey("player_info", *ParseJson(R"({"roleName":"Ari","coin":12,"level":30,"vipLevel":0})"));
  EXPECT_EQ(player->Name(), "Ari");
  EXPECT_EQ(player->Coin(), 12);
  EXPECT_EQ(player->Level(), 30);
  EXPECT_EQ(player->Diamonds(), 0) << "absent values read 0";
  player->SetEnergy(44);
  EXPECT_EQ(player->Energy(), 44);

  EXPECT_EQ(player->CurrentFormationName(), "d1");
  player->SetCurrentFormationName("d7");
  EXPECT_EQ(player->CurrentFormationName(), "d1") << "no such formation";
  shared.UpdateUserDataByKey("user_formation&&d7", *ParseJson(R"({"heros":[]})"));
  EXPECT_EQ(player->CurrentFormationName(), "d7");

  records_test::LoadTables({{"vip_level", Json::array({Json{{"id", -1}}, Json{{"id", 1}}})}});
  EXPECT_EQ(player->GetVipItem()->ItemID, -1) << "level 0 asks for id -1";
  shared.UpdateUserDataByKey("player_info&&vipLevel", Json(1));
  EXPECT_EQ(player->GetVipItem()->ItemID, 1);

  player->AllHeros = {3, 1, 2};
  player->OnSort = [](int a, int b) { return a - b; };
  player->SortAllHeros();
  EXPECT_EQ(player->AllHeros, (std::vector<int>{1, 2, 3}));
}

TEST_F(InstanceDataTest, MonthCardsStillRunningAreListed) {
  records_test::LoadTables({{"month_card", Json::array({Json{{"id", 1}}, Json{{"id", 2}}, Json{{"id", 3}}})}});
  clock->SetServerTimeStamp(1000, false);
  auto& shared = ZarnGamePlay::DataCenterManager::GetInstance();
  shared.UpdateUserDataByKey("user_activity&&158", *ParseJson(R"({"1":{"endTime":999},"2":{"endTime":1000},"3":{"endTime":1001}})"));
  const auto& cards = player->MonthCard();
  ASSERT_EQ(cards.size(), 1u) << "a card ending now is over";
  EXPECT_EQ(&cards, &player->MonthCard()) << "the same list at every read";
}

}  // namespace
}  // namespace playerdata_test
