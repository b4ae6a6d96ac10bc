#pragma once
// Name look-ups off the caller's thread: the host is resolved on a background
// thread and the first address (as text) comes back through the executor,
// unless the returned handle was dropped first.
#include "platform/io/BackgroundWork.h"

#include <functional>
#include <string>

namespace zarn::io {

struct ResolvedAddress {
  std::string address;  // numeric IPv4 or IPv6 text; empty when the look-up failed
  std::string error;    // why it failed
};

// Resolves host (a name or an address already) and hands the first address of
// the answer (the first IPv4 one when ipv4Only) to done through deliver.
// Returns at once.
[[nodiscard]] WorkHandle ResolveFirstAddress(std::string host, Executor deliver, std::function<void(ResolvedAddress)> done,
                                             bool ipv4Only = false);

}  // namespace zarn::io
