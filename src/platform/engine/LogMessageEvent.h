#pragma once
// The engine's log-message event: every message, warning and error line (not
// debug lines), already cleared of secrets, is handed to each listener on the
// thread that wrote it, whatever the output switch. A listener that logs is
// not called again for its own line; one that throws is skipped. After
// RemoveMessageListener returns, the listener is not running and is not
// called again.
#include "platform/engine/Log.h"

#include <functional>
#include <string_view>

namespace zarn::engine {

class LogMessageEvent {
public:
  using Listener = std::function<void(LogLevel, std::string_view)>;
  // The id to remove it with.
  static int AddMessageListener(Listener listener);
  static void RemoveMessageListener(int id);
};

}  // namespace zarn::engine
