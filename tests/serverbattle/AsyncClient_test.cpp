// The transport against a wire of the test's own: the bytes it sends and what
// each datagram it receives does to its counters, its queue and its handler.
#include "serverbattle/AsyncClient.h"
#include "serverbattle/UdpPackage.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZarnServerBattle {
namespace {

using zarn::io::Bytes;

// A datagram: ack, then messages (index, body) with the payload length they take.
Bytes Package(std::uint32_t ack, const std::vector<std::pair<std::uint32_t, std::string>>& messages) {
  // The messages are encoded first because the header needs their total length. The header has two
  // 3-byte fields, ack and payload length, and each message has two more, index and body length.
  // Message 1 with body "a" thus gives 6 + 7 = 13 bytes.
  Bytes payload;
  for (const auto& [index, body] : messages) {
    const Bytes m = EncodeUdpMessage(index, body);
    payload.insert(payload.end(), m.begin(), m.end());
  }
  Bytes out;
  PutUInt24(out, ack);
  PutUInt24(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A started client whose outgoing datagrams land in sent and whose delivered bodies land in
// bodies. The client's handlers hold a pointer to this object, so it must stay where it was
// created. The vectors are declared before the client and so outlive it.
struct Wired {
  std::vector<Bytes> sent;
  std::vector<std::string> bodies;
  AsyncClient client{[this](Bytes d) { sent.push_back(std::move(d)); },
                     [this](Bytes b) { bodies.emplace_back(b.begin(), b.end()); }};
  Wired() { client.start({}); }
  // The indices of the messages of a sent datagram.
  static std::vector<std::uint32_t> Indices(const Bytes& datagram) {
    std::vector<std::uint32_t> out;
    UdpPackageHeader header;
    (void)DecodeUdpPackage(datagram, header, [&](std::uint32_t i, zarn::io::ByteView) {
      out.push_back(i);
      // Returning true lets the decoder go on to the next message.
      return true;
    });
    return out;
  }
};

TEST(AsyncClient, PlayAgainAsMessageThreeIsTheDatagramOfTheWireFormat) {
  Wired w;
  w.client.send(R"({"act":1})");
  w.client.send(R"({"act":2})");
  // Seven empty messages from the room (no acknowledgement in reply) and its ack of 2.
  std::vector<std::pair<std::uint32_t, std::string>> empties;
  // Empty messages raise the received index like any others but deliver no body.
  for (std::uint32_t i = 1; i <= 7; ++i) empties.emplace_back(i, "");
  w.client.Receive(Package(2, empties));
  ASSERT_EQ(w.client.reciveMsgIndex(), 7u);
  ASSERT_EQ(w.client.targetReciveMsgIndex(), 2u);
  ASSERT_EQ(w.sent.size(), 2u);  // nothing in reply to acknowledgement messages
  w.client.send(R"({"act":15})");
  const std::string text = R"({"act":15})";
  // Ack 7, payload length 16, message index 3, body length 10. The 16 is the message's 6 bytes of
  // index and length plus the 10 of the text. Messages 1 and 2 are absent because the room
  // acknowledged them.
  Bytes expected = {0, 0, 7, 0, 0, 16, 0, 0, 3, 0, 0, 10};
  expected.insert(expected.end(), text.begin(), text.end());
  ASSERT_EQ(w.sent.size(), 3u);
  EXPECT_EQ(w.sent.back(), expected);
  EXPECT_EQ(w.sent.back().size(), 22u);
}

TEST(AsyncClient, FirstMessageIsIndexOneAndEveryDatagramRepeatsTheUnacknowledgedTail) {
  Wired w;
  w.client.send("{\"act\":1}");
  w.client.send("{\"act\":2,\"progress\":5}");
  EXPECT_EQ(Wired::Indices(w.sent[0]), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(Wired::Indices(w.sent[1]), (std::vector<std::uint32_t>{1, 2}));
  w.client.Receive(Package(1, {}));
  // The acknowledgement of 1 drops that message from the tail, so 2 is all that is left to repeat.
  w.client.ReSend();
  EXPECT_EQ(Wired::Indices(w.sent.back()), (std::vector<std::uint32_t>{2}));
}

TEST(AsyncClient, AcceptsOnlyTheNextIndexAndTheRepeatedTailDeliversInOrder) {
  // The steps share one client, so each starts from the index and the bodies the step before it
  // left, and bodiesAfter is the whole list up to then. A 3 that arrives before 2 delivers nothing
  // and leaves the index at 1.
  struct Step {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::string>> messages;
    std::vector<std::string> bodiesAfter;
    std::uint32_t indexAfter;
  };
  const std::vector<Step> steps = {
      {"first", {{1, "a"}}, {"a"}, 1},
      {"repeat", {{1, "a"}}, {"a"}, 1},
      {"gap: 3 waits for 2", {{3, "c"}}, {"a"}, 1},
      {"tail repeated", {{2, "b"}, {3, "c"}}, {"a", "b", "c"}, 3},
      {"late older datagram", {{2, "b"}}, {"a", "b", "c"}, 3},
      {"the last one again, then a new one", {{3, "c"}, {4, "d"}}, {"a", "b", "c", "d"}, 4},
      {"trailing empty message is read", {{4, "d"}, {5, ""}}, {"a", "b", "c", "d"}, 5},
      {"the last one, empty, again", {{5, ""}, {6, "f"}}, {"a", "b", "c", "d", "f"}, 6},
  };
  Wired w;
  w.client.send("{}");
  for (const Step& step : steps) {
    w.client.Receive(Package(0, step.messages));
    EXPECT_EQ(w.bodies, step.bodiesAfter) << step.what;
    EXPECT_EQ(w.client.reciveMsgIndex(), step.indexAfter) << step.what;
  }
}

TEST(AsyncClient, AcknowledgesNewBodiesAtOnceButNotRepeatsOrEmptyMessages) {
  Wired w;
  w.client.Receive(Package(0, {{1, "{}"}}));
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(GetUInt24(w.sent[0].data()), 1u);  // the ack field
  // The reply carries a message of its own and so uses up index 1 of the client's sequence.
  EXPECT_EQ(Wired::Indices(w.sent[0]), (std::vector<std::uint32_t>{1}));
  w.client.Receive(Package(0, {{1, "{}"}}));  // a repeat
  w.client.Receive(Package(0, {{2, ""}}));    // an acknowledgement message
  // If empty messages were answered too, two ends could go on acknowledging each other without
  // end.
  EXPECT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.client.reciveMsgIndex(), 2u);
}

TEST(AsyncClient, AcknowledgementFieldOnlyRaisesWithinWhatWasSent) {
  Wired w;
  for (int i = 0; i < 4; ++i) w.client.send("{}");
  zarn::engine::LogCapture log;
  // Pairs of received ack and resulting target, with four messages sent. 2 is behind the 3 already
  // reached, and 9 is beyond the 4 sent, so neither moves the target.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{3, 3}, {2, 3}, {9, 3}, {4, 4}};
  for (const auto& [ack, target] : cases) {
    w.client.Receive(Package(ack, {}));
    EXPECT_EQ(w.client.targetReciveMsgIndex(), target) << "ack " << ack;
  }
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "never sent"));
}

TEST(AsyncClient, ResendAfterEverythingIsAcknowledgedSendsOnePureAcknowledgementThenNothing) {
  Wired w;
  w.client.send("{}");
  w.client.send("{}");
  w.client.Receive(Package(2, {}));
  w.sent.clear();
  w.client.ReSend();
  ASSERT_EQ(w.sent.size(), 1u);
  // Ack 0, since nothing was received, and payload length 0: a header without messages.
  EXPECT_EQ(w.sent[0], (Bytes{0, 0, 0, 0, 0, 0}));
  w.client.ReSend();
  w.client.ReSend();
  EXPECT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.client.QueuedMessages(), 0u);
}

TEST(AsyncClient, MalformedDatagramsDeliverOnlyTheirCompleteMessages) {
  // The layout the offsets below rely on: a 6-byte header, 7 bytes for the first message and 8 for
  // the second, 21 in all.
  const Bytes good = Package(0, {{1, "a"}, {2, "bb"}});
  struct Case {
    const char* what;
    Bytes datagram;
    std::vector<std::string> bodies;
  };
  Bytes oversizedPayload = good;
  // The payload length is the header's second field, at byte 3. A length beyond the datagram still
  // delivers both messages, as the bytes that arrived set the limit.
  SetUInt24(oversizedPayload.data() + 3, 5000);
  Bytes oversizedBody = good;
  SetUInt24(oversizedBody.data() + 6 + 7 + 3, 900);  // the second body's length
  Bytes shortPayload = good;
  SetUInt24(shortPayload.data() + 3, 7);  // ends inside the second message
  const std::vector<Case> cases = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 5), {}},
      {"header only", Bytes(good.begin(), good.begin() + 6), {}},
      {"payload length beyond the datagram", oversizedPayload, {"a", "bb"}},
      {"body length beyond the datagram", oversizedBody, {"a"}},
      {"cut inside the second message", Bytes(good.begin(), good.end() - 1), {"a"}},
      {"cut inside a message header", Bytes(good.begin(), good.begin() + 6 + 7 + 4), {"a"}},
      {"payload length ends inside a message", shortPayload, {"a"}},
  };
  for (const Case& c : cases) {
    // A new client for each case, because message 1 would count as a repeat on a client that had
    // already taken it.
    Wired w;
    w.client.Receive(c.datagram);
    EXPECT_EQ(w.bodies, c.bodies) << c.what;
  }
}

TEST(AsyncClient, QueueOverflowAndOversizedMessagesCloseTheConnection) {
  {
    Wired w;
    // Nothing is acknowledged, so the queue grows to exactly its limit and the connection is still
    // up.
    for (std::size_t i = 0; i < AsyncClient::kMaxQueuedMessages; ++i) w.client.send("{}");
    EXPECT_EQ(w.client.netWorkState(), UdpNetWorkState::CONNECTED);
    zarn::engine::LogCapture log;
    w.client.send("{}");
    EXPECT_EQ(w.client.netWorkState(), UdpNetWorkState::DISCONNECTED);
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "too many messages"));
  }
  {
    Wired w;
    // The body alone is as large as a datagram may be, so it cannot fit once the headers are
    // added.
    w.client.send(std::string(AsyncClient::kMaxDatagramBytes, 'x'));
    EXPECT_EQ(w.client.netWorkState(), UdpNetWorkState::DISCONNECTED);
    const auto count = w.sent.size();
    w.client.send("{}");  // dropped: not connected
    EXPECT_EQ(w.sent.size(), count);
  }
}

TEST(AsyncClient, ADatagramHoldsTheOldestMessagesThatFit) {
  Wired w;
  const std::string body(100, 'x');
  for (int i = 0; i < 30; ++i) w.client.send(body);
  for (const Bytes& d : w.sent) EXPECT_LE(d.size(), AsyncClient::kMaxDatagramBytes);
  // The latest datagram still starts with message 1: newer messages wait until older ones are
  // acknowledged.
  const auto indices = Wired::Indices(w.sent.back());
  ASSERT_FALSE(indices.empty());
  EXPECT_EQ(indices.front(), 1u);
  // The header takes 6 bytes and each message 6 + 100 = 106. The division rounds down because
  // messages go in whole.
  EXPECT_EQ(indices.size(), (AsyncClient::kMaxDatagramBytes - 6) / 106);
  w.client.Receive(Package(10, {}));
  w.client.ReSend();
  EXPECT_EQ(Wired::Indices(w.sent.back()).front(), 11u);
}

TEST(AsyncClient, NothingIsSentOrReceivedAfterClose) {
  Wired w;
  w.client.close();
  w.client.send("{}");
  // This message would otherwise deliver a body and trigger a reply, so it checks both lists at
  // once.
  w.client.Receive(Package(0, {{1, "a"}}));
  EXPECT_TRUE(w.sent.empty());
  EXPECT_TRUE(w.bodies.empty());
  EXPECT_EQ(w.client.netWorkState(), UdpNetWorkState::DISCONNECTED);
}

}  // namespace
}  // namespace ZarnServerBattle
