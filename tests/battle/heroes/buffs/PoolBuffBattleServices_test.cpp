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
