/*
 * Runs the TCP, UDP and timer classes against real sockets on 127.0.0.1. Echo peers answer from a
 * thread of their own, while the classes under test share one NetService that posts their
 * callbacks to a TestQueue. Callbacks therefore run only while the test thread runs that queue,
 * which lets the tests use plain local variables without locks. Each test starts an operation,
 * runs the queue until the result shows, then checks it.
 */
#include "platform/io/NetService.h"
#include "platform/io/SteadyTimer.h"
#include "platform/io/TcpConnection.h"
#include "platform/io/UdpSocket.h"

#include "TestSupport.h"

#include <asio.hpp>
#include <gtest/gtest.h>

using namespace zarn::io;
using namespace zarn::io::testing;
using namespace std::chrono_literals;

namespace {

// Echo peers on 127.0.0.1 with their own I/O thread: a TCP echo of whatever
// arrives, closing when the client does, and a UDP echo of each datagram.
class EchoPeers {
public:
  EchoPeers() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), udp_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    // Both operations must be pending before the thread starts, since run() returns at once when
    // the context has no work.
    Accept();
    ReceiveUdp();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~EchoPeers() {
    // An accept and a receive are still pending, so run() would not return by itself. The join
    // must finish before the sockets and buffers are destroyed.
    io_.stop();
    thread_.join();
  }
  std::uint16_t TcpPort() const { return acceptor_.local_endpoint().port(); }
  std::uint16_t UdpPort() const { return udp_.local_endpoint().port(); }

private:
  // Starts itself again after each client, so one accept is pending at a time; an error ends the
  // chain.
  void Accept() {
    acceptor_.async_accept([this](asio::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      Echo(std::make_shared<asio::ip::tcp::socket>(std::move(socket)), std::make_shared<std::array<char, 4096>>());
      Accept();
    });
  }
  // The handlers hold the socket and buffer through shared pointers, as nothing else owns them.
  // When a read or write fails, the last copies go and the socket closes.
  static void Echo(std::shared_ptr<asio::ip::tcp::socket> socket, std::shared_ptr<std::array<char, 4096>> buffer) {
    socket->async_read_some(asio::buffer(*buffer), [socket, buffer](asio::error_code error, std::size_t n) {
      if (error) return;
      // The next read starts only after the whole write is done, because both use the same buffer.
      asio::async_write(*socket, asio::buffer(buffer->data(), n), [socket, buffer](asio::error_code error, std::size_t) {
        if (!error) Echo(socket, buffer);
      });
    });
  }
  void ReceiveUdp() {
    udp_.async_receive_from(asio::buffer(udpBuffer_), udpFrom_, [this](asio::error_code error, std::size_t n) {
      if (error) return;
      // Sent synchronously, so the shared buffer and sender address are free again before the next
      // receive fills them.
      udp_.send_to(asio::buffer(udpBuffer_.data(), n), udpFrom_);
      ReceiveUdp();
    });
  }
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::udp::socket udp_;
  asio::ip::udp::endpoint udpFrom_;
  std::array<char, 2048> udpBuffer_{};
  std::thread thread_;
};

// The order of members matters: the executor given to the service points at the queue, so the
// queue is built first and destroyed after the service.
struct NetTest : ::testing::Test {
  TestQueue queue;
  NetService service{queue.AsExecutor()};
  EchoPeers peers;
};

}  // namespace

TEST_F(NetTest, TcpConnectsSendsReceivesInOrderAndShutsDown) {
  std::string received;
  std::optional<std::string> closed;
  TcpConnection connection(service, {[&](Bytes b) { received += AsText(b); }, [&](std::string why) { closed = why; }});
  std::optional<Status> connected;
  // Sent before there is a connection: the bytes must be kept and go out ahead of everything sent
  // later.
  connection.Send(ToBytes("queued-before-connect;"));
  connection.Connect("127.0.0.1", peers.TcpPort(), 2s, [&](Status s) { connected = s; });
  ASSERT_TRUE(queue.RunUntil([&] { return connected.has_value(); }));
  ASSERT_TRUE(*connected) << connected->error().message;

  std::string expected = "queued-before-connect;";
  for (int i = 0; i < 200; ++i) {
    std::string piece = std::to_string(i) + ",";
    expected += piece;
    connection.Send(ToBytes(piece));
  }
  // TCP keeps the order of bytes but not the borders of sends, so the total length is awaited and
  // the joined text compared.
  ASSERT_TRUE(queue.RunUntil([&] { return received.size() >= expected.size(); }));
  EXPECT_EQ(received, expected);

  connection.Shutdown();
  ASSERT_TRUE(queue.RunUntil([&] { return closed.has_value(); }));
  EXPECT_EQ(*closed, "shut down by this side");
}

TEST_F(NetTest, TcpConnectFailuresAreReported) {
  // A port that was free a moment ago: refused at once.
  std::uint16_t freePort;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    freePort = probe.local_endpoint().port();
  }
  std::optional<Status> refused;
  TcpConnection connection(service, {});
  connection.Connect("127.0.0.1", freePort, 2s, [&](Status s) { refused = s; });
  ASSERT_TRUE(queue.RunUntil([&] { return refused.has_value(); }));
  EXPECT_FALSE(*refused);

  std::optional<Status> again;
  // This port does listen, so the failure comes from using the object a second time.
  connection.Connect("127.0.0.1", peers.TcpPort(), 2s, [&](Status s) { again = s; });
  ASSERT_TRUE(queue.RunUntil([&] { return again.has_value(); }));
  EXPECT_FALSE(*again);  // one connect per object
}

TEST_F(NetTest, TcpConnectTimesOutWhenThePeerNeverAccepts) {
  // A listener with a backlog of 0 that never accepts: once its queue is full,
  // the kernel drops further connection attempts and they hang.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t length = sizeof address;
  // The socket was bound to port 0, so the port the kernel chose has to be read back.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::uint16_t port = ntohs(address.sin_port);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that connect returns at once even for the attempts that find the queue
    // full.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(s);
  }
  // Gives the kernel time to settle the fillers, so the queue is full before the timed connect
  // starts.
  std::this_thread::sleep_for(50ms);

  std::optional<Status> result;
  TcpConnection connection(service, {});
  auto started = std::chrono::steady_clock::now();
  connection.Connect("127.0.0.1", port, 300ms, [&](Status s) { result = s; });
  ASSERT_TRUE(queue.RunUntil([&] { return result.has_value(); }));
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(*result);
  EXPECT_EQ(result->error().code, std::errc::timed_out) << result->error().message;
  // Slightly under the 300 ms limit to allow for timer tolerance; a much earlier end would mean a
  // refusal, not a time-out.
  EXPECT_GE(took, 250ms);
  for (int s : fillers) close(s);
  close(listener);
}

TEST_F(NetTest, PeerClosingIsReportedOnce) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  int closedCount = 0;
  std::optional<Status> connected;
  TcpConnection connection(service, {{}, [&](std::string) { ++closedCount; }});
  connection.Connect("127.0.0.1", acceptor.local_endpoint().port(), 2s, [&](Status s) { connected = s; });
  asio::ip::tcp::socket accepted(io);
  // Blocks the test thread without running the queue, which works because the connect makes
  // progress elsewhere.
  acceptor.accept(accepted);
  ASSERT_TRUE(queue.RunUntil([&] { return connected.has_value(); }));
  accepted.close();
  ASSERT_TRUE(queue.RunUntil([&] { return closedCount > 0; }));
  // The close has already been reported, so shutting down now must not report it again.
  connection.Shutdown();
  // The condition never holds, so this simply runs the queue for 100 ms and gives a second report
  // the chance to arrive.
  queue.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(closedCount, 1);
}

TEST_F(NetTest, UdpDatagramsGoAndComeBack) {
  std::vector<std::string> received;
  UdpSocket udp(service, [&](Bytes b) { received.emplace_back(AsText(b)); });
  std::optional<Status> opened;
  udp.Open("127.0.0.1", peers.UdpPort(), [&](Status s) { opened = s; });
  ASSERT_TRUE(queue.RunUntil([&] { return opened.has_value(); }));
  ASSERT_TRUE(*opened) << opened->error().message;
  udp.Send(ToBytes("one"));
  udp.Send(ToBytes("two"));
  ASSERT_TRUE(queue.RunUntil([&] { return received.size() == 2; }));
  std::sort(received.begin(), received.end());  // UDP promises no order
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
}

TEST_F(NetTest, TimersFireOnceAndCancelledTimersNever) {
  int fired = 0, cancelledFired = 0;
  SteadyTimer timer(service), cancelled(service), replaced(service);
  timer.Start(20ms, [&] { ++fired; });
  cancelled.Start(20ms, [&] { ++cancelledFired; });
  cancelled.Cancel();
  int replacedWhich = 0;
  replaced.Start(10ms, [&] { replacedWhich = 1; });
  // Starting a timer again replaces the pending wait along with its action, so only the second
  // action may run.
  replaced.Start(30ms, [&] { replacedWhich = 2; });
  ASSERT_TRUE(queue.RunUntil([&] { return fired == 1 && replacedWhich != 0; }));
  // Keeps running the queue well past every delay above, so a repeated, cancelled or replaced fire
  // would show.
  queue.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_EQ(replacedWhich, 2);

  // Cancelled after the fire was handed over but before it ran.
  int late = 0;
  SteadyTimer handedOver(service);
  handedOver.Start(1ms, [&] { ++late; });
  // The queue is not run during this sleep, so the expired timer's action is posted but waits
  // there. Cancel must still stop it when RunPending reaches it.
  std::this_thread::sleep_for(50ms);
  handedOver.Cancel();
  queue.RunPending();
  EXPECT_EQ(late, 0);
}
