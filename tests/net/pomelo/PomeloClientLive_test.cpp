// The client against the real Pomelo server (pomelo 2.2.7 from the npm
// registry, tools/peers/pomelo), with the route dictionary and protobuf on,
// and with both off.
#include "ManualBackgroundTimer.h"
#include "PomeloClientFixture.h"

#include "shell/Events.h"

#include <chrono>
#include <thread>

// Only where the Pomelo test peer is installed (scripts/setup installs it).
#ifdef ZARN_NODE

using namespace zarn::test;
using namespace std::chrono_literals;
using zarn::io::Json;
using zarn::io::JsonNode;
using ZarnGamePlay::NetWorkState;
using ZarnGamePlay::PomeloClient;

namespace {

// The peer shared by the tests of a suite: heartbeat every second; only the
// game's client type is accepted.
class PomeloServerTest : public PomeloClientTest {
protected:
  // Googletest calls this once before the suite's first test, so the tests share one server
  // process. Each test still makes its own client and connection.
  static void SetUpTestSuite() { peer_ = new PomeloPeer({"--heartbeat", "1", "--client-type", "unity-socket"}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a peer that failed to start is
  // reported with its log instead of as a series of timeouts.
  void SetUp() override { ASSERT_GT(peer_->Port(), 0) << "the Pomelo peer did not start:\n" << peer_->Log(); }
  static int Port() { return peer_->Port(); }
  // One pointer serves this suite and the one derived from it. That works because suites run one
  // after another, and the teardown deletes the peer and clears the pointer before the next suite
  // sets it.
  static inline PomeloPeer* peer_ = nullptr;
};

// Its SetUpTestSuite hides the base's, so a server with other options is started, while teardown,
// SetUp and Port are inherited. No client type is demanded here.
class PlainPomeloServerTest : public PomeloServerTest {
protected:
  static void SetUpTestSuite() { peer_ = new PomeloPeer({"--heartbeat", "1", "--no-dict", "--no-protobuf"}); }
};

// Pushes are compared with this value as a whole, so the second unit's missing fields must stay
// missing after decoding instead of turning into defaults. The list mixes negative numbers, zero
// and 70000, which doesn't fit in 16 bits.
const Json kBattle = Json::parse(R"({"battleId": 4096, "mode": "team",
  "units": [{"id": 1, "hp": -20, "x": 1.5, "y": 0.25, "skill": {"id": 7, "name": "strike"}}, {"id": 2, "hp": 300}],
  "offsets": [-1, 0, 1, 70000]})");

// Values at the edges of the encoding: the largest unsigned and both extreme signed 32-bit
// integers, and 127, 128 and 16384, where a varint takes one, two and three bytes. 0.1 and 1e100
// come back equal only if carried as doubles, whereas 0.5 is exact in a float too. The second
// entry leaves fields out, and they must stay out.
const Json kProtoEcho = Json::parse(R"({"id": 4294967295, "delta": -2147483648, "level": 2147483647,
  "name": "h\u00e9ro", "ratio": 0.1, "scale": 0.5, "items": [0, 127, 128, 16384], "deltas": [-1, 1],
  "entries": [{"key": "a", "value": -5, "weights": [0.25, 1e100]}, {"key": "b"}]})");

}  // namespace

TEST_F(PomeloServerTest, HandshakeBringsTheDictionaryProtobufSchemasAndHeartbeat) {
  auto client = MakeClient();
  Json reply = Connect(*client, Port());
  ASSERT_TRUE(reply.is_object()) << peer_->Log();
  // The callback receives the server's whole handshake object, so the dictionary and the schemas
  // can be checked in it. The heartbeat of 1 is the peer's command-line option coming back.
  EXPECT_EQ(reply["code"], 200);
  EXPECT_EQ(reply["sys"]["heartbeat"], 1);
  EXPECT_EQ(reply["sys"]["useDict"], true);
  EXPECT_TRUE(reply["sys"]["routeToCode"].contains("onBattle"));
  EXPECT_TRUE(reply["sys"]["protos"]["server"].contains("onBattle"));
  EXPECT_TRUE(IsState(*client, NetWorkState::CONNECTED));
}

TEST_F(PomeloServerTest, RequestsGetTheirOwnRepliesInJsonAndInProtobuf) {
  auto client = MakeClient();
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  // Ids start at 1. The count at the end of this test relies on no request having been made before
  // this point.
  EXPECT_EQ(client->NextRequestId(), 1u);
  const Json json = Json::parse(R"({"text": "\u4e2d\u6587", "list": [1, -2, 3.5, null], "nested": {"b": true}})");
  EXPECT_EQ(Ask(*client, "connector.entryHandler.echo", json), json);
  EXPECT_EQ(Ask(*client, "connector.entryHandler.echo", Json::object()), Json::object());
  EXPECT_EQ(Ask(*client, "connector.entryHandler.protoEcho", kProtoEcho), kProtoEcho);

  // Several in flight: each callback gets its own reply, whatever the codec.
  Locked<std::pair<int, Json>> replies;
  for (int i = 0; i < 20; ++i) {
    // Odd numbers go to the protobuf route and even ones to the JSON route, so both codecs are in
    // flight on one connection.
    const bool proto = i % 2;
    Json body = proto ? Json{{"id", i}} : Json{{"n", i}};
    client->request(proto ? "connector.entryHandler.protoEcho" : "connector.entryHandler.echo", body,
                    [&replies, i](const JsonNode& reply) { replies.Add({i, reply.ToJson()}); });
  }
  ASSERT_TRUE(WaitFor([&] { return replies.Size() == 20; }));
  // Each reply is checked against the number its callback captured, not against its place in the
  // list, so the order of arrival doesn't matter.
  for (const auto& [i, reply] : replies.Items()) EXPECT_EQ(reply, (i % 2 ? Json{{"id", i}} : Json{{"n", i}}));
  // Three single requests took ids 1 to 3 and the loop's twenty took 4 to 23, which leaves 24 as
  // the next.
  EXPECT_EQ(client->NextRequestId(), 24u);
}

TEST_F(PomeloServerTest, PushesOnCompressedRoutesWithProtobufBodiesReachTheirHandlers) {
  auto client = MakeClient();
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  // One list shared by the callbacks records the order in which they run. The common handler comes
  // first for each push, then the handlers of the route in the order they were registered.
  Locked<std::string> order;
  Locked<Json> battles, notices, notified;
  client->onCommon([&](const JsonNode&) { order.Add("common"); });
  client->on("onBattle", [&](const JsonNode& push) { order.Add("battle"); battles.Add(push.ToJson()); });
  client->on("onBattle", [&](const JsonNode&) { order.Add("battle-2"); });
  client->on("onNotified", [&](const JsonNode& push) { notified.Add(push.ToJson()); });

  EXPECT_EQ(Ask(*client, "connector.entryHandler.push", {{"route", "onBattle"}, {"count", 3}, {"body", kBattle}})["pushed"], 3);
  // The reply to the push request and the pushes themselves are separate messages, so having the
  // reply doesn't mean that all three pushes have been handled.
  ASSERT_TRUE(WaitFor([&] { return battles.Size() == 3; }));
  for (const auto& push : battles.Items()) EXPECT_EQ(push, kBattle);
  EXPECT_EQ(order.Items(), (std::vector<std::string>{"common", "battle", "battle-2", "common", "battle", "battle-2",
                                                     "common", "battle", "battle-2"}));

  // A JSON push on a compressed route, with no handler: dropped, common included.
  Ask(*client, "connector.entryHandler.push", {{"route", "onNotice"}, {"body", {{"text", "hello"}}}});
  // A notify: no reply, and the peer sends its body back as a push.
  client->notify("connector.entryHandler.note", {{"a", 1}, {"b", "two"}});
  ASSERT_TRUE(WaitFor([&] { return notified.Size() == 1; }));
  EXPECT_EQ(notified.Items()[0], (Json{{"a", 1}, {"b", "two"}}));
  // Three battle pushes times three callbacks make nine. The tenth is the common handler's entry
  // for onNotified, whose own handler writes to another list; onNotice added nothing.
  EXPECT_EQ(order.Size(), 9u + 1u);  // the onNotified push went through the common handler
}

TEST_F(PomeloServerTest, AKickEndsTheConnectionAndTellsTheScriptsOnce) {
  auto client = MakeClient();
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  Locked<NetWorkState> states;
  // Added after the handshake, so the list holds no earlier states, and the check below can demand
  // exactly one change.
  client->GetTransporter()->AddStateHandler([&](NetWorkState s) { states.Add(s); });
  Ask(*client, "connector.entryHandler.kickMe", {{"reason", "maintenance"}});
  ASSERT_TRUE(WaitFor([&] { return SocketDisconnectedEvents() == 1; }));
  EXPECT_TRUE(IsState(*client, NetWorkState::DISCONNECTED));
  EXPECT_EQ(states.Items(), std::vector{NetWorkState::DISCONNECTED});
  EXPECT_TRUE(client->IsDisposed());
  EXPECT_EQ(battleRoom->closed, 1);
  // The sleep lets the I/O thread work without the main-thread queue being run; the wait after it
  // then runs the queue. A second event posted in that time would be counted.
  std::this_thread::sleep_for(100ms);
  WaitFor([] { return false; }, 50ms);
  EXPECT_EQ(SocketDisconnectedEvents(), 1);
  // Later calls on the ended client do nothing.
  client->disconnect();
  // The callback fails the test if it is ever called, so a request on a disposed client may not
  // even be answered with an error.
  client->request("connector.entryHandler.echo", {}, [](const JsonNode&) { ADD_FAILURE() << "reply on a disposed client"; });
  WaitFor([] { return false; }, 100ms);
  EXPECT_EQ(SocketDisconnectedEvents(), 1);
}

TEST_F(PomeloServerTest, ServerSilenceEndsTheConnectionAfterTwiceTheHeartbeat) {
  auto client = MakeClient();
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  Ask(*client, "connector.entryHandler.silence", {});
  // Taken once the reply to the silence request is in, as that reply is itself traffic from the
  // server.
  const auto silent = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return SocketDisconnectedEvents() == 1; }, 20s));
  const auto took = std::chrono::steady_clock::now() - silent;
  // The heartbeat is 1 s, so the limit is 2 s. The 200 ms of slack cover the time between the last
  // bytes received and the clock reading above.
  EXPECT_GE(took, 1800ms);
  EXPECT_TRUE(IsState(*client, NetWorkState::DISCONNECTED));
}

TEST_F(PomeloServerTest, HeartbeatsKeepABusyConnectionAlive) {
  // The server ends a client that sends no heartbeat for twice the interval,
  // whatever else it sends.
  auto client = MakeClient();
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  // 3.5 s is well past the 2 s after which the server would drop a client without heartbeats, so
  // surviving the loop proves that they were sent alongside the requests.
  const auto end = std::chrono::steady_clock::now() + 3500ms;
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(Ask(*client, "connector.entryHandler.echo", {{"ping", 1}})["ping"], 1);
    WaitFor([] { return false; }, 100ms);
  }
  EXPECT_TRUE(IsState(*client, NetWorkState::CONNECTED));
  EXPECT_EQ(SocketDisconnectedEvents(), 0);
}

TEST_F(PomeloServerTest, AnotherClientTypeIsRefusedAndThatIsAFailedHandshake) {
  ZarnGamePlay::PomeloSettings settings;
  settings.clientType = "some-other-client";
  auto client = MakeClient(settings);
  Json reply = Connect(*client, Port());
  EXPECT_TRUE(reply.is_null());
  // The server's refusal is an answer, so the state is ERROR and not TIMEOUT. As no connection was
  // established, the scripts hear nothing.
  EXPECT_TRUE(IsState(*client, NetWorkState::ERROR));
  WaitFor([] { return false; }, 100ms);
  EXPECT_EQ(SocketDisconnectedEvents(), 0);
}

TEST_F(PomeloServerTest, ThirtySecondsInTheBackgroundDropTheConnection) {
  ZarnGamePlay::PomeloSettings settings;
  settings.backgroundDisconnect = 400ms;  // the game's 30 s, shortened
  auto client = MakeClient(settings);
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  using ZarnNotification::Events;

  // Back in the foreground before the time: the connection stays.
  bus.PostNotification(Events::GAME_ENTER_BACKGROUND);
  // 250 ms in the background is under the limit of 400 ms. The next pause brings the total to 650
  // ms, so a timer that the return to the foreground had failed to stop would have fired by then.
  WaitFor([] { return false; }, 250ms);
  bus.PostNotification(Events::GAME_ENTER_FOREGROUND);
  WaitFor([] { return false; }, 400ms);
  EXPECT_TRUE(IsState(*client, NetWorkState::CONNECTED));
  EXPECT_EQ(SocketDisconnectedEvents(), 0);

  // The whole time in the background: dropped, the room closed, the scripts told once.
  bus.PostNotification(Events::GAME_ENTER_BACKGROUND);
  ASSERT_TRUE(WaitFor([&] { return SocketDisconnectedEvents() == 1; }, 3s));
  EXPECT_TRUE(IsState(*client, NetWorkState::DISCONNECTED));
  EXPECT_EQ(battleRoom->closed, 1);
  bus.PostNotification(Events::GAME_ENTER_BACKGROUND);  // the handlers are gone
  WaitFor([] { return false; }, 600ms);
  EXPECT_EQ(SocketDisconnectedEvents(), 1);
}

TEST_F(PomeloServerTest, TheBackgroundLimitIsExactOnATimerTheTestMoves) {
  // Declared before the client, and so destroyed after it, because the client's timer comes from
  // this clock's factory.
  ManualBackgroundClock clock;
  ZarnGamePlay::PomeloSettings settings;
  settings.backgroundTimer = clock.Factory();
  auto client = MakeClient(settings);
  ASSERT_TRUE(Connect(*client, Port()).is_object());
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  using ZarnNotification::Events;

  // A millisecond short of 30 s, then back: kept, and the timer stopped.
  bus.PostNotification(Events::GAME_ENTER_BACKGROUND);
  clock.Advance(29999ms);
  bus.PostNotification(Events::GAME_ENTER_FOREGROUND);
  // Moving the clock an hour on would fire a timer that had merely been left running, without the
  // test having to wait.
  clock.Advance(1h);
  WaitFor([] { return false; }, 50ms);
  EXPECT_TRUE(IsState(*client, NetWorkState::CONNECTED));
  EXPECT_EQ(SocketDisconnectedEvents(), 0);

  // The full 30 s: dropped, the room closed, the scripts told once.
  bus.PostNotification(Events::GAME_ENTER_BACKGROUND);
  clock.Advance(30s);
  // The clock moves at once, but the closing and the script event pass through other queues, so
  // both the event and the state are waited for.
  ASSERT_TRUE(WaitFor([&] { return SocketDisconnectedEvents() == 1; }));
  EXPECT_TRUE(WaitFor([&] { return IsState(*client, NetWorkState::DISCONNECTED); }));
  EXPECT_EQ(battleRoom->closed, 1);
  EXPECT_EQ(clock.Started(), 0);
}

TEST_F(PlainPomeloServerTest, WithoutDictionaryAndProtobufEverythingTravelsAsText) {
  auto client = MakeClient();
  Json reply = Connect(*client, Port());
  ASSERT_TRUE(reply.is_object()) << peer_->Log();
  // The keys must be absent altogether, not false or empty. That is how the client learns to send
  // routes as text and bodies as JSON.
  EXPECT_FALSE(reply["sys"].contains("useDict"));
  EXPECT_FALSE(reply["sys"].contains("protos"));
  Locked<Json> battles;
  client->on("onBattle", [&](const JsonNode& push) { battles.Add(push.ToJson()); });
  // The same route and value as in the protobuf suite: callers must get an equal result whichever
  // way the body travelled.
  EXPECT_EQ(Ask(*client, "connector.entryHandler.protoEcho", kProtoEcho), kProtoEcho);
  Ask(*client, "connector.entryHandler.push", {{"route", "onBattle"}, {"count", 2}, {"body", kBattle}});
  ASSERT_TRUE(WaitFor([&] { return battles.Size() == 2; }));
  EXPECT_EQ(battles.Items()[1], kBattle);
}

#endif  // ZARN_NODE
