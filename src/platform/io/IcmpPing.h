#pragma once
// Round-trip time to a numeric address, measured the way this machine allows:
// an ICMP echo through an unprivileged ping socket (SOCK_DGRAM, IPPROTO_ICMP or
// IPPROTO_ICMPV6; Linux permits it when net.ipv4.ping_group_range holds one of
// the process's groups), otherwise, when a port is given, the time a TCP
// connect to that port takes to be answered (accepted or refused: either
// answer costs one round trip). Without either the ping reports itself
// unavailable. Every ping ends by its time-out.
#include "platform/io/BackgroundWork.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zarn::io {

struct PingAnswer {
  enum class Method { None, IcmpEcho, TcpConnect };
  Method method = Method::None;           // how the time was measured (None: not at all)
  std::optional<std::int32_t> milliseconds;  // absent when unanswered in time or unavailable
  std::string error;                      // why there is no time
};

class IcmpPing {
public:
  struct Options {
    std::chrono::milliseconds timeout{2000};
    // The TCP port timed where ping sockets are not permitted; 0: none.
    std::uint16_t fallbackPort = 0;
  };

  // Whether this process may open a ping socket of the family.
  [[nodiscard]] static bool Permitted(bool ipv6 = false);
  // Pings on the calling thread; blocks until the answer or the time-out.
  [[nodiscard]] static PingAnswer Run(const std::string& address, const Options& options);
  // Pings on a background thread and hands the answer to done through
  // deliver, unless the returned handle was dropped first.
  [[nodiscard]] static WorkHandle Start(std::string address, Options options, Executor deliver, std::function<void(PingAnswer)> done);
};

}  // namespace zarn::io
