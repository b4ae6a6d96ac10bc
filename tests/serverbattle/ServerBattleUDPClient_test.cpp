// The room client's dispatch on the main thread, fed through
// HandleProtocolCallBack as the receive thread feeds it.
#include "serverbattle/ServerBattleUDPClient.h"

#include "RecordingRoomHost.h"
#include "platform/engine/Log.h"
#include "shell/DoOnMainThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZarnServerBattle {
namespace {

using testing::RecordingRoomHost;
using Lines = std::vector<std::string>;

// Feeds raw message bodies to a room client and compares the calls that reach its host.
// HandleProtocolCallBack queues a body for the main thread, and the work is done when
// DoOnMainThread runs its queue, which Feed does right after queuing. That queue is shared between
// tests, so the constructor empties it before it sets the host. The host records calls as lines of
// text, such as "count-down" for act 3.
class RoomDispatch : public ::testing::Test {
protected:
  RoomDispatch() {
    ZarnDaemon::DoOnMainThread::RunQueuedActions();  // whatever an earlier test left
    client.SetHost(host);
  }
  void Feed(const std::vector<std::string>& bodies) {
    for (const auto& b : bodies) client.HandleProtocolCallBack(zarn::io::ToBytes(b));
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  std::shared_ptr<RecordingRoomHost> host = std::make_shared<RecordingRoomHost>();
  ServerBattleUDPClient client;
};

TEST_F(RoomDispatch, EachMalformedBodyIsLoggedAndTheRestAreHandled) {
  // The second row is well formed except for its bytes: c3 opens a two-byte UTF-8 character and 28
  // cannot continue it. Further down, 3.5 is a number but no integer, and the record [1] lacks its
  // kind.
  const std::vector<std::pair<std::string, const char*>> bad = {
      {"\xff\xfe{\"act\":3}", "not JSON"},
      {"{\"act\":3,\"x\":\"\xc3\x28\"}", "not JSON"},
      {"act=3", "not JSON"},
      {"[3]", "not a JSON object"},
      {"{\"res\":0}", "no integer \"act\""},
      {"{\"act\":\"3\"}", "no integer \"act\""},
      {"{\"act\":3.5}", "no integer \"act\""},
      {"{\"act\":77}", "unknown act 77"},
      {"{\"act\":4,\"report\":[]}", "no \"report\" object"},
      {"{\"act\":4,\"report\":{\"12a\":[]}}", "not a time in milliseconds"},
      {"{\"act\":4,\"report\":{\"5\":[[1]]}}", "integer id and kind"},
      {"{\"act\":16,\"uid\":\"1001\",\"backgroundHosting\":1}", "integer \"uid\""},
  };
  for (const auto& [body, message] : bad) {
    zarn::engine::LogCapture log;
    // A good body follows the bad one in the same run. The single "count-down" shows that the bad
    // body added no call of its own and did not stop the queue.
    Feed({body, "{\"act\":3}"});
    EXPECT_TRUE(log.Contains(message)) << body;
    EXPECT_EQ(host->Calls(), Lines{"count-down"}) << body;
    host->calls.clear();
  }
}

TEST_F(RoomDispatch, BodiesArrivingBeforeTheMainThreadRunsAreHandledInOrderByOneAction) {
  client.HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":8,"hp":5})"));
  client.HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":3})"));
  client.HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":12,"n":1})"));
  // Three bodies leave three actions waiting; the check after the run depends only on the order in
  // which the bodies came.
  EXPECT_EQ(ZarnDaemon::DoOnMainThread::PendingCount(), 3u);
  ZarnDaemon::DoOnMainThread::RunQueuedActions();
  EXPECT_EQ(host->Calls(), (Lines{R"(script 82 {"act":8,"hp":5})", "count-down", R"(script 85 {"act":12,"n":1})"}));
}

TEST_F(RoomDispatch, EveryRoomActReachesItsHandler) {
  Feed({
      R"({"act":2,"uid":7,"progress":40})",
      R"({"act":4,"report":{"1500":[[1,3]],"1000":[[2,4]]}})",
      R"({"act":9,"type":2})",
      R"({"act":13,"uid":7})",
      R"({"act":15})",
      R"({"act":16,"uid":7,"backgroundHosting":1})",
      R"({"act":16,"uid":1001,"backgroundHosting":1})",
      R"({"act":16,"uid":1001,"backgroundHosting":0})",
      R"({"act":6,"cid":1})",
  });
  // Act 4 hands over the whole report once and then gives the clock each key in the order of the
  // body, 1500 before 1000, without sorting. Act 16 counts for uid 1001 but not for uid 7, and act
  // 6 adds no line either.
  EXPECT_EQ(host->Calls(), (Lines{
                               R"(script 42 {"act":2,"uid":7,"progress":40})",
                               R"(reports {"1500":[[1,3]],"1000":[[2,4]]})",
                               "clock 1500",
                               "clock 1000",
                               R"(script 84 {"act":9,"type":2})",
                               R"(script 86 {"act":13,"uid":7})",
                               "tip PlayAgainBattleTipPanel",
                               "auto on",
                               "auto off",
                           }));
}

TEST_F(RoomDispatch, ConnectRepliesAcceptRefuseOrAreTakenAsRefusals) {
  struct Case {
    const char* reply;
    Lines calls;
    ServerBattleUDPClient::BattleUDPStage stage;
  };
  using S = ServerBattleUDPClient::BattleUDPStage;
  // Acceptance takes more than res 0: areaStage must be an integer and the report's keys must be
  // times. With areaStage "1" or the key "x" the reply is shown as refusal 1 instead. Codes 5 and
  // 9 and a missing res bring no tip, and the stage stays Connecting.
  const std::vector<Case> cases = {
      {R"({"act":1,"res":0,"areaStage":1,"report":{}})", {"accepted 1"}, S::Connected},
      {R"({"act":1,"res":0,"areaStage":2,"report":{"0":[[1,1]]},"startPlayTime":5})", {"accepted 2"}, S::Connected},
      {R"({"act":1,"res":1})", {"tip TextTipsPanel startupConnectUDPResult1"}, S::Connecting},
      {R"({"act":1,"res":3})", {"tip TextTipsPanel startupConnectUDPResult3"}, S::Connecting},
      {R"({"act":1,"res":4})", {"tip TextTipsPanel startupConnectUDPResult4"}, S::Connecting},
      {R"({"act":1,"res":5})", {}, S::Connecting},
      {R"({"act":1,"res":0,"report":{}})", {"tip TextTipsPanel startupConnectUDPResult1"}, S::Connecting},
      {R"({"act":1,"res":0,"areaStage":"1"})", {"tip TextTipsPanel startupConnectUDPResult1"}, S::Connecting},
      {R"({"act":1,"res":0,"areaStage":1,"report":{"x":[]}})", {"tip TextTipsPanel startupConnectUDPResult1"}, S::Connecting},
      {R"({"act":1,"res":9})", {}, S::Connecting},
      {R"({"act":1})", {}, S::Connecting},
  };
  for (const Case& c : cases) {
    client.SetCurrentUDPStage(S::Connecting);
    host->calls.clear();
    Feed({c.reply});
    EXPECT_EQ(host->Calls(), c.calls) << c.reply;
    // Reads the raw list, because Calls() leaves out "circle off". That call comes first whatever
    // the reply, even where no other call follows.
    EXPECT_EQ(host->calls.front(), "circle off") << c.reply;
    EXPECT_EQ(client.CurrentUDPStage(), c.stage) << c.reply;
  }
}

TEST_F(RoomDispatch, InitialDataMergesIntoTheConnectReplyUntilAPartCompletesIt) {
  Feed({R"({"act":1,"res":0,"areaStage":1,"report":{"0":[[1,1]]}})"});
  Feed({R"({"act":11,"report":{"0":[[2,1]],"40":[[3,5]]}})"});
  EXPECT_EQ(host->Calls(), Lines{"accepted 1"});
  // The completing part adds no new key.
  Feed({R"({"act":11,"report":{"40":[[4,98]]}})"});
  // Key 0 holds the connect reply's record followed by the first part's, and key 40 the records of
  // both parts, while res and areaStage stay as the connect reply gave them.
  EXPECT_EQ(host->Calls().back(), R"(initial {"act":1,"res":0,"areaStage":1,"report":{"0":[[1,1],[2,1]],"40":[[3,5],[4,98]]}})");
}

// A room that refused the connection, by its code or by a reply taken as a
// refusal, has no battle: the initial data it sends afterwards is ignored,
// even the part that would complete it.
TEST_F(RoomDispatch, InitialDataAfterARefusalIsIgnored) {
  const char* refusals[] = {R"({"act":1,"res":3})", R"({"act":1,"res":0,"report":{}})"};
  for (const char* refusal : refusals) {
    SCOPED_TRACE(refusal);
    ServerBattleUDPClient room;
    auto seen = std::make_shared<RecordingRoomHost>();
    room.SetHost(seen);
    zarn::engine::LogCapture log;
    // All three bodies are queued before the main thread runs, so the refusal has to count for
    // parts already waiting behind it.
    for (const char* body : {refusal, R"({"act":11,"report":{"0":[[1,1]]}})", R"({"act":11,"report":{"40":[[4,98]]}})"})
      room.HandleProtocolCallBack(zarn::io::ToBytes(body));
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    ASSERT_EQ(seen->Calls().size(), 1u);
    // Searching backwards from position 0 tests for a prefix; the digit after it differs, 3 for
    // the first refusal and 1 for the second.
    EXPECT_EQ(seen->Calls()[0].rfind("tip TextTipsPanel startupConnectUDPResult", 0), 0u);
    EXPECT_TRUE(log.Contains("refused the connection is ignored"));

    // The next room starts without the refusal: its initial data completes,
    // even ahead of its connect reply.
    room.CreatClient(8, "127.0.0.1", 0, "c0de", 0);  // no port: the transport fails, the dispatch does not
    room.HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":11,"report":{"40":[[4,98]]}})"));
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    // Key 40 stands alone here, so nothing of the refused room's key 0 was kept.
    EXPECT_EQ(seen->Calls().back(), R"(initial {"act":11,"report":{"40":[[4,98]]}})");
    room.DisConnect();
  }
}

TEST_F(RoomDispatch, InitialDataWithoutAConnectReplyBecomesItAndOverlargePartsAreRefusedWhole) {
  Feed({R"({"act":11,"report":{"0":[[1,1]]}})"});
  ASSERT_NE(client.ConnectReply(), nullptr);
  std::string big = R"({"act":11,"report":{"0":[)";
  // Fills key 0 with exactly kMaxRecordsPerKey records, [0,1], [1,1] and so on; with the one
  // already held that makes one too many.
  for (std::size_t i = 0; i < ServerBattleUDPClient::kMaxRecordsPerKey; ++i) big += (i ? ",[" : "[") + std::to_string(i) + ",1]";
  // Key 7 would fit by itself, and its record [9,98] is like the one that completes the data in
  // the tests above. As the part is refused whole, key 7 is not merged and the host is not called.
  big += R"(],"7":[[9,98]]}})";
  zarn::engine::LogCapture log;
  Feed({big});
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "the part is refused"));
  EXPECT_EQ(zarn::io::DumpJson(*client.ConnectReply()), R"({"act":11,"report":{"0":[[1,1]]}})");
  EXPECT_TRUE(host->Calls().empty());
}

}  // namespace
}  // namespace ZarnServerBattle
