/*
 * Registers static logging functions that let Lua scripts write through qxDebug; each lambda takes
 * the script's plain string, and LogException wraps it in a std::runtime_error because a script
 * supplies text and not an exception object.
 */
#include "devtools/DevToolsBindings.h"

#include "devtools/DebugLogForwarders.h"
#include "platform/script/Class.h"

#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace ZarnAux {

void RegisterDevToolsBindings(lua_State* L) {
  zarn::script::Class<qxDebug>(L, "ZarnAux", "qxDebug")
      .StaticMethod("Log", [](const std::string& message) { qxDebug::Log(message); })
      .StaticMethod("LogWarning", [](const std::string& message) { qxDebug::LogWarning(message); })
      .StaticMethod("LogError", [](const std::string& message) { qxDebug::LogError(message); })
      .StaticMethod("LogException", [](const std::string& message) { qxDebug::LogException(std::runtime_error(message)); });
}

}  // namespace ZarnAux
