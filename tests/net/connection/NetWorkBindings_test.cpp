/*
 * Checks that Lua scripts can drive the connection through its registered bindings. A script
 * writes to the connection's Instance, and the C++ side then reads the same values from the
 * fixture's own object.
 */
#include "net/connection/NetWorkBindings.h"

#include "net/connection/NetWorkConnection.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

#include <gtest/gtest.h>

namespace {

struct NetWorkBindingsTest : ::testing::Test {
  NetWorkBindingsTest() { RegisterNetWorkBindings(state.L()); }
  // Comparing with true makes a non-boolean result count as false. If the chunk fails, the test is
  // marked failed and the global keeps its earlier value.
  bool IsTrue(const std::string& expression) {
    EXPECT_TRUE(state.Run("result = (" + expression + ") == true", "test"));
    lua_getglobal(state.L(), "result");
    const bool value = lua_toboolean(state.L(), -1);
    // Pops the value lua_getglobal pushed, keeping the stack balanced across calls.
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
  ZarnGamePlay::NetWorkConnection net;
};

}  // namespace

TEST_F(NetWorkBindingsTest, ScriptsReadAndWriteTheConnectionsValuesAndQueueRequests) {
  ASSERT_TRUE(state.Run(R"(
    local net = ZarnGamePlay.NetWorkConnection.Instance
    net.UID = 77
    net.Zone = 1002
    net.Connector = { host = "127.0.0.1", port = 3014 }
    net.CurrentGameServerState = ZarnGamePlay.GameServerState.Disconnect
    net:ReadyToInitPomelo()
    net:Request("connector.playerHandler.getInfo", { n = 1 }, function(ok, data) end)
    local request = ZarnGamePlay.RequestData.New()
    request.route = "r"
    request.transId = 5
  )", "test"));
  EXPECT_EQ(net.UID, 77);
  EXPECT_EQ(net.Connector["port"], 3014);
  // The script last assigned Disconnect, so StartConnect comes from the calls made after it.
  EXPECT_EQ(net.CurrentGameServerState(), ZarnGamePlay::NetWorkConnection::GameServerState::StartConnect);
  EXPECT_EQ(net.QueuedRequestCount(), 1u);  // not in the game yet: it waits
  EXPECT_TRUE(IsTrue("ZarnGamePlay.NetWorkConnection.NOTIFY_TRANSID == -1"));
  EXPECT_TRUE(IsTrue("ZarnGamePlay.NetWorkConnection.Instance.IsInGame == false"));
  EXPECT_TRUE(IsTrue("#ZarnGamePlay.NetWorkConnection.TimeStap >= 10"));
}
