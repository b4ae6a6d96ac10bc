// The hero core from the scripts.
#include "HeroFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace {

using namespace heroes_test;

// Runs Lua snippets against the bound hero types and checks the results from C++. Each test passes
// its script to Run, the script leaves its results in Lua globals, and Global converts them to C++
// values for the expectations. The bindings are registered on a state owned by the fixture, while
// the battle manager behind them is the same one the C++ side uses. Arrays and structs reach a
// script as copies, so the scripts change a local value and assign it back.
class HeroBindingsTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    RegisterHeroBindings(state.L());
  }
  // A failed ASSERT leaves only this helper, not the calling test, so the expectations after a
  // broken script still run and may fail too.
  void Run(const std::string& code) { ASSERT_TRUE(state.Run(code, "test")); }
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    // The value is converted while it is still on top of the stack; the pop afterwards leaves the
    // stack as it was found.
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

TEST_F(HeroBindingsTest, ScriptsPrepareAHeroAndReadItsValues) {
  // Lua arrays count from 1, hence the + 1 on each attribute index. ResetHeroHp has to follow the
  // assignment of the start values, so that HP is filled from the new maximum of 1000.
  Run(R"(
    local A = ZarnGamePlay.HeroAttributes
    local hero = ZarnGamePlay.Hero.New(7)
    id = hero.InstanceID
    level = hero.Level
    hero:InitHeroInfo(2, false)
    local start = hero.BattleStartAttributes
    start[A.MaxHp + 1] = 1000
    hero.BattleStartAttributes = start
    hero:ResetHeroHp()
    hero.HP = 500
    hero:SetBattleAttributes(A.MaxHp, 200)
    hp = hero.HP
    maxHp = hero.MaxHP
    count = #hero.Attributes
    local manager = ZarnGamePlay.BattleAttributeManager.GetInstance()
    median = ZarnGamePlay.BattleAttributeManager.Median(3, 1, 2)
    manager.MapLevelDebuffHpPercent = 0.25
    local team = manager.PlayerTeamAttributes
    team[A.MoveSpeed + 1] = 3
    manager.PlayerTeamAttributes = team
    moveSpeed = hero.MoveSpeed
    attributesCount = ZarnGamePlay.BattleAttributeManager.AttributesCount
  )");
  EXPECT_EQ(Global<int>("id"), 7);
  EXPECT_EQ(Global<int>("level"), 1);
  // HP was set to 500 of 1000, and adding 200 to the maximum keeps the half: 600 of 1200.
  EXPECT_EQ(Global<float>("hp"), 600);
  EXPECT_EQ(Global<float>("maxHp"), 1200);
  EXPECT_EQ(Global<int>("count"), 42);
  EXPECT_EQ(Global<float>("median"), 2);
  EXPECT_EQ(Global<float>("moveSpeed"), 3) << "the script wrote into the shared team array";
  EXPECT_EQ(Global<int>("attributesCount"), 42);
  // Reading the ratio from C++ shows that the script's GetInstance returned this same manager.
  EXPECT_EQ(Manager().MapLevelDebuffHpPercent, 0.25f);
}

TEST_F(HeroBindingsTest, ScriptsReadAndWriteTheShieldsShareAndEquipmentAsCopies) {
  // The field untouched is read after the local shield was changed but before it is assigned back,
  // so it must still hold the default.
  Run(R"(
    local hero = ZarnGamePlay.Hero.New(8)
    local shield = hero.ShieldData
    shield.ShieldValue = 40
    shield.DamageType = 2
    untouched = hero.ShieldData.ShieldValue
    hero.ShieldData = shield
    local click = hero.ClickShieldData
    click.ClickDamage = 1.5
    hero.ClickShieldData = click
    local count = hero.CountShieldData
    count.buffDataKey = 9
    hero.CountShieldData = count
    local cure = hero.ShieldSuckCureData
    cure.MaxShieldValue = 70
    hero.ShieldSuckCureData = cure
    local share = hero.DamageShare
    share.PercentValue = 0.3
    hero.DamageShare = share
    local equips = hero.Equips
    slots = #equips
    equips[3].Id = 501
    equips[3].Critical = true
    hero.Equips = equips
    critical = hero.Equips[3].Critical
    written = {hero.ShieldData.ShieldValue, hero.ShieldData.DamageType, hero.ClickShieldData.ClickDamage,
               hero.CountShieldData.buffDataKey, hero.ShieldSuckCureData.MaxShieldValue, hero.DamageShare.PercentValue,
               hero.Equips[3].Id}
  )");
  EXPECT_EQ(Global<float>("untouched"), 0) << "a read is a copy";
  EXPECT_EQ(Global<int>("slots"), 6);
  EXPECT_TRUE(Global<bool>("critical"));
  // The order follows the script's written table, one entry per assigned struct field. The numbers
  // are compared as floats, so 0.3f matches the script's 0.3 after conversion.
  EXPECT_EQ(Global<std::vector<float>>("written"), (std::vector<float>{40, 2, 1.5f, 9, 70, 0.3f, 501}));
}

TEST_F(HeroBindingsTest, ScriptsReadBattlePointsAndRunPreviews) {
  // The hero has no records, so the previews must cope with missing rows. A getter that was not
  // bound would be nil, and using it in these sums would stop the script and fail Run.
  Run(R"(
    local hero = ZarnGamePlay.Hero.New(8)
    hero:CalculateNextLevelAttributes(5)
    hero:CalculateNextStarAttributes(0)
    nextStar = hero.IsCalculateNextStar
    hero:CalculateNextQualityAttributes(0)
    hero:RefreshFutureAttributes()
    points = hero.BattlePoint + hero.FutureBattlePoint + hero.BaseBattlePoint + hero.BattlePointForAlliance
      + hero:GetHolyStoneBattlePoint()
    local manager = ZarnGamePlay.BattleAttributeManager.GetInstance()
    worth = manager:GetHeroSupportBattlePoint() + manager:GetHandBookBattlePoint() + manager:GetMagicAcademyBattlePoint()
  )");
  EXPECT_TRUE(Global<bool>("nextStar")) << "an unknown star form still turns the next-star rating on";
  EXPECT_EQ(Global<int>("points"), 0);
  EXPECT_EQ(Global<int>("worth"), 0);
}

}  // namespace
