// The hero core from the scripts.
#include "HeroFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace {

using namespace heroes_test;

class HeroBindingsTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    RegisterHeroBindings(state.L());
  }
  void Run(const std::string& code) { ASSERT_TRUE(state.Run(code, "test")); }
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

TEST_F(HeroBindingsTest, ScriptsPrepareAHeroAndReadItsValues) {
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
  EXPECT_EQ(Global<float>("hp"), 600);
  EXPECT_EQ(Global<float>("maxHp"), 1200);
  EXPECT_EQ(Global<int>("count"), 42);
  EXPECT_EQ(Global<float>("median"), 2);
  EXPECT_EQ(Global<float>("moveSpeed"), 3) << "the script wrote into the shared team array";
  EXPECT_EQ(Global<int>("attributesCount"), 42);
  EXPECT_EQ(Manager().MapLevelDebuffHpPercent, 0.25f);
}

TEST_F(HeroBindingsTest, ScriptsReadBattlePointsAndRunPreviews) {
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
