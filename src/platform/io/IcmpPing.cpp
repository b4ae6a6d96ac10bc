/*
 * Measures one round trip to a numeric address and reports it as a PingAnswer carrying either a
 * time or an error text. Run parses the address into a socket address, then tries a ping socket;
 * Echo uses it if it opens, and otherwise Connect times a TCP handshake when a port was given.
 * Both paths fix one deadline at the start and pass it to WaitReady, so interrupted or unrelated
 * wake-ups do not extend the wait. Start wraps Run for a background thread. The echo sequence
 * counter is the only state shared between calls.
 */
#include "platform/io/IcmpPing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace zarn::io {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kEchoRequestV4 = 8, kEchoReplyV4 = 0;
constexpr std::uint8_t kEchoRequestV6 = 128, kEchoReplyV6 = 129;

// Owns one descriptor and closes it on scope exit, so the early returns below need no clean-up.
// Copying is deleted because two owners would close the same number twice. A negative value means
// the open failed and nothing is closed.
class Fd {
public:
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool ok() const noexcept { return fd_ >= 0; }

private:
  int fd_;
};

struct Target {
  sockaddr_storage storage{};
  socklen_t length = 0;
  bool ipv6 = false;
};

// Tries IPv4 text first, then IPv6, writing straight into the zeroed storage. Host names give
// nothing, since inet_pton does no lookup. The length must match the family chosen, because sendto
// and connect receive it as it stands.
std::optional<Target> Parse(const std::string& address, std::uint16_t port) {
  Target target;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&target.storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    target.length = sizeof(sockaddr_in);
    return target;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&target.storage);
  if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    target.length = sizeof(sockaddr_in6);
    target.ipv6 = true;
    return target;
  }
  return std::nullopt;
}

int OpenPingSocket(bool ipv6) {
  return ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, ipv6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP));
}

// Truncates to whole milliseconds, so an answer after 0.7 ms gives 0, which is still a valid time
// and differs from an absent one.
std::int32_t MillisecondsSince(Clock::time_point start) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Clamped at 0 because poll takes a negative time-out as "wait for ever". With 0 left, poll still
// checks once and returns at once.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or the deadline passes: 1 ready, 0 timed
// out, -1 failed (errno).
int WaitReady(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    // A signal restarts the wait with the time left recomputed from the deadline, not with the
    // full time-out.
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 ? 1 : ready;
  }
}

// Reads errno, so it has to be called before anything else that could change it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// One echo request and its reply on an open ping socket. The kernel fills the
// identifier and the checksum and hands back only replies to this socket.
PingAnswer Echo(const Fd& fd, const Target& target, std::chrono::milliseconds timeout) {
  // Shared by all threads, hence atomic; it wraps from 65535 to 0. Successive pings get different
  // numbers, which lets the loop below tell a late reply from its own.
  static std::atomic<std::uint16_t> nextSequence{1};
  const std::uint16_t sequence = nextSequence++;
  std::array<std::uint8_t, 24> request{};
  request[0] = target.ipv6 ? kEchoRequestV6 : kEchoRequestV4;
  // The sequence goes out high byte first: 0x1234 is stored as 0x12, 0x34, and is put together the
  // same way when the reply is checked.
  request[6] = static_cast<std::uint8_t>(sequence >> 8);
  request[7] = static_cast<std::uint8_t>(sequence & 0xFF);
  for (std::size_t i = 8; i < request.size(); ++i) request[i] = static_cast<std::uint8_t>(i);

  PingAnswer answer;
  answer.method = PingAnswer::Method::IcmpEcho;
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  if (::sendto(fd.get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&target.storage),
               target.length) < 0) {
    answer.error = ErrnoText("echo request");
    return answer;
  }
  std::array<std::uint8_t, 512> reply{};
  while (true) {
    const int ready = WaitReady(fd.get(), POLLIN, deadline);
    if (ready <= 0) {
      answer.error = ready == 0 ? "no echo reply in time" : ErrnoText("poll");
      return answer;
    }
    const ssize_t got = ::recv(fd.get(), reply.data(), reply.size(), 0);
    if (got < 0) {
      // Nothing was received, so wait again; the deadline is unchanged and still ends the loop.
      if (errno == EINTR || errno == EAGAIN) continue;
      answer.error = ErrnoText("echo reply");
      return answer;
    }
    const std::uint8_t replyType = target.ipv6 ? kEchoReplyV6 : kEchoReplyV4;
    // The length test comes first so that the header bytes compared are ones this recv wrote, not
    // leftovers in the buffer.
    const bool ours = got >= 8 && reply[0] == replyType &&
                      ((reply[6] << 8) | reply[7]) == sequence;
    if (ours) {
      answer.milliseconds = MillisecondsSince(start);
      return answer;
    }
    // An older reply (of a ping that timed out) or another message: keep waiting.
  }
}

// The time a connect to the target's port takes to be accepted or refused.
PingAnswer Connect(const Target& target, std::chrono::milliseconds timeout) {
  PingAnswer answer;
  answer.method = PingAnswer::Method::TcpConnect;
  // Non-blocking, so that connect returns at once and the wait is bounded by the deadline rather
  // than by the system's own connect time-out.
  Fd fd(::socket(target.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.ok()) {
    answer.error = ErrnoText("socket");
    return answer;
  }
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&target.storage), target.length) == 0) {
    answer.milliseconds = MillisecondsSince(start);
    return answer;
  }
  if (errno != EINPROGRESS) {
    // A refusal also comes from an answering peer, so it counts as a time and not as an error.
    if (errno == ECONNREFUSED) answer.milliseconds = MillisecondsSince(start);
    else answer.error = ErrnoText("connect");
    return answer;
  }
  if (const int ready = WaitReady(fd.get(), POLLOUT, deadline); ready <= 0) {
    answer.error = ready == 0 ? "no answer to the connect in time" : ErrnoText("poll");
    return answer;
  }
  // Writability only says that the connect has ended; SO_ERROR tells how. A failure of getsockopt
  // itself is reported through the same variable.
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
  if (error == 0 || error == ECONNREFUSED) answer.milliseconds = MillisecondsSince(start);
  else answer.error = std::string("connect: ") + std::strerror(error);
  return answer;
}

}  // namespace

// Finds out by opening a real socket, which is closed again on return; no packet is sent.
bool IcmpPing::Permitted(bool ipv6) {
  Fd fd(OpenPingSocket(ipv6));
  return fd.ok();
}

PingAnswer IcmpPing::Run(const std::string& address, const Options& options) {
  const auto target = Parse(address, options.fallbackPort);
  if (!target) {
    PingAnswer answer;
    answer.error = "\"" + address + "\" is not a numeric address";
    return answer;
  }
  Fd fd(OpenPingSocket(target->ipv6));
  if (fd.ok()) return Echo(fd, *target, options.timeout);
  // Kept now, before later calls can overwrite errno. Any failure to open the ping socket leads to
  // the fallback, not only a missing permission.
  const std::string refused = ErrnoText("ping socket");
  if (options.fallbackPort != 0) return Connect(*target, options.timeout);
  PingAnswer answer;
  // The method stays None here, as nothing was measured.
  answer.error = refused + "; no port to time a connect to";
  return answer;
}

WorkHandle IcmpPing::Start(std::string address, Options options, Executor deliver, std::function<void(PingAnswer)> done) {
  return StartBackgroundWork(
      [address = std::move(address), options, done = std::move(done)]() mutable -> std::function<void()> {
        PingAnswer answer;
        // An exception from Run becomes an answer with its text, so done still gets a result to
        // report.
        try {
          answer = Run(address, options);
        } catch (const std::exception& e) {
          answer = PingAnswer{};
          answer.error = e.what();
        }
        // The work returns a closure instead of calling done itself; the closure owns both done
        // and the answer, so it does not depend on the worker's locals.
        return [done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); };
      },
      std::move(deliver));
}

}  // namespace zarn::io
