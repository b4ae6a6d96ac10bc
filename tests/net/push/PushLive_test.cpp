// A push through the real Pomelo server: "onBattleEvent" travels on a
// dictionary-compressed route with a protobuf body, reaches its handler
// through the main-thread queue, is stored and opens the battle room.
#include "PushFixture.h"
#include "net/pomelo/PomeloPeer.h"

#include "net/pomelo/PomeloClient.h"
#include "platform/io/NetService.h"

using namespace push_test;

#ifdef ZARN_NODE
namespace {

class PushLiveTest : public PushTest {
protected:
  // Runs each action at once on the thread that hands it over, with no queue in between.
  zarn::io::NetService service{[](std::function<void()> action) { action(); }};
};

TEST_F(PushLiveTest, ABattleStartPushOnACompressedProtobufRouteOpensTheRoom) {
  zarn::test::PomeloPeer peer({"--heartbeat", "1"});
  ASSERT_GT(peer.Port(), 0) << "the Pomelo peer did not start:\n" << peer.Log();
  auto client = std::make_shared<ZarnGamePlay::PomeloClient>(service, ZarnGamePlay::PomeloSettings{}, nullptr);

  // Atomic because the callbacks may run on another thread. It is set after handshake is written,
  // so once the wait has seen it the plain Json can be read.
  std::atomic<bool> shook{false};
  Json handshake;
  client->initClient("127.0.0.1", peer.Port(), [&] {
    // Nested because the handshake needs the open socket that initClient reports.
    client->connect([&](const Json& reply) {
      handshake = reply;
      shook = true;
    });
  });
  ASSERT_TRUE(zarn::test::WaitFor([&] { return shook.load(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(handshake.is_object()) << peer.Log();
  // Without the route code and the protobuf description the push could travel as plain JSON, and
  // the test would pass without trying either.
  ASSERT_TRUE(handshake["sys"]["routeToCode"].contains("onBattleEvent"));
  ASSERT_TRUE(handshake["sys"]["protos"]["server"].contains("onBattleEvent"));
  ZarnGamePlay::NetWorkEventsListener::RegisterListener(*client);
  EXPECT_EQ(host->calls, std::vector<std::string>{"lua:RegisterListenerForLua"});

  const Json start = Json::parse(R"({"eventType": 4, "roomId": 77, "host": "127.0.0.1", "port": 4500,
    "sides": [{"uid": 1, "name": "Ann"}, {"uid": 2, "name": "Bob"}]})");
  std::atomic<bool> replied{false};
  // Asks the server to push the given body back to this client. The reply and the push arrive
  // separately, so the wait is for both.
  client->request("connector.entryHandler.push", Json{{"route", "onBattleEvent"}, {"body", start}},
                  [&](const zarn::io::JsonNode&) { replied = true; });
  ASSERT_TRUE(zarn::test::WaitFor([&] { return replied && !battle->Calls.empty(); }));
  EXPECT_EQ(battle->Calls, (std::vector<std::string>{"InitBattleData", "CreatBattleUDPClient"}));
  ASSERT_EQ(battle->RoomInfos.size(), 1u);
  // The whole message must survive the protobuf encoding, nested sides included.
  EXPECT_EQ(battle->RoomInfos[0], start);
  EXPECT_EQ(Json::parse(Stored("instance_zone&&room_info")), start);

  // A route the scripts bound: its push goes to their callback unchanged; a
  // list that is no JSON binds nothing.
  ZarnGamePlay::NetWorkEventsListener::RegisteCustomListenerForLua(*client, "not json");
  ZarnGamePlay::NetWorkEventsListener::RegisteCustomListenerForLua(*client, R"(["onNotice"])");
  // Cleared before the second request, or the wait would take the first reply for the new one.
  replied = false;
  client->request("connector.entryHandler.push", Json{{"route", "onNotice"}, {"body", {{"text", "hi"}}}},
                  [&](const zarn::io::JsonNode&) { replied = true; });
  // One call is there already, from RegisterListener, so the push has come only when there are
  // more.
  ASSERT_TRUE(zarn::test::WaitFor([&] { return replied && host->calls.size() > 1; }));
  EXPECT_EQ(host->calls.back(), R"(lua:ExcutePomeloListenerCallback "onNotice" {"text":"hi"})");
  client->disconnect();
}

}  // namespace
#endif
