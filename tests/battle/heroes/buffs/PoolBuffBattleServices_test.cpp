// Buff instances and effect objects on the game's object pool.
#include "BuffFixture.h"

#include "battle/heroes/buffs/PoolBuffBattleServices.h"
#include "platform/engine/Log.h"
#include "shell/PoolManager.h"

namespace {

using namespace buffs_test;
using ZarnGamePlay::PoolManager;

TEST_F(BuffTest, BuffInstancesGoBackToThePoolFirstInFirstOut) {
  auto pooled = std::make_shared<PoolBuffBattleServices>();
  // Without a pool object the services keep their own queue.
  auto own = pooled->GetSingleBuff();
  pooled->StoreSingleBuff(own);
  EXPECT_EQ(pooled->GetSingleBuff(), own);

  auto& object = zarn::engine::SceneObject::Create("pool");
  PoolManager& pool = *object.AddComponent<PoolManager>();
  zarn::engine::LogCapture log;
  auto first = pooled->GetSingleBuff();
  auto second = pooled->GetSingleBuff();
  EXPECT_TRUE(log.Lines().empty()) << "an empty pool without data objects is no error: a new instance";
  pooled->StoreSingleBuff(first);
  pooled->StoreSingleBuff(second);
  EXPECT_EQ(pool.QueuedCounts().buffs, 2u);
  EXPECT_EQ(pooled->GetSingleBuff(), first);
  EXPECT_EQ(pooled->GetSingleBuff(), second);

  // An instant buff runs and goes back to the pool.
  BuffManager::SetBattleServices(pooled);
  LoadBuffs({Json{{"id", 5}, {"effects", FloatRows({{600, 1, 1}})}}});
  FakeActor& giver = Actor(1);
  Offer(giver, giver, 5);
  EXPECT_EQ(giver.manager->BuffCount(), 0u);
  EXPECT_EQ(pool.QueuedCounts().buffs, 1u);
  PoolManager::Instance.Reset();
}

// The battle's start fills the services' own queue: the instances made then
// are the ones handed out, oldest first, and none is made while they last.
TEST_F(BuffTest, ReservedBuffInstancesAreMadeOnceAndHandedOutOldestFirst) {
  struct Counting : BuffBattleServices {
    int made = 0;
    std::vector<std::shared_ptr<SingleBuff>> madeInOrder;
    std::shared_ptr<SingleBuff> NewSingleBuff() override {
      ++made;
      madeInOrder.push_back(BuffBattleServices::NewSingleBuff());
      return madeInOrder.back();
    }
  };
  Counting services;
  services.ReserveSingleBuffs(3);
  EXPECT_EQ(services.made, 3);
  auto first = services.GetSingleBuff();
  services.ReserveSingleBuffs(3);
  EXPECT_EQ(services.made, 4) << "topped up to three idle, not three more";
  services.ReserveSingleBuffs(2);
  EXPECT_EQ(services.made, 4) << "a smaller reserve makes none and keeps the rest";
  EXPECT_EQ(first, services.madeInOrder[0]);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(services.GetSingleBuff(), services.madeInOrder[i]);
  EXPECT_EQ(services.made, 4);
  EXPECT_NE(services.GetSingleBuff(), nullptr);
  EXPECT_EQ(services.made, 5) << "past the reserve, a miss makes one as before";
}

TEST_F(BuffTest, WithoutAPoolObjectNoEffectObjectIsMade) {
  PoolBuffBattleServices pooled;
  zarn::engine::LogCapture log;
  bool arrived = false;
  pooled.InstantiateTemplate("fx/aura", {}, zarn::engine::Quaternion::Identity(), true,
                             [&](zarn::engine::SceneObject*) { arrived = true; });
  pooled.StoreObject(nullptr, 0);
  EXPECT_FALSE(arrived);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "fx/aura"));
}

}  // namespace
