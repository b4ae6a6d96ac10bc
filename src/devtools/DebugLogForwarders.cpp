/*
 * Sends the calls of both forwarder classes through one local Write, which tests the level, adds
 * the context and hands the line to the engine log.
 */
#include "devtools/DebugLogForwarders.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <string>

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::LogLevel;

namespace {

void Write(LogLevel level, std::string_view message, const zarn::engine::SceneObject* context) {
  // Tested first, so a line nobody wants costs no string building.
  if (!Log::Wants(level)) return;
  if (!context) {
    Log::Write(level, message);
    return;
  }
  // The message "load failed" with an object named "Door" becomes "load failed [Door]". Without a
  // context the message goes on uncopied.
  std::string line(message);
  line += " [";
  line += context->Name();
  line += ']';
  Log::Write(level, line);
}

}  // namespace

void qxDebug::Log(std::string_view message, const zarn::engine::SceneObject* context) { Write(LogLevel::Message, message, context); }
void qxDebug::LogWarning(std::string_view message, const zarn::engine::SceneObject* context) {
  Write(LogLevel::Warning, message, context);
}
void qxDebug::LogError(std::string_view message, const zarn::engine::SceneObject* context) { Write(LogLevel::Error, message, context); }
// Only the text of what() is written, at error level; the exception's type is not part of the
// line.
void qxDebug::LogException(const std::exception& exception, const zarn::engine::SceneObject* context) {
  Write(LogLevel::Error, exception.what(), context);
}

void ABDebug::Log(std::string_view message) { Write(LogLevel::Message, message, nullptr); }
void ABDebug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message, nullptr); }
void ABDebug::LogError(std::string_view message) { Write(LogLevel::Error, message, nullptr); }

}  // namespace ZarnAux
