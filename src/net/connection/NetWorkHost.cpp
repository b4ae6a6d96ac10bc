#include "net/connection/NetWorkHost.h"

#include "platform/engine/Log.h"

namespace ZarnGamePlay {

void NetWorkHost::Unfilled(const char* step) {
  if (unfilled_.insert(step).second) zarn::engine::Log::Warning("network: nothing takes the step {} yet", step);
}

}  // namespace ZarnGamePlay
