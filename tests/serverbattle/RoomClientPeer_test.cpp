// The room client against the battle room peer: the signed connect request as
// message 1, refusals and silence ending in the connect time-out, a connected
// room that falls silent, and a second room replacing the first. Time is the
// test's clock; only the peer's answers take real time.
#include "BattleRoomPeer.h"
#include "RecordingRoomHost.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "serverbattle/AsyncClient.h"
#include "serverbattle/PomeloUdpClient.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/SceneBehaviourSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ZarnServerBattle {
namespace {

using testing::RecordingRoomHost;
using Lines = std::vector<std::string>;
using Stage = ServerBattleUDPClient::BattleUDPStage;
using namespace std::chrono_literals;

class RoomClientPeer : public ::testing::Test {
protected:
  RoomClientPeer() {
    client.SetHost(host);
    client.SetClock([this] { return now; });
  }
  ~RoomClientPeer() override { client.DisConnect(); }

  void Open(int port, const std::string& code = "c0de", int missionId = 0) { client.CreatClient(7, "127.0.0.1", port, code, missionId); }
  void Advance(std::chrono::milliseconds by) {
    now += by;
    ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
  }
  bool Called(const std::string& line) {
    const auto calls = host->Calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  std::chrono::steady_clock::time_point now{};
  std::shared_ptr<RecordingRoomHost> host = std::make_shared<RecordingRoomHost>();
  ServerBattleUDPClient client;
};

TEST_F(RoomClientPeer, ASignedConnectRequestIsAccepted) {
  testing::BattleRoomPeer peer({"--code", "c0de"});
  ASSERT_GT(peer.Port(), 0);
  Open(peer.Port(), "c0de", 1203);
  EXPECT_EQ(client.CurrentUDPStage(), Stage::Connecting);
  EXPECT_EQ(host->calls.front(), "circle on");
  ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
  EXPECT_EQ(client.CurrentUDPStage(), Stage::Connected);
  EXPECT_EQ(host->calls.back(), "accepted 1");
  // The peer's reply names the mission the request asked for as "mid".
  ASSERT_NE(client.ConnectReply(), nullptr);
  EXPECT_EQ(client.ConnectReply()->value("mid", zarn::io::Json()), zarn::io::Json(1203));
  // The room got the request as message 1 and acknowledged it.
  ASSERT_TRUE(testing::WaitFor([&] { return client.UdpClient()->asyncClient()->targetReciveMsgIndex() >= 1; }));
}

// The peer loses every datagram, so the connect request stays unacknowledged
// and each repeat is a datagram: one a second of the clock, not one a frame.
TEST_F(RoomClientPeer, TheUnacknowledgedRequestIsRepeatedOnceASecondOfTheClock) {
  testing::BattleRoomPeer peer({"--loss", "1"});
  ASSERT_GT(peer.Port(), 0);
  Open(peer.Port());
  ASSERT_TRUE(testing::WaitFor([&] { return client.UdpClient()->asyncClient()->DatagramsSent() >= 1; }));
  const AsyncClient* transport = client.UdpClient()->asyncClient();
  for (std::uint64_t repeats = 1; repeats <= 2; ++repeats) {
    const std::uint64_t before = transport->DatagramsSent();
    for (int frame = 1; frame < 10; ++frame) Advance(100ms);
    EXPECT_EQ(transport->DatagramsSent(), before) << "nine frames of 0.1 s";
    Advance(100ms);
    EXPECT_EQ(transport->DatagramsSent(), before + 1) << "the tenth: one repeat, repeat " << repeats;
  }
}

TEST_F(RoomClientPeer, RefusalsAndSilenceEndInTheConnectTimeOut) {
  struct Case {
    std::vector<std::string> peer;
    std::string code;
    const char* tip;  // null: the room says nothing
    bool inTeam;
  };
  const std::vector<Case> cases = {
      {{"--mode", "refuse:3", "--code", "c0de"}, "c0de", "tip TextTipsPanel startupConnectUDPResult3", false},
      {{"--mode", "no-area-stage", "--code", "c0de"}, "c0de", "tip TextTipsPanel startupConnectUDPResult1", true},
      {{"--code", "c0de"}, "wrong", "tip TextTipsPanel startupConnectUDPResult2", false},
      {{"--mode", "silent"}, "", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer[1]);
    testing::BattleRoomPeer peer(c.peer);
    ASSERT_GT(peer.Port(), 0);
    host->calls.clear();
    host->inTeam = c.inTeam;
    Open(peer.Port(), c.code);
    if (c.tip) {
      ASSERT_TRUE(testing::WaitFor([&] { return Called(c.tip); }));
    }
    Advance(19'999ms);
    EXPECT_EQ(client.CurrentUDPStage(), Stage::Connecting);
    ASSERT_NE(client.UdpClient(), nullptr);
    Advance(1ms);
    EXPECT_EQ(client.UdpClient(), nullptr);
    Lines expected;
    if (c.tip) expected.push_back(c.tip);
    expected.push_back("Request connector.battleHandler.leaveRoom");
    if (c.inTeam) expected.push_back("Request connector.teamHandler.leaveTeam");
    expected.push_back("confirm server_battle_timeout");
    EXPECT_EQ(host->Calls(), expected);
    host->confirmAction();
    EXPECT_EQ(host->Calls().back(), "back");
    Advance(30s);  // the check stopped with the room
    EXPECT_EQ(host->Calls().size(), expected.size() + 1);
  }
}

TEST_F(RoomClientPeer, AConnectedRoomSilentForTenSecondsOffersTheReconnectDialog) {
  testing::BattleRoomPeer peer({"--code", "c0de"});
  ASSERT_GT(peer.Port(), 0);
  Open(peer.Port());
  ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
  // The room's datagram that acknowledges the client's acknowledgement
  // (message 2) leaves it nothing unacknowledged, so it is its last; the
  // quiet spell below is only a second guard.
  ASSERT_TRUE(testing::WaitFor([&] { return client.UdpClient()->asyncClient()->targetReciveMsgIndex() >= 2; }));
  const AsyncClient* transport = client.UdpClient()->asyncClient();
  for (std::uint64_t seen = ~0ULL; seen != transport->DatagramsReceived();) {
    seen = transport->DatagramsReceived();
    std::this_thread::sleep_for(300ms);
  }
  Advance(0ms);
  Advance(9'999ms);
  EXPECT_FALSE(Called("reconnect dialog"));
  Advance(1ms);
  EXPECT_EQ(host->Calls().back(), "reconnect dialog");
  EXPECT_EQ(client.UdpClient(), nullptr);
}

// A transport that closes itself (here a message too large for a datagram)
// ends the connected room in the next frame, named as a closed transport and
// not as a silent room.
TEST_F(RoomClientPeer, AConnectedRoomWhoseTransportClosesOffersTheReconnectDialogAtOnce) {
  testing::BattleRoomPeer peer({"--code", "c0de"});
  ASSERT_GT(peer.Port(), 0);
  Open(peer.Port());
  ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
  zarn::engine::LogCapture log;
  client.SendAct(zarn::io::Json{{"act", 7}, {"pad", std::string(AsyncClient::kMaxDatagramBytes, 'x')}});
  ASSERT_EQ(client.UdpClient()->asyncClient()->netWorkState(), UdpNetWorkState::DISCONNECTED);
  Advance(0ms);
  EXPECT_EQ(host->Calls().back(), "reconnect dialog");
  EXPECT_EQ(client.UdpClient(), nullptr);
  EXPECT_TRUE(log.Contains("transport closed"));
  EXPECT_FALSE(log.Contains("silent"));
}

TEST_F(RoomClientPeer, ASecondRoomClosesTheFirstAndStartsAgainAtMessageOne) {
  testing::BattleRoomPeer first({"--code", "c0de"});
  testing::BattleRoomPeer second({"--code", "c0de"});
  ASSERT_GT(first.Port(), 0);
  ASSERT_GT(second.Port(), 0);
  Open(first.Port());
  ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
  const AsyncClient* old = client.UdpClient()->asyncClient();
  EXPECT_GE(old->sendMsgIndex(), 1u);
  host->calls.clear();
  Open(second.Port());
  EXPECT_EQ(client.CurrentUDPStage(), Stage::Connecting);
  ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
  // The room takes no message but 1 first, so its acceptance shows that the
  // count started again. Its reply is acknowledged (message 2) on the receive
  // thread before it is handed over, so the count is exact here; right after
  // Open it is not, as the reply may already have come.
  EXPECT_EQ(client.UdpClient()->asyncClient()->sendMsgIndex(), 2u);
}

// An accepted room whose initial data never completes is left 20 s (of the
// client's clock) after its connect reply: the room is closed and left, the
// time-out dialog is shown, and its confirm gives up the battle's loading. A
// room whose initial data completed is kept. The room talks all the while,
// so its silence never ends the connection first.
TEST_F(RoomClientPeer, InitialDataThatNeverCompletesEndsTwentySecondsAfterTheConnectReply) {
#if defined(__SANITIZE_ADDRESS__)
  // The room talks as fast as the client acknowledges, and a sanitizer build's
  // main thread handles its messages slower than they come on a busy machine,
  // so the batches grow without end. The normal build runs this test.
  GTEST_SKIP() << "the room's chatter outruns a sanitizer build's main thread";
#endif
  for (const bool completes : {false, true}) {
    SCOPED_TRACE(completes ? "completed" : "never completed");
    host->calls.clear();
    // Talks for as long as the test runs, at a pace any machine keeps up with.
    testing::BattleRoomPeer peer({"--code", "c0de", "--soak", "1000000000", "--soak-rate", "2000"});
    ASSERT_GT(peer.Port(), 0);
    Open(peer.Port());
    ASSERT_TRUE(testing::WaitFor([&] { return Called("accepted 1"); }));
    if (completes) {
      client.HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":11,"report":{"0":[[1,98]]}})"));
      ZarnDaemon::DoOnMainThread::RunQueuedActions();
    }
    const AsyncClient* transport = client.UdpClient()->asyncClient();
    const auto talk = [&] {
      const std::uint64_t seen = transport->DatagramsReceived();
      ASSERT_TRUE(testing::WaitFor([&] { return transport->DatagramsReceived() != seen; }));
    };
    for (int second = 0; second < 19; ++second) {
      talk();
      Advance(1000ms);
    }
    talk();
    Advance(999ms);
    EXPECT_FALSE(Called("confirm server_battle_timeout"));
    EXPECT_EQ(client.CurrentUDPStage(), Stage::Connected);
    talk();
    Advance(1ms);
    if (completes) {
      EXPECT_FALSE(Called("confirm server_battle_timeout"));
      EXPECT_EQ(client.CurrentUDPStage(), Stage::Connected);
      client.DisConnect();
      continue;
    }
    EXPECT_TRUE(Called("Request connector.battleHandler.leaveRoom"));
    EXPECT_EQ(host->Calls().back(), "confirm server_battle_timeout");
    EXPECT_EQ(client.UdpClient(), nullptr);
    EXPECT_EQ(client.CurrentUDPStage(), Stage::None);
    ASSERT_TRUE(host->confirmAction);
    host->confirmAction();
    EXPECT_EQ(host->Calls().back(), "leave loading battle");
  }
}

}  // namespace
}  // namespace ZarnServerBattle
