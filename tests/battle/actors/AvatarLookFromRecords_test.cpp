// The look of an avatar read from the hero, character and map-enemy records.
#include "ActorFixture.h"

#include "battle/actors/AvatarLookFromRecords.h"
#include "battle/heroes/PlotHero.h"

namespace {

using namespace actors_test;
using records_test::Json;

// Loads small tables in which hero 1 leads to character 10 (Knight) and hero 2 to character 11
// (Tank). The fixture's ready-made look is switched off, so InstantiateAvatar reads these tables
// too.
class AvatarLookTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    records_test::LoadTables(
        {{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"scalingSize", 1.2}}, Json{{"id", 2}, {"cid", 11}}})},
         {"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}, {"templateURL", "ZarnTemplates/Avatar/Knight"}},
                                         Json{{"id", 11}, {"heroType", 1}, {"templateURL", "ZarnTemplates/Avatar/Tank"}}})},
         {"map_monster", Json::array({Json{{"id", 50}, {"avatarId", 1}, {"avatarColor", 1005002}, {"scalingSize", 1.5}},
                                      Json{{"id", 51}, {"avatarId", 1}, {"avatarColor", 7}}})},
         {"skill_base", Json::array()},
         {"skill_effect", Json::array()},
         {"buff_base", Json::array()}});
    // Comes after LoadTables, so the cache is set up from the records above.
    Cache().InitConfigData();
    ActorServices services = Actor::Services();
    services.LookOf = nullptr;  // the records
    Actor::SetServices(services);
  }
};

TEST_F(AvatarLookTest, MapUnitsTakeSizeAndColourFromTheirMapEnemyRecord) {
  struct Case {
    int mapEnemy;  // 0: a plain hero of record 1
    float size;
    int preset, effect;
  };
  // Record 50 gives 1.5 in place of the hero's 1.2. Record 51 has no size and gives 1.0, so the
  // hero's size is not used as a fallback for a map unit. The plain hero keeps 1.2 and has no
  // colour.
  const Case cases[] = {{50, 1.5f, 5, 2}, {51, 1.0f, 7, 0}, {0, 1.2f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapEnemy);
    Actor* a = Make(BattleSide::Enemy, 0);
    if (c.mapEnemy) a->SetHero(InstanceDataObject::Create<PlotHero>(c.mapEnemy));
    const AvatarLook look = AvatarLookFromRecords(*a, 1);
    EXPECT_EQ(look.TemplateURL, "ZarnTemplates/Avatar/Knight");
    EXPECT_FLOAT_EQ(look.ScalingSize, c.size);
    a->InstantiateAvatar(1, true, nullptr, false);
    ASSERT_NE(a->Avatar(), nullptr);
    EXPECT_EQ(a->MaterialPreset(), c.preset);
    EXPECT_EQ(a->SpecialEffectPreset(), c.effect);
    // The template radius of 0.5 grows with the size, so record 50 gives 0.75.
    EXPECT_FLOAT_EQ(a->ActorRadius(), 0.5f * c.size);
  }
}

// A look filled over one in use is the look read afresh: nothing of the
// earlier one stays, a missing record included.
TEST_F(AvatarLookTest, ALookFilledOverAnotherIsTheFreshLook) {
  Actor* mapUnit = Make(BattleSide::Enemy, 0);
  mapUnit->SetHero(InstanceDataObject::Create<PlotHero>(50));
  Actor* plain = Make(BattleSide::Enemy, 0);
  // Item 2 has no size of its own and 999 has no record at all, the two reads most likely to let
  // old values through.
  const std::pair<Actor*, int> reads[] = {{plain, 2}, {plain, 1}, {plain, 999}, {mapUnit, 1}};
  for (const auto& [actor, item] : reads) {
    SCOPED_TRACE(item);
    // Starts from a map unit's look with size 1.5 and a colour, and the lines below fill the
    // remaining fields, so anything not reset would differ from the fresh look.
    AvatarLook used = AvatarLookFromRecords(*mapUnit, 1);
    used.DeadParticleFX = "ZarnTemplates/Fx/Left/Over";
    used.Quality = 3;
    used.DeathAudio = 9;
    used.InitialState = 2;
    FillAvatarLookFromRecords(*actor, item, used);
    const AvatarLook fresh = AvatarLookFromRecords(*actor, item);
    EXPECT_EQ(used.TemplateURL, fresh.TemplateURL);
    EXPECT_FLOAT_EQ(used.ScalingSize, fresh.ScalingSize);
    EXPECT_EQ(used.AvatarColor, fresh.AvatarColor);
    EXPECT_EQ(used.DeadParticleFX, fresh.DeadParticleFX);
    EXPECT_EQ(used.Quality, fresh.Quality);
    EXPECT_EQ(used.DeathAudio, fresh.DeathAudio);
    EXPECT_EQ(used.InitialState, fresh.InitialState);
  }
}

// A missing record gives an empty template url, and the set-up stops there: no request, no avatar
// and no callback. The same actor can still be given a valid item afterwards.
TEST_F(AvatarLookTest, AMissingHeroRecordIsLoggedAndTheAvatarSkipped) {
  Actor* a = Make(BattleSide::Enemy, 0);
  EXPECT_TRUE(AvatarLookFromRecords(*a, 999).TemplateURL.empty());
  bool called = false;
  a->InstantiateAvatar(999, true, [&](Actor*) { called = true; }, false);
  EXPECT_FALSE(called);
  EXPECT_EQ(a->Avatar(), nullptr);
  EXPECT_TRUE(avatars->urls.empty());
  a->InstantiateAvatar(2, true, nullptr, false);  // the next one still loads
  EXPECT_EQ(avatars->urls, std::vector<std::string>({"ZarnTemplates/Avatar/Tank"}));
}

}  // namespace
