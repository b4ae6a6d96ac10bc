// Filling heroes from the server's hero record, and the caches' factory.
#include "HeroFixture.h"

#include "platform/engine/Log.h"
#include "shell/NotificationCenter.h"

namespace {

using namespace heroes_test;
using records_test::LoadTables;
using zarn::io::JsonNode;

// Supplies one small row set in which hero 1 belongs to character 10 and soul 4 has one part. The
// tests start from the same server record, add or erase keys, load it into a bare hero and read
// the getters, so a failure points at the key that was changed.
class HeroLoadingTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    // The upgrade row has id 1 but quality 3, so a test can tell the record's qualityId from the
    // Quality the hero takes from that row.
    LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"hp", 100}}})},
                {"hero_character", Json::array({Json{{"id", 10}}})},
                {"hero_upgrade", Json::array({Json{{"id", 1}, {"quality", 3}}})},
                {"soul_part", Json::array({Json{{"id", 4}, {"attr", {{"2", 6}}}, {"suitAttr", 0.5}, {"skill", 77}}})},
                {"hero_attribute", AttributeRows()}});
  }
  // Holds the keys the loader insists on for the player's hero and leaves out the optional xp and
  // skin. The attrs list mixes numbers with the string "12.5", since numeric text must be read as
  // a number too.
  static Json Record() {
    return Json{{"cid", 5},      {"heroId", 1},  {"battlePoint", 321}, {"attrs", Json::array({0, "12.5", 3})},
                {"level", 7},    {"qualityId", 1}, {"soulId", 0},       {"plate", Json::object()}};
  }
};

TEST_F(HeroLoadingTest, TheServerRecordFillsTheHero) {
  auto hero = Bare(5);
  Json record = Record();
  record["xp"] = 40;
  record["skin"] = 3;
  // The second argument marks the hero as the player's own. It also decides whether the plate is
  // read and whether guide events are sent.
  ASSERT_TRUE(hero->SetHeroData(JsonNode::FromJson(record), true));
  EXPECT_EQ(hero->ItemID(), 1);
  EXPECT_EQ(hero->CharacterItem->ItemID, 10);
  EXPECT_EQ(hero->Level(), 7);
  EXPECT_EQ(hero->XP(), 40);
  EXPECT_EQ(hero->BattlePoint(), 321);
  EXPECT_EQ(hero->SkinId(), 3);
  EXPECT_EQ(hero->Quality, 3);
  EXPECT_FLOAT_EQ((*hero->Attributes)[1], 12.5f);
  // The list has three entries, which fill indexes 0 to 2. Its last value, 3, therefore lands at
  // index 2, and index 3 stays at 0.
  EXPECT_EQ((*hero->Attributes)[3], 0) << "entries past the array keep their values";
  EXPECT_TRUE(hero->IsMyHero());
  EXPECT_EQ(hero->SuitId(), 0) << "soul 0 changes nothing";

  // A second record without xp and skin.
  ASSERT_TRUE(hero->SetHeroData(JsonNode::FromJson(Record()), true));
  EXPECT_EQ(hero->XP(), 40) << "no xp keeps the experience";
  EXPECT_EQ(hero->SkinId(), 0) << "no skin is skin 0";
}

TEST_F(HeroLoadingTest, ADivineSoulAddsItsPartAndTheAccountsGroups) {
  (*Manager().SoulGroupAttributes)[2] = 10;
  // The account's group value is set before the load because the load itself builds the suit
  // attributes.
  Json record = Record();
  record["soulId"] = 4;
  auto hero = Bare(5);
  ASSERT_TRUE(hero->SetHeroData(JsonNode::FromJson(record), false));
  EXPECT_EQ(hero->SuitId(), 4);
  // The part gives 6 to attribute 2, and the group value 10 counts at the part's suitAttr of 0.5,
  // so the sum is 6 + 5 = 11.
  EXPECT_FLOAT_EQ((*hero->SuitAttributes)[2], 6 + 10 * 0.5f);
  EXPECT_EQ(hero->SuitNewSkills(), std::vector<int>{77});
}

TEST_F(HeroLoadingTest, GuideEventsOnlyForThePlayersHero) {
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.IsIGBBlocking = true;  // held back, so that they can be counted
  // The notification center is one shared instance and may already hold events, so the counts
  // below are relative to this one.
  const std::size_t before = center.PendingIGBEventCount();
  ASSERT_TRUE(Bare(5)->SetHeroData(JsonNode::FromJson(Record()), false));
  EXPECT_EQ(center.PendingIGBEventCount(), before);
  auto mine = Bare(5);
  ASSERT_TRUE(mine->SetHeroData(JsonNode::FromJson(Record()), true));
  EXPECT_EQ(center.PendingIGBEventCount(), before + 2) << "level and quality";
  // The equipment refresh queues one event of its own, apart from the two that the load sent.
  mine->RefreshEquipmentsAttributes();
  EXPECT_EQ(center.PendingIGBEventCount(), before + 3);
  center.CheckIGBEventsQueue();
}

TEST_F(HeroLoadingTest, ThePlateOnlyForThePlayersHero) {
  Json record = Record();
  record["plate"] = Json{{"1", 99}};
  // Both heroes get the same record, so the ownership flag alone explains the different plates.
  auto other = Bare(5);
  ASSERT_TRUE(other->SetHeroData(JsonNode::FromJson(record), false));
  EXPECT_FALSE(other->HolyPlate()) << "no plate read";
  auto mine = Bare(5);
  ASSERT_TRUE(mine->SetHeroData(JsonNode::FromJson(record), true));
  EXPECT_EQ(mine->HolyPlate().Get("1").AsInt(), 99);
}

TEST_F(HeroLoadingTest, ARecordWithoutARequiredKeyIsRefusedUnchanged) {
  // The key cid is not in the list, because a load succeeds without it, as HeroPanelTest's records
  // show.
  for (const char* key : {"heroId", "battlePoint", "attrs", "level", "qualityId", "soulId", "plate"}) {
    SCOPED_TRACE(key);
    Json record = Record();
    record.erase(key);
    auto hero = Bare(5);
    zarn::engine::LogCapture log;
    EXPECT_FALSE(hero->SetHeroData(JsonNode::FromJson(record), true));
    // Item 0 and level 1 are the values of an unfilled hero. With only plate missing, heroId and
    // level are present and valid, so these checks prove that all required keys are tested before
    // the first field is written.
    EXPECT_EQ(hero->ItemID(), 0);
    EXPECT_EQ(hero->Level(), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(std::string("\"") + key + "\""), std::string::npos) << "the missing key is named";
  }
  Json record = Record();
  record.erase("plate");
  EXPECT_TRUE(Bare(5)->SetHeroData(JsonNode::FromJson(record), false)) << "the plate is read only for the player's hero";
}

TEST_F(HeroLoadingTest, TheCachesMakeAndRefreshHeroesThroughTheFactory) {
  InstanceDataManager& instances = InstanceDataManager::GetInstance();
  // The first record for an unknown cid creates the hero and caches it under that cid; a later
  // record for the same cid takes the refresh path.
  instances.UpdateHeroData(JsonNode::FromJson(Record()));
  auto hero = std::dynamic_pointer_cast<Hero>(instances.GetHeroByInstanceID(5));
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->InstanceID(), 5);
  EXPECT_EQ(hero->BattlePoint(), 321);
  // This record lacks heroId, qualityId and the other keys a full load needs. It is enough here
  // because a refresh of a cached hero does not go through the full load.
  instances.UpdateHeroData(JsonNode::FromJson(Json{{"cid", 5}, {"battlePoint", 999}, {"attrs", Json::array({1, 2})}, {"level", 90}}));
  EXPECT_EQ(instances.GetHeroByInstanceID(5), hero) << "the same object, refreshed";
  EXPECT_EQ(hero->BattlePoint(), 999);
  EXPECT_EQ((*hero->Attributes)[1], 2);
  EXPECT_EQ(hero->Level(), 7) << "only battle point and attributes are copied";

  zarn::engine::LogCapture log;
  Json unknown = Record();
  // A new cid forces creation. With cid 5 the cached hero would be refreshed and the unknown
  // heroId would not be looked up.
  unknown["cid"] = 6;
  unknown["heroId"] = 404;
  instances.UpdateHeroData(JsonNode::FromJson(unknown));
  EXPECT_FALSE(instances.GetHeroByInstanceID(6)) << "a hero the tables lack is not cached";
  EXPECT_FALSE(log.Lines().empty());

  // A lookup by item id needs no server record: the table row alone gives the hero, and its cid
  // leads to character 10.
  auto display = std::dynamic_pointer_cast<Hero>(instances.GetHeroByItemId(1));
  ASSERT_TRUE(display);
  EXPECT_EQ(display->CharacterItem->ItemID, 10);
  EXPECT_FALSE(instances.GetHeroByItemId(404));
}

}  // namespace

namespace {

using namespace heroes_test;

// Stands in for the next services in the chain and counts the calls that reach it, so a test can
// tell a forwarded call from one that was handled before it.
struct RecordingServices : PlayerDataServices {
  int notified = 0;
  int panelTeam = 0;
  void Notify(std::string_view, const zarn::io::Json&) override { ++notified; }
  void CalculatePanelTeamAttributes() override { ++panelTeam; }
};

TEST_F(HeroTest, TheStoresTeamAttributeCallsReachTheManagerAndTheRestTheNextServices) {
  auto next = std::make_shared<RecordingServices>();
  HeroTeamAttributeServices services(next);
  (*Manager().PanelTeamAttributes)[1] = 9;
  // The 9 written beforehand is a stale total. It has to vanish, which shows that the panel total
  // is rebuilt and not added to.
  services.CalculatePanelTeamAttributes();
  EXPECT_EQ((*Manager().PanelTeamAttributes)[1], 0) << "recomputed from the (empty) player data";
  (*Manager().ArtifactAttributes)[3] = 2;
  (*Manager().StarSoulAttributes)[4] = 7;
  // The artifact value was set after the last panel total, so the 2 found at index 3 below can
  // only come from the total that this call rebuilds. The star soul value 7 has no player data
  // behind it and drops to 0.
  services.RefreshStarSoulAttributes();
  EXPECT_EQ((*Manager().StarSoulAttributes)[4], 0) << "star souls recomputed";
  EXPECT_EQ((*Manager().PanelTeamAttributes)[3], 2) << "then the panel total refreshed";
  services.Notify("route", Json::object());
  EXPECT_EQ(next->panelTeam, 0) << "not passed on";
  EXPECT_EQ(next->notified, 1);
  HeroTeamAttributeServices alone(nullptr);
  alone.CalculatePanelTeamAttributes();  // nothing connected: nothing happens
  alone.Notify("route", Json::object());
}

}  // namespace
