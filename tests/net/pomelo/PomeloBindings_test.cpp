// The scripts drive a client of their own against the real Pomelo server.
#include "PomeloPeer.h"
#include "../../platform/script/ScriptTest.h"

#include "net/pomelo/PomeloBindings.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/io/NetService.h"

#include <gtest/gtest.h>

// Only where the Pomelo test peer is installed (scripts/setup installs it).
#ifdef ZARN_NODE

using namespace zarn::test;

namespace {

// Gives each test its own Lua state, transport and client factory, while one peer process serves
// the whole suite. The peer's heartbeat of 1 comes back in the handshake that the first test
// checks.
class PomeloBindingsTest : public zarn::script::test::ScriptTest {
protected:
  static void SetUpTestSuite() { peer_ = new PomeloPeer({"--heartbeat", "1"}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  PomeloBindingsTest() {
    // The factory runs when a script calls PomeloClient.New(), so service has to outlive every
    // client a script holds. The destructor keeps to that order.
    ZarnGamePlay::RegisterPomeloBindings(L, [this] { return std::make_shared<ZarnGamePlay::PomeloClient>(*service); });
  }
  ~PomeloBindingsTest() override {
    lua_gc(L, LUA_GCCOLLECT, 0);  // the script's client goes first
    // Then the transport, so that whatever it still held has let go of its
    // script functions; their release runs on the main thread.
    service.reset();
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  // Tests a Lua condition again and again until it holds. The result goes through the global
  // probe, so the condition must yield a boolean: write "x ~= nil", not "x".
  bool WaitForGlobal(const char* condition) {
    return WaitFor([&] {
      Run(std::string("probe = ") + condition);
      return Global<bool>("probe");
    });
  }

  // Actions run at once on the thread that hands them over; there is no queue to pump for them.
  std::unique_ptr<zarn::io::NetService> service =
      std::make_unique<zarn::io::NetService>([](std::function<void()> action) { action(); });
  static inline PomeloPeer* peer_ = nullptr;
};

}  // namespace

TEST_F(PomeloBindingsTest, ScriptsConnectRequestNotifyAndReceivePushes) {
  ASSERT_GT(peer_->Port(), 0) << "the Pomelo peer did not start:\n" << peer_->Log();
  Run("port = " + std::to_string(peer_->Port()));
  // Values needed by later Run calls are globals, since a local ends with its own chunk. That is
  // why NetWorkState is written out in full further down.
  Run(R"(
    local PomeloClient, NetWorkState = ZarnGamePlay.PomeloClient, ZarnGamePlay.NetWorkState
    client = PomeloClient.New()
    states = {}
    client:initClient("127.0.0.1", port, function()
      initState = client:GetTransporter().netWorkState
      client:connect(function(reply) handshake = reply end)
    end)
    assert(initState == NetWorkState.CONNECTING, "initClient calls done at once, connecting")
  )");
  ASSERT_TRUE(WaitForGlobal("handshake ~= nil")) << LogText();
  Run(R"(
    assert(handshake.code == 200 and handshake.sys.heartbeat == 1)
    assert(client:GetTransporter().netWorkState == ZarnGamePlay.NetWorkState.CONNECTED)
    local transporter = client:GetTransporter()
    stateHandler = transporter:AddNetWorkStateChangedEvent(function(state) states[#states + 1] = state end)
    client:on("onNotified", function(push) notified = push end)
    client:onCommon(function(push) common = (common or 0) + 1 end)
    client:request("connector.entryHandler.echo", {hero = "ari", level = 3}, function(reply) echoed = reply end)
    client:request("connector.entryHandler.echo", function(reply) empty = reply end)
    client:notify("connector.entryHandler.note", {n = 5})
  )");
  // Three independent answers are awaited because their order isn't fixed by the test.
  ASSERT_TRUE(WaitForGlobal("echoed ~= nil and empty ~= nil and notified ~= nil")) << LogText();
  Run(R"(
    assert(echoed.hero == "ari" and echoed.level == 3)
    assert(next(empty) == nil)
    assert(notified.n == 5 and common == 1)
    assert(client.reqId == 3 and not client.disposed)
    client:request("connector.entryHandler.kickMe", {reason = "bye"}, function() end)
  )");
  // The kick has to produce exactly one state change. A second event would make #states 2 and let
  // this wait run out.
  ASSERT_TRUE(WaitForGlobal("client.disposed and #states == 1")) << LogText();
  Run(R"(
    assert(states[1] == ZarnGamePlay.NetWorkState.DISCONNECTED)
    client:GetTransporter():RemoveNetWorkStateChangedEvent(stateHandler)
    client:disconnect()  -- no longer connected: nothing
  )");
}

TEST_F(PomeloBindingsTest, AFailedConnectReportsNilToTheScript) {
  // Nothing listens on port 1, so the connection fails. initClient accepts nil as its callback,
  // and the failure is told to connect's callback as a nil reply.
  Run(R"(
    client = ZarnGamePlay.PomeloClient.New()
    client:initClient("127.0.0.1", 1, nil)
    client:connect(function(reply) failed = (reply == nil) end)
  )");
  ASSERT_TRUE(WaitForGlobal("failed == true")) << LogText();
  Run("assert(client:GetTransporter().netWorkState == ZarnGamePlay.NetWorkState.ERROR)");
  // Disposing twice must be harmless, as a script may do it by hand before the client is
  // collected.
  Run("client:Dispose(); client:Dispose(); assert(client.disposed)");
}

#endif  // ZARN_NODE
