// The scripts' view of the player data: reads by key path as tables, writes
// back by path, the inventory entries and the prices.
#include "PlayerDataFixture.h"

#include "net/data/CurrencyManager.h"
#include "net/data/PlayerDataBindings.h"
#include "platform/script/State.h"
#include "records/RecordScriptAccess.h"

namespace playerdata_test {
namespace {

TEST_F(PlayerDataTest, TheScriptsReadAndWriteThePlayerData) {
  auto& shared = ZarnGamePlay::DataCenterManager::GetInstance();
  shared.SetServices(services);
  ASSERT_TRUE(shared.InitGameData(Reply(R"("player_info":{"level":3},"user_item":[{"itemId":1001,"count":2}])")));
  zarn::script::State state;
  ZarnGamePlay::RegisterRecordScriptAccess(state.L());
  ZarnGamePlay::RegisterPlayerDataBindings(state.L());
  ASSERT_TRUE(state.Run(R"(
    local store = ZarnGamePlay.DataCenterManager.GetInstance()
    assert(store:GetUserDataByKey("player_info").level == 3)
    assert(store:GetUserDataByKey("missing&&path") == nil)
    store:UpdateUserDataByKey("extra_data&&note", {a = 1})
    local instances = ZarnGamePlay.InstanceDataManager.GetInstance()
    assert(instances:GetInventoryCount(1001) == 2)
    local entry = instances:GetInventoryByInstanceID(1001)
    assert(entry.InstanceID == 1001 and entry.ItemID == 0 and entry.Item.ItemID == 1001)
    entry.Count = -7
    assert(entry.Count == 0)
    local made = ZarnGamePlay.InventoryItem.New(1002)
    assert(made.Item.ItemID == 1002)
    assert(ZarnGamePlay.DataCenterManager.CRUSADEDATA_KEY == "crusadeData")
    assert(CurrencyManager.GetInstance() ~= nil)
    local ok, err = pcall(function() store:GetUserDataByKey(string.rep("a", 129)) end)
    assert(not ok and tostring(err):find("longer than 128"), tostring(err))
  )", "test")) << LogText();
  EXPECT_EQ(zarn::io::DumpJson(shared.GetUserDataByKey("extra_data&&note").ToJson()), R"({"a":1})");
  shared.SetServices(nullptr);
}

}  // namespace
}  // namespace playerdata_test
