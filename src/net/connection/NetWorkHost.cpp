#include "net/connection/NetWorkHost.h"

#include "platform/engine/Log.h"

namespace ZarnGamePlay {

void NetWorkHost::Unfilled(const char* step) {
  // A step whose taker is not built yet reports once, as an open seam does.
  if (unfilled_.insert(step).second) zarn::engine::Log::Message("network: nothing takes the step {} yet", step);
}

}  // namespace ZarnGamePlay
