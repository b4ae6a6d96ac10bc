// Pings and name look-ups against 127.0.0.1 only: the echo where the machine
// permits ping sockets, else the timed connect to a port listening there.
#include "platform/io/IcmpPing.h"
#include "platform/io/NameResolver.h"

#include "TestSupport.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace zarn::io;
using namespace zarn::io::testing;
using namespace std::chrono_literals;

namespace {

// A port on 127.0.0.1 that accepts connects (the backlog answers them; nothing
// is read), and one that refuses them (bound once, then closed).
struct LocalPorts {
  // Declared before the acceptor because members are built in this order and the acceptor needs
  // its context. The context is not run here: the kernel completes the handshakes by itself.
  asio::io_context io;
  asio::ip::tcp::acceptor listening{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::uint16_t refused = 0;
  LocalPorts() {
    // Port 0 lets the kernel choose a free port. The acceptor closes when the constructor ends, so
    // later connects to that port are refused unless something else binds it. Since the other port
    // is already held open, the two numbers differ.
    asio::ip::tcp::acceptor once(io, {asio::ip::make_address("127.0.0.1"), 0});
    refused = once.local_endpoint().port();
  }
  [[nodiscard]] std::uint16_t Listening() const { return listening.local_endpoint().port(); }
};

TEST(IcmpPing, TheLoopbackAnswersByWhicheverMeansTheMachineAllows) {
  LocalPorts ports;
  // Asked once up front, because the answer decides which method both rounds below must report.
  const bool permitted = IcmpPing::Permitted();
  // The refused port must give a time as well: a refusal also comes back from the host, so the
  // timed connect counts it as an answer.
  for (std::uint16_t port : {ports.Listening(), ports.refused}) {
    const auto start = std::chrono::steady_clock::now();
    const PingAnswer answer = IcmpPing::Run("127.0.0.1", {2000ms, port});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 7s);  // its 2 s time-out, with room for a busy machine
    ASSERT_TRUE(answer.milliseconds) << answer.error;
    EXPECT_GE(*answer.milliseconds, 0);
    EXPECT_LT(*answer.milliseconds, 1000);
    EXPECT_EQ(answer.method, permitted ? PingAnswer::Method::IcmpEcho : PingAnswer::Method::TcpConnect) << port;
  }
}

TEST(IcmpPing, AnEchoWithoutAnyPortNeedsAPingSocket) {
  if (!IcmpPing::Permitted()) {
    // net.ipv4.ping_group_range leaves this process out: no echo, no port, no time.
    const PingAnswer answer = IcmpPing::Run("127.0.0.1", {2000ms, 0});
    EXPECT_EQ(answer.method, PingAnswer::Method::None);
    EXPECT_FALSE(answer.milliseconds);
    EXPECT_NE(answer.error.find("no port"), std::string::npos) << answer.error;
    // The skip returns from the test, so the lines below run only where ping sockets are
    // permitted.
    GTEST_SKIP() << "this machine permits no ping sockets (net.ipv4.ping_group_range); the echo itself is untested";
  }
  const PingAnswer answer = IcmpPing::Run("127.0.0.1", {2000ms, 0});
  EXPECT_EQ(answer.method, PingAnswer::Method::IcmpEcho);
  ASSERT_TRUE(answer.milliseconds) << answer.error;
  EXPECT_LT(*answer.milliseconds, 1000);
}

TEST(IcmpPing, ANameIsNotPingedAndGivesAClearError) {
  // A port is given, so the missing time can only come from the name, not from the lack of a
  // fallback port.
  const PingAnswer answer = IcmpPing::Run("localhost", {100ms, 80});
  EXPECT_EQ(answer.method, PingAnswer::Method::None);
  EXPECT_FALSE(answer.milliseconds);
  EXPECT_NE(answer.error.find("not a numeric address"), std::string::npos);
}

TEST(IcmpPing, StartAnswersThroughTheExecutorFromAnotherThread) {
  LocalPorts ports;
  TestQueue queue;
  std::optional<PingAnswer> got;
  std::thread::id on;
  // The handle is kept for the whole test, as dropping it would hold the answer back. It is
  // declared after the variables the callback captures by reference, so it is destroyed before
  // them.
  const WorkHandle ping = IcmpPing::Start("127.0.0.1", {2000ms, ports.Listening()}, queue.AsExecutor(), [&](PingAnswer answer) {
    on = std::this_thread::get_id();
    got = std::move(answer);
  });
  // Holds even if the ping has already finished: a posted action waits in the queue until RunUntil
  // runs it.
  EXPECT_FALSE(got);
  ASSERT_TRUE(queue.RunUntil([&] { return got.has_value(); }));
  // The callback ran inside RunUntil on the test's thread, not on the one that pinged.
  EXPECT_EQ(on, std::this_thread::get_id());
  EXPECT_TRUE(got->milliseconds) << got->error;
}

TEST(NameResolver, LooksUpOffTheCallersThreadAndReportsFailures) {
  TestQueue queue;
  std::vector<ResolvedAddress> got;
  const WorkHandle loopback =
      ResolveFirstAddress("127.0.0.1", queue.AsExecutor(), [&](ResolvedAddress a) { got.push_back(std::move(a)); });
  // An empty name fails in the resolver itself, without asking any server.
  const WorkHandle empty = ResolveFirstAddress("", queue.AsExecutor(), [&](ResolvedAddress a) { got.push_back(std::move(a)); });
  // Nothing has run the queue yet, so neither result can have arrived, however fast the look-ups
  // are.
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(queue.RunUntil([&] { return got.size() == 2; }, 10s));
  for (const ResolvedAddress& a : got) {
    if (a.address.empty()) EXPECT_FALSE(a.error.empty());
    else EXPECT_EQ(a.address, "127.0.0.1");
  }
  // The two results may come in either order, so they are told apart by content: exactly one is a
  // failure, and the loop has checked the other's address.
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const ResolvedAddress& a) { return a.address.empty(); }), 1);
}

TEST(NameResolver, AnIpv4OnlyLookUpTakesNoIpv6Address) {
  TestQueue queue;
  std::optional<ResolvedAddress> any, ipv4;
  const WorkHandle first = ResolveFirstAddress("::1", queue.AsExecutor(), [&](ResolvedAddress a) { any = std::move(a); });
  // The final true limits this look-up to IPv4. The same text succeeds without it, so the failure
  // below comes from the flag alone.
  const WorkHandle second =
      ResolveFirstAddress("::1", queue.AsExecutor(), [&](ResolvedAddress a) { ipv4 = std::move(a); }, true);
  ASSERT_TRUE(queue.RunUntil([&] { return any && ipv4; }, 10s));
  EXPECT_EQ(any->address, "::1");
  EXPECT_EQ(ipv4->address, "");
  EXPECT_FALSE(ipv4->error.empty());
}

TEST(BackgroundWork, NothingReachesTheExecutorOnceTheHandleIsDropped) {
  TestQueue queue;
  // Shared with the threads, which may end after the test.
  auto delivered = std::make_shared<std::atomic<int>>(0);
  // Holds all three jobs back until one handle is dropped and another cancelled, so neither can
  // deliver before that happens.
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Each call makes a job in two stages: the outer function waits on the background thread, and
  // the function it returns is what goes through the executor and counts.
  auto slow = [&] {
    return [delivered, release]() -> std::function<void()> {
      while (!*release) std::this_thread::sleep_for(1ms);
      return [delivered] { ++*delivered; };
    };
  };
  WorkHandle kept = StartBackgroundWork(slow(), queue.AsExecutor());
  { WorkHandle dropped = StartBackgroundWork(slow(), queue.AsExecutor()); }
  WorkHandle cancelled = StartBackgroundWork(slow(), queue.AsExecutor());
  cancelled.Cancel();
  *release = true;
  ASSERT_TRUE(queue.RunUntil([&] { return *delivered == 1; }));
  // Leaves the dropped and cancelled jobs time to finish after the release. Anything they wrongly
  // posted would then be run by RunPending and raise the count above 1.
  std::this_thread::sleep_for(50ms);
  queue.RunPending();
  EXPECT_EQ(*delivered, 1);
}

}  // namespace
