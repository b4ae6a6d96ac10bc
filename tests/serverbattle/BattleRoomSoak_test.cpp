// The transport over real sockets against the battle room peer, clean and
// lossy (loss, bursts, duplicates, reordering, delay, both ways), and with the
// room reading datagrams by the original trailing-message rule: every body
// arrives exactly once and in order in both directions.
#include "BattleRoomPeer.h"
#include "platform/io/Crypto.h"
#include "platform/io/Json.h"
#include "platform/io/NetService.h"
#include "serverbattle/PomeloUdpClient.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace ZarnServerBattle {
namespace {

using zarn::io::Json;

// The name becomes the test's suffix, as in EveryBodyArrivesOnceAndInOrderBothWays/Lossy. The
// faults are appended to the peer's command line after the options that the cases share.
struct SoakCase {
  const char* name;
  std::vector<std::string> faults;
};

class BattleRoomSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(BattleRoomSoak, EveryBodyArrivesOnceAndInOrderBothWays) {
  constexpr int kCount = 300;
  std::vector<std::string> options = {"--soak", std::to_string(kCount), "--code", "c0de", "--resend-ms", "50"};
  options.insert(options.end(), GetParam().faults.begin(), GetParam().faults.end());
  testing::BattleRoomPeer peer(options);
  ASSERT_GT(peer.Port(), 0);

  std::mutex lock;
  std::vector<Json> received;  // guarded by lock
  // Actions run at once on whichever thread hands them over, not through the main-thread queue, so
  // the body callback cannot count on the test's thread and has to take the lock.
  zarn::io::NetService service([](std::function<void()> action) { action(); });
  PomeloUdpClient client;
  client.InitClient(
      service, "127.0.0.1", peer.Port(),
      [&] {
        Json connect = Json::object();
        connect["act"] = 1;
        connect["uid"] = 42;
        connect["id"] = 7;
        connect["mid"] = 0;
        // The peer is started with the code "c0de", and the signature joins uid 42, id 7 and that
        // code with "::". Changing one of the three means changing it in both places.
        connect["sig"] = zarn::io::Md5Hex(zarn::io::AsBytes("42::7::c0de"));
        client.send(connect);
      },
      [&](zarn::io::Bytes body) {
        auto value = zarn::io::ParseJson(zarn::io::AsText(body));
        std::lock_guard guard(lock);
        // A body that does not parse still takes a place, as null, so the number of bodies stays
        // exact.
        received.push_back(value ? *value : Json());
      });

  int sent = 0;
  bool asked = false;
  const auto snapshot = [&] {
    std::lock_guard guard(lock);
    return received;
  };
  const bool done = testing::WaitFor(
      [&] {
        const auto got = snapshot();
        return !got.empty() && got.back().value("act", 0) == 13;
      },
      std::chrono::seconds(60),
      [&] {
        client.UDPSignalCheck();
        const auto got = snapshot();
        // Commands wait for the reply to the connect message: the first body must carry res 0, and
        // a missing res reads as -1.
        const bool accepted = !got.empty() && got.front().value("res", -1) == 0;
        // Sending stops at 40 queued messages and goes on in a later pass, so the queue stays
        // short while lost datagrams are sent again.
        while (accepted && sent < kCount && client.asyncClient()->QueuedMessages() < 40) {
          Json command = Json::object();
          command["act"] = 7;
          command["cid"] = ++sent;
          client.send(command);
        }
        // The connect reply and one body for each command make 301. The closing question goes out
        // only then, so its answer is the last body; a count that jumped past 301 would leave it
        // unasked and the wait would time out.
        if (sent == kCount && !asked && got.size() == kCount + 1) {
          asked = true;
          client.send(Json::parse(R"({"act":13,"type":0})"));
        }
      });
  const auto got = snapshot();
  ASSERT_TRUE(done) << "bodies received: " << got.size() << ", commands sent: " << sent;
  ASSERT_EQ(got.size(), kCount + 2u);
  EXPECT_EQ(got.front().value("act", 0), 1);
  // Index 0 holds the connect reply, so body n sits at index n.
  for (int n = 1; n <= kCount; ++n) ASSERT_EQ(got[n].value("n", 0), n) << "body " << n;
  // The checks above cover what the client received. These two read the peer's own tally of the
  // commands that reached it.
  EXPECT_EQ(got.back().value("got", 0), kCount);
  EXPECT_TRUE(got.back().value("inOrder", false));
  client.disconnect();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BattleRoomSoak,
    ::testing::Values(SoakCase{"Clean", {}},
                      SoakCase{"Lossy", {"--seed", "11", "--loss", "0.3", "--dup", "0.1", "--reorder", "0.2", "--delay-ms", "5",
                                         "--burst", "5", "--burst-chance", "0.03"}},
                      SoakCase{"LossyOtherSeed", {"--seed", "12", "--loss", "0.3", "--dup", "0.2", "--reorder", "0.3", "--burst", "5",
                                                  "--burst-chance", "0.05"}},
                      SoakCase{"LiteralTrailingRule", {"--literal", "--seed", "13", "--loss", "0.3", "--dup", "0.1", "--reorder",
                                                       "0.2", "--burst", "5", "--burst-chance", "0.03"}}),
    [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ZarnServerBattle
