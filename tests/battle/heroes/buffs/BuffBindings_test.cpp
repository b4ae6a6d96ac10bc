// The buff engine from the scripts.
#include "BuffFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "battle/heroes/buffs/BuffBindings.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace {

using namespace buffs_test;

class BuffBindingsTest : public BuffTest {
protected:
  // The scripts make a hero with G.Hero.New besides using the buff classes, so both sets of
  // bindings have to be registered in the state.
  void SetUp() override {
    BuffTest::SetUp();
    RegisterHeroBindings(state.L());
    RegisterBuffBindings(state.L());
  }
  // Reads a global the script has set. The value is taken before the pop, which leaves the Lua
  // stack as it was.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

TEST_F(BuffBindingsTest, ScriptsLookUpCategoriesValuesKeysAndQueries) {
  FakeActor& carrier = Actor(2);
  // Set from C++ first and cleared by the script later, which shows that the script works on the
  // same manager and not on a copy.
  carrier.manager->CanNotMove_Counter = 1;
  zarn::script::Stack<std::shared_ptr<BuffManager>>::Push(state.L(), carrier.manager);
  lua_setglobal(state.L(), "manager");
  // The results are globals because Global reads them by name afterwards; `G` and `hero` are
  // local. A script that fails stops the test here, before missing results are read.
  ASSERT_TRUE(state.Run(R"(
    local G = ZarnGamePlay
    attribute = G.BuffEnum.GetBuffType(600) == G.BuffTypes.AttributeType
    none = G.BuffEnum.GetBuffType(116)
    stun = G.BuffEnum.GetBuffType(301.9)
    local hero = G.Hero.New(9)
    value = G.AttributeCalculation.GetBuffEffectValueByType(2, {600, 5, 100, 10}, hero, hero, 3)
    heals = G.AttributeCalculation.IsMiss(0, 1, 107)
    key = G.BuffManager.GenerateBuffKey(12, 30401)
    cannotMove = manager:CanNotMove()
    manager.CanNotMove_Counter = 0
    canMoveNow = not manager:CanNotMove()
    count = manager.BuffCount
  )", "test"));
  EXPECT_TRUE(Global<bool>("attribute"));
  EXPECT_EQ(Global<int>("none"), 0);
  // The script passed 301.9, so a code with a fraction is cut to 301 before the lookup.
  EXPECT_EQ(Global<int>("stun"), 2);
  // 3 layers x (100 + 1 x 10), as the row is asked for at level 2.
  EXPECT_FLOAT_EQ(Global<float>("value"), 330);
  EXPECT_FALSE(Global<bool>("heals"));
  EXPECT_EQ(Global<int>("key"), HashBuffKeyText("12_30401"));
  EXPECT_TRUE(Global<bool>("cannotMove"));
  EXPECT_TRUE(Global<bool>("canMoveNow"));
  EXPECT_EQ(Global<int>("count"), 0);
}

TEST_F(BuffBindingsTest, ScriptsRegisterDamageLinksAndRunTheirHooks) {
  FakeActor& giver = Actor(1);
  FakeActor& hit = Actor(2);
  FakeActor& linked = Actor(3);
  LoadBuffs({Json{{"id", 50}, {"effects", FloatRows({{526, 0.5}})}, {"buffDuration", 5}, {"effectCount", 1}}});
  Offer(hit, giver, 50);
  Offer(linked, giver, 50);
  // Both buffs have the same giver and the same id, so the key read from `hit` also finds the buff
  // on `linked`.
  const int key = hit.manager->FindBuff({giver.actorId, 50})->BuffKey();
  services->averageLinks[key] = 2;
  zarn::script::Stack<std::shared_ptr<BuffManager>>::Push(state.L(), hit.manager);
  lua_setglobal(state.L(), "manager");
  lua_pushinteger(state.L(), key);
  lua_setglobal(state.L(), "key");
  // The average link is registered, used and removed before the implication link is added, so each
  // damage entry has one cause. The second implication call comes after the removal and must add
  // none.
  ASSERT_TRUE(state.Run(R"(
    manager:SetAverageDamageLinkBuffKey(key)
    registered = manager.AverageDamageLinkBuffKey == key
    share = manager:NotifyAverageDamageLinkedActorsGetDamage(100)
    manager:RemoveAverageDamageLinkBuffKey()
    manager:AddImplicationDamageLinkBuffData(key, {526, 0.25})
    manager:NotifyImplicationLinkedActorsGetDamage(40)
    manager:RemoveImplicationDamageLinkBuffData(key)
    manager:NotifyImplicationLinkedActorsGetDamage(40)
    manager:AddReboundBuffKey(key)
    manager:AddAttackBuffKey(key)
  )", "test"));
  EXPECT_TRUE(Global<bool>("registered"));
  EXPECT_FLOAT_EQ(Global<float>("share"), 50);
  EXPECT_EQ(hit.manager->AverageDamageLinkBuffKey(), -1);
  // The 50 is the linked actor's part of the 100, the same amount the script got back as its
  // share. The 10 is 40 x 0.25 from the row given by the script.
  EXPECT_EQ(linked.damages, (std::vector<FakeActor::Damage>{{50, 1}, {10, 1}}));
  EXPECT_EQ(hit.manager->ReboundBuffKeys(), std::vector<int>{key});
  EXPECT_EQ(hit.manager->ExtraAttackBuffKeys(), std::vector<int>{key});
}

}  // namespace
