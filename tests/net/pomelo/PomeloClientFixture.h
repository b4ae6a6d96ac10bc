#pragma once
// A client of the game server as the game runs it: a NetService whose executor
// runs actions at once on the I/O thread, the main-thread queue run by the
// test's waits, a script side that records the events the bus hands it, and a
// battle room that counts its closings. Callbacks record into locked lists.
#include "PomeloPeer.h"
#include "../../shell/ScriptEventSinkRecorder.h"

#include "net/pomelo/PomeloClient.h"
#include "platform/io/NetService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace zarn::test {

// Values handed over from the transport thread.
template <class T>
class Locked {
public:
  void Add(T value) {
    std::lock_guard guard(lock_);
    items_.push_back(std::move(value));
  }
  [[nodiscard]] std::vector<T> Items() const {
    std::lock_guard guard(lock_);
    return items_;
  }
  [[nodiscard]] std::size_t Size() const {
    std::lock_guard guard(lock_);
    return items_.size();
  }

private:
  mutable std::mutex lock_;
  std::vector<T> items_;
};

class CountingBattleRoom : public ZarnGamePlay::BattleRoomSeam {
public:
  void DisConnect() override { ++closed; }
  std::atomic<int> closed{0};
};

class PomeloClientTest : public ::testing::Test {
protected:
  using Json = zarn::io::Json;
  using NetWorkState = ZarnGamePlay::NetWorkState;

  ~PomeloClientTest() override { ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(nullptr); }

  std::shared_ptr<ZarnGamePlay::PomeloClient> MakeClient(ZarnGamePlay::PomeloSettings settings = {}) {
    return std::make_shared<ZarnGamePlay::PomeloClient>(service, std::move(settings), battleRoom);
  }

  // initClient and connect; the handshake callback's value goes to replies.
  void Start(ZarnGamePlay::PomeloClient& client, int port, Locked<Json>& replies) {
    client.initClient("127.0.0.1", port, [&] {
      ASSERT_EQ(client.GetTransporter()->netWorkState(), NetWorkState::CONNECTING);
      client.connect([&replies](const Json& reply) { replies.Add(reply); });
    });
  }
  // Start, then wait for the handshake; the reply (null when it failed).
  Json Connect(ZarnGamePlay::PomeloClient& client, int port) {
    Locked<Json> replies;
    Start(client, port, replies);
    EXPECT_TRUE(WaitFor([&] { return replies.Size() > 0; }, std::chrono::seconds(30)));
    return replies.Size() ? replies.Items()[0] : Json();
  }
  // A request and its reply.
  Json Ask(ZarnGamePlay::PomeloClient& client, const std::string& route, const Json& body) {
    Locked<Json> replies;
    client.request(route, body, [&replies](const zarn::io::JsonNode& reply) { replies.Add(reply.ToJson()); });
    EXPECT_TRUE(WaitFor([&] { return replies.Size() > 0; })) << route;
    return replies.Size() ? replies.Items()[0] : Json();
  }
  // Script events with id 137 handed to the scripts so far.
  [[nodiscard]] int SocketDisconnectedEvents() const {
    int n = 0;
    for (const auto& call : sink->calls) n += call.eventID == 137;
    return n;
  }
  static bool IsState(const ZarnGamePlay::PomeloClient& client, NetWorkState state) {
    auto transport = client.GetTransporter();
    return transport && transport->netWorkState() == state;
  }

  zarn::io::NetService service{[](std::function<void()> action) { action(); }};
  std::shared_ptr<ScriptEventSinkRecorder> sink = ScriptEventSinkRecorder::Install();
  std::shared_ptr<CountingBattleRoom> battleRoom = std::make_shared<CountingBattleRoom>();
};

}  // namespace zarn::test
