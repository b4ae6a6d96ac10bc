/*
 * Tests the queues in which PoolManager keeps battle data objects, lists and JSON values for
 * reuse. The pool doesn't construct battle types itself but asks the static DataObjects factory,
 * which the fixture fills with a fake before it adds the component. The tests then preload, store,
 * take and clear, and read QueuedCounts or the returned objects to see what the pool kept. The
 * factory is shared static state, so the fixture's destructor resets it for the next test.
 */
#include "shell/PoolManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/BattleDataObjects.h"

#include <gtest/gtest.h>

#include <map>

// Stand-ins for the battle subsystems' types, complete in this test only.
namespace ZarnGamePlay {
class SingleSkillEffect {};
class SingleBuff {};
class ServerSingleBuff {};
struct BuffData {
  int key = 0;
  int LayerCount = 1;
  int ReleaseCount = 0;
  int TargetsCount = 0;
  std::map<int, bool> EffectiveTypes;
};
}  // namespace ZarnGamePlay

namespace {

using namespace ZarnGamePlay;

struct FakeBattleData : BattleDataObjects {
  bool clientBattle = true;
  std::shared_ptr<SingleSkillEffect> NewSingleSkillEffect() override { return std::make_shared<SingleSkillEffect>(); }
  std::shared_ptr<SingleBuff> NewSingleBuff() override { return std::make_shared<SingleBuff>(); }
  std::shared_ptr<ServerSingleBuff> NewServerSingleBuff() override { return std::make_shared<ServerSingleBuff>(); }
  std::shared_ptr<BuffData> NewBuffData() override { return std::make_shared<BuffData>(); }
  // TargetsCount is left alone on purpose: a later test stores 4 there and expects it back, which
  // shows that the pool resets through this method and does not replace the object.
  void ResetBuffData(BuffData& data) override {
    data.key = 0, data.LayerCount = 1, data.ReleaseCount = 0;
    data.EffectiveTypes.clear();
  }
  bool IsClientBattle() const override { return clientBattle; }
};

class PoolManagerTest : public testing::Test {
protected:
  PoolManagerTest() {
    // Set before the component is added, so the factory is already in place whatever the pool does
    // when it starts up. The engine member is declared first and therefore exists before this body
    // creates a scene object.
    PoolManager::DataObjects = data;
    pool = zarn::engine::SceneObject::Create("pool").AddComponent<PoolManager>();
  }
  ~PoolManagerTest() override { PoolManager::DataObjects = nullptr; }

  zarn::engine::Engine engine;
  std::shared_ptr<FakeBattleData> data = std::make_shared<FakeBattleData>();
  PoolManager* pool = nullptr;
};

TEST_F(PoolManagerTest, PreloadingTwiceLeavesExactlyOneBattlesWorth) {
  EXPECT_EQ(PoolManager::Instance.Get(), pool);
  EXPECT_TRUE(pool->Object().IsPersistent());
  for (bool client : {true, false}) {
    SCOPED_TRACE(client ? "client battle" : "server battle");
    // Drops what the previous round queued. Otherwise the 15 client buffs would still be counted
    // in the server round, where 0 are expected.
    pool->ClearBattleDataPool();
    data->clientBattle = client;
    pool->PreloadingBattleData();
    // The second call has to top up to the fixed amounts, not add to them: 10 skill effects stay
    // 10 and do not become 20.
    pool->PreloadingBattleData();
    const auto counts = pool->QueuedCounts();
    EXPECT_EQ(counts.skillEffects, 10u);
    EXPECT_EQ(counts.actorLists, 5u);
    EXPECT_EQ(counts.intLists, 5u);
    EXPECT_EQ(counts.buffs, client ? 15u : 0u);
    EXPECT_EQ(counts.serverBuffs, client ? 0u : 15u);
    EXPECT_GE(pool->GetIntList().capacity(), 20u);
  }
}

TEST_F(PoolManagerTest, ClearingKeepsTheStringListsAndJsonValues) {
  pool->PreloadingBattleData();
  pool->StoreStringList({"a"});
  pool->StoreJsonData(zarn::io::Json{{"k", 1}});
  // Puts one buff data object in its queue, so the zero expected below also covers that queue.
  pool->StoreBuffData(pool->GetBuffData());
  pool->ClearBattleDataPool();
  const auto counts = pool->QueuedCounts();
  EXPECT_EQ(counts.stringLists, 1u);
  EXPECT_EQ(counts.jsonData, 1u);
  // The counts are unsigned, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(counts.skillEffects + counts.buffs + counts.serverBuffs + counts.buffData + counts.actorLists + counts.intLists, 0u);
}

TEST_F(PoolManagerTest, ObjectsComeBackInOrderAndEmptied) {
  pool->StoreStringList({"x", "y"});
  pool->StoreStringList({"z"});
  auto first = pool->GetStringList();
  EXPECT_TRUE(first.empty());
  // Capacity identifies the list: the one that held "x" and "y" has room for two. It also shows
  // that emptying a list keeps its storage, which is the gain of pooling it.
  EXPECT_GE(first.capacity(), 2u) << "the oldest list comes back first";
  EXPECT_TRUE(pool->GetJsonData().is_null());

  auto effect = std::make_shared<SingleSkillEffect>();
  pool->StoreSingleSkillEffect(effect);
  // The same pointer comes back, and that empties the queue, so the next take has to go to the
  // factory.
  EXPECT_EQ(pool->GetSingleSkillEffect(), effect);
  EXPECT_NE(pool->GetSingleSkillEffect(), nullptr) << "an empty queue makes a new one";

  auto buff = pool->GetBuffData();
  ASSERT_TRUE(buff);
  EXPECT_EQ(buff->LayerCount, 1);
  EXPECT_TRUE(buff->EffectiveTypes.empty());
  // Each field moves away from its default, so the checks after the round trip can tell a reset
  // field from one that was never touched.
  buff->key = 7, buff->LayerCount = 3, buff->TargetsCount = 4;
  buff->EffectiveTypes[1] = true;
  pool->StoreBuffData(buff);
  auto again = pool->GetBuffData();
  EXPECT_EQ(again->key, 0);
  EXPECT_EQ(again->LayerCount, 1);
  EXPECT_EQ(again->TargetsCount, 4) << "kept by the reset";
  EXPECT_TRUE(again->EffectiveTypes.empty());
}

TEST_F(PoolManagerTest, WithoutBattleDataObjectsThePoolMakesNone) {
  PoolManager::DataObjects = nullptr;
  zarn::engine::LogCapture log;
  EXPECT_EQ(pool->GetSingleBuff(), nullptr);
  // Lists need no factory, so the 5 actor lists are still queued. The factory's absence is logged
  // twice in all over the two calls, not once per object that could not be made.
  pool->PreloadingBattleData();
  EXPECT_EQ(pool->QueuedCounts().actorLists, 5u);
  EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
