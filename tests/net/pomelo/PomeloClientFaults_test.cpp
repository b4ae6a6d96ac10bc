// The client against peers that misbehave on purpose: silent, slow, lying
// about lengths, black-holed, absent.
#include "PomeloClientFixture.h"

#include "net/pomelo/PomeloPackage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <chrono>

using namespace zarn::test;
using namespace std::chrono_literals;
using zarn::io::Bytes;
using zarn::io::Json;
using ZarnGamePlay::NetWorkState;
using ZarnGamePlay::PomeloSettings;
namespace pomelo = ZarnGamePlay::pomelo;

namespace {

// Code 200 is what the client accepts as a good handshake, as the table of reply forms further
// down shows. The heartbeat is given as 0, so the reply names no interval to keep up with.
Bytes HandshakeReply() {
  return pomelo::EncodePackage(pomelo::PackageType::Handshake, zarn::io::AsBytes(R"({"code":200,"sys":{"heartbeat":0}})"));
}

// Reads what a client sends until it closes; counts the closes. Declared
// before the peer whose handlers use it.
struct Connections {
  // Atomic because the read handlers add to it on the peer's side while the test thread polls it.
  std::atomic<int> closed{0};

  // Each finished read starts the next one, with the handler holding both socket and buffer so
  // that they outlive the call. Any read error ends the chain, so a socket is counted once at
  // most. The handler keeps a plain pointer to this object, hence the order of declaration asked
  // for above.
  void Drain(const std::shared_ptr<asio::ip::tcp::socket>& socket) {
    auto buffer = std::make_shared<std::array<char, 4096>>();
    socket->async_read_some(asio::buffer(*buffer), [this, socket, buffer](asio::error_code error, std::size_t) {
      if (error) return void(++closed);
      Drain(socket);
    });
  }
};

// asio::buffer refers to the bytes without owning them, so the completion handler holds the shared
// copy until the write is over. Its error is ignored: the client may well have closed by then.
void Write(const std::shared_ptr<asio::ip::tcp::socket>& socket, Bytes bytes) {
  auto shared = std::make_shared<Bytes>(std::move(bytes));
  asio::async_write(*socket, asio::buffer(*shared), [socket, shared](asio::error_code, std::size_t) {});
}

// Entries of a /proc/self folder: open descriptors, threads.
std::size_t CountEntries(const char* folder) {
  // A folder that can't be opened counts as 0, and names starting with a dot are left out. For
  // /proc/self/fd the count includes the descriptor opendir itself holds; it is there in each
  // count, so comparisons of two counts still hold.
  std::size_t n = 0;
  if (DIR* dir = opendir(folder)) {
    while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

// Binding to port 0 lets the system pick a free port. With the acceptor gone nobody listens there,
// so a connect is refused at once instead of timing out, as long as no other process takes the
// port meanwhile.
int RefusingPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();  // closed again when this returns
}

}  // namespace

TEST_F(PomeloClientTest, AServerThatNeverAnswersTheHandshakeIsGivenUp) {
  RawPeer silent([](auto) {});  // accepts and never answers
  PomeloSettings settings;
  settings.handshakeTimeout = 300ms;  // the game's 8 s, shortened
  auto client = MakeClient(settings);
  const auto started = std::chrono::steady_clock::now();
  Json reply = Connect(*client, silent.Port());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(reply.is_null());
  // The lower bound shows that the client really waited for its limit instead of failing early; 10
  // ms are allowed for clock and timer differences.
  EXPECT_GE(took, 290ms);
  // A missing handshake ends in TIMEOUT, while a failed connect or a refused handshake ends in
  // ERROR. The scripts get no disconnect event in this case, since the connection was never
  // established for them.
  EXPECT_TRUE(IsState(*client, NetWorkState::TIMEOUT));
  EXPECT_EQ(SocketDisconnectedEvents(), 0);
}

TEST_F(PomeloClientTest, TheLateHandshakeOfAnOlderAttemptIsNeverDelivered) {
  Connections peers;
  // Runs for both connections, so each attempt gets a valid reply 300 ms after its accept. The
  // timer is held by its own handler; without that it would be destroyed on return and the wait
  // cancelled.
  RawPeer slow([&](auto socket) {
    auto timer = std::make_shared<asio::steady_timer>(socket->get_executor(), 300ms);
    timer->async_wait([socket, timer](asio::error_code) { Write(socket, HandshakeReply()); });
    peers.Drain(socket);
  });
  auto client = MakeClient();
  Locked<Json> first, second;
  Start(*client, slow.Port(), first);
  // The second attempt must not start before the first has a socket at the peer, or there would be
  // no older connection to replace.
  ASSERT_TRUE(WaitFor([&] { return slow.Accepted() == 1; }));
  Start(*client, slow.Port(), second);  // the session's next attempt on the same client
  ASSERT_TRUE(WaitFor([&] { return second.Size() == 1; }));
  EXPECT_TRUE(second.Items()[0].is_object());
  // A condition that never holds makes this a plain pause that still runs the main-thread queue,
  // so a late callback of the first attempt would show up in its list.
  WaitFor([] { return false; }, 200ms);
  EXPECT_EQ(first.Size(), 0u);         // its reply came, but it belongs to the old attempt
  EXPECT_GE(peers.closed.load(), 1);   // and that attempt's socket was closed
  EXPECT_TRUE(IsState(*client, NetWorkState::CONNECTED));
}

TEST_F(PomeloClientTest, APackageOverTheLimitIsRefusedAndTheConnectionClosed) {
  Connections peers;
  // Reply and bad header leave in one write, so the client has to finish the handshake and then
  // refuse what follows, possibly from the same read. The header declares 16777215 bytes but 1000
  // follow: a client that waited for the whole body would hang here.
  RawPeer liar([&](auto socket) {
    Bytes bytes = HandshakeReply();
    Bytes header = {4, 0xFF, 0xFF, 0xFF};  // the largest length a header can declare
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.resize(bytes.size() + 1000, 'x');
    Write(socket, std::move(bytes));
    peers.Drain(socket);
  });
  auto client = MakeClient(PomeloSettings{});
  EXPECT_TRUE(Connect(*client, liar.Port()).is_object());
  // The handshake had succeeded, so this failure counts as a lost connection: one event for the
  // scripts and DISCONNECTED, not ERROR.
  ASSERT_TRUE(WaitFor([&] { return SocketDisconnectedEvents() == 1; }));
  EXPECT_TRUE(IsState(*client, NetWorkState::DISCONNECTED));
  EXPECT_TRUE(WaitFor([&] { return peers.closed == 1; }));
}

TEST_F(PomeloClientTest, HandshakeRepliesOfOtherServersInTheirPlainerForms) {
  struct Case {
    const char* reply;
    bool accepted;
  };
  // Accepted rows carry 200 as an integer, a float or text, and the heartbeat may be missing or
  // text. Rows with another code, a code that is no number, or no code at all are refused.
  const Case cases[] = {
      {R"({"code":200})", true},                                       // no "sys" at all
      {R"({"code":"200","sys":{}})", true},                            // the code as text
      {R"({"code":200.0,"sys":{"heartbeat":"0"}})", true},             // a float code, heartbeat text
      {R"({"code":200,"sys":{"heartbeat":"1","useDict":false,"x":[1]}})", true},
      {R"({"code":200,"sys":{"heartbeat":1e300}})", true},             // capped, not overflowed
      {R"({"code":"500"})", false},
      {R"({"code":"ok","sys":{}})", false},
      {R"({"sys":{"heartbeat":3}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    Connections peers;
    RawPeer peer([&](auto socket) {
      Write(socket, pomelo::EncodePackage(pomelo::PackageType::Handshake, zarn::io::AsBytes(c.reply)));
      peers.Drain(socket);
    });
    auto client = MakeClient();
    Json reply = Connect(*client, peer.Port());
    EXPECT_EQ(reply.is_object(), c.accepted);
    // A refused reply reaches the callback as null, the same as no reply, so the state is what
    // tells ERROR from TIMEOUT.
    EXPECT_TRUE(IsState(*client, c.accepted ? NetWorkState::CONNECTED : NetWorkState::ERROR));
  }
}

TEST_F(PomeloClientTest, ABlackHoledConnectFailsAfterEightSeconds) {
  // A listener that never accepts, with its one-place queue taken: further
  // connects get no answer at all.
  RawPeer hole(nullptr, 0);
  // The sockets are non-blocking, so connect returns at once and its result is of no interest.
  // More than one is used so that the queue is surely full, and they stay open until the end
  // because closing them could free the place.
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(hole.Port()));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    (void)connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    fillers.push_back(fd);
  }
  // Gives the kernel time to put the fillers in the queue before the client tries.
  std::this_thread::sleep_for(50ms);
  auto client = MakeClient();  // the game's settings: 8 s
  const auto started = std::chrono::steady_clock::now();
  Json reply = Connect(*client, hole.Port());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(reply.is_null());
  // 8 s less 100 ms of tolerance. The fixture's Connect waits up to 30 s, so the client's own
  // limit is what ends the attempt.
  EXPECT_GE(took, 7900ms);
  EXPECT_TRUE(IsState(*client, NetWorkState::ERROR));
  for (int fd : fillers) close(fd);
}

TEST_F(PomeloClientTest, DisconnectOfAClientThatNeverConnectedDoesNothing) {
  auto never = MakeClient();
  never->disconnect();
  EXPECT_FALSE(never->IsDisposed());
  EXPECT_EQ(never->GetTransporter(), nullptr);

  // The second kind of unconnected client has a transporter, but its connect was refused.
  // Disconnecting it must neither dispose it nor close the battle room nor tell the scripts; the
  // pause lets queued work surface before that is checked.
  auto refused = MakeClient();
  EXPECT_TRUE(Connect(*refused, RefusingPort()).is_null());
  EXPECT_TRUE(IsState(*refused, NetWorkState::ERROR));
  refused->disconnect();
  WaitFor([] { return false; }, 100ms);
  EXPECT_FALSE(refused->IsDisposed());
  EXPECT_EQ(SocketDisconnectedEvents(), 0);
  EXPECT_EQ(battleRoom->closed, 0);
}

TEST_F(PomeloClientTest, AHundredFailedAttemptsLeaveNoSocketOrThread) {
  const int port = RefusingPort();
  // One attempt first, so that what is made once per process is made.
  EXPECT_TRUE(Connect(*MakeClient(), port).is_null());
  // Both baselines are taken after the first attempt, so later growth can come from the attempts
  // alone.
  const std::size_t descriptors = CountEntries("/proc/self/fd");
  const std::size_t threads = CountEntries("/proc/self/task");
  for (int i = 0; i < 100; ++i) {
    auto client = MakeClient();
    ASSERT_TRUE(Connect(*client, port).is_null()) << i;
  }
  // Closing runs on the I/O thread: give it a moment.
  EXPECT_TRUE(WaitFor([&] { return CountEntries("/proc/self/fd") <= descriptors; }, 2s))
      << CountEntries("/proc/self/fd") << " descriptors, " << descriptors << " before";
  // Compared for equality: the attempts share the fixture's one service, and none may leave a
  // thread behind.
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
}

TEST_F(PomeloClientTest, AHostWithOnlyAnIPv6AddressIsResolvedAndReadyToConnect) {
  // Resolved only: nothing is connected to it.
  auto client = MakeClient();
  // Empty until the callback runs, and an empty optional equals no state. The check therefore also
  // proves that initClient called back before it returned.
  std::optional<NetWorkState> atDone;
  client->initClient("::1", 3010, [&] { atDone = client->GetTransporter()->netWorkState(); });
  EXPECT_EQ(atDone, NetWorkState::CONNECTING);
}

TEST_F(PomeloClientTest, AnAddressThatCannotBeUsedIsAnErrorRightAfterInitClient) {
  // An empty host, port 0, and a port above 65535. Cut to 16 bits, 70000 would become 4464, a port
  // that looks valid, so it has to be refused before any narrowing.
  struct Case {
    const char* host;
    int port;
  } cases[] = {{"", 3010}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
  for (const auto& c : cases) {
    auto client = MakeClient();
    std::optional<NetWorkState> atDone;
    client->initClient(c.host, c.port, [&] { atDone = client->GetTransporter()->netWorkState(); });
    EXPECT_EQ(atDone, NetWorkState::ERROR) << c.host << ":" << c.port;
    Locked<Json> replies;
    // Connecting after the failed init must still answer, with null, or the caller would wait
    // forever.
    client->connect([&](const Json& reply) { replies.Add(reply); });
    ASSERT_TRUE(WaitFor([&] { return replies.Size() == 1; })) << c.host << ":" << c.port;
    EXPECT_TRUE(replies.Items()[0].is_null());
  }
}
