#pragma once
// Static forwarders to the engine log, for code and scripts that log through
// the developer names: each call writes its message at its level; a context
// object's name is added in brackets.
#include <exception>
#include <string_view>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnAux {

class qxDebug {
public:
  static void Log(std::string_view message, const zarn::engine::SceneObject* context = nullptr);
  static void LogWarning(std::string_view message, const zarn::engine::SceneObject* context = nullptr);
  static void LogError(std::string_view message, const zarn::engine::SceneObject* context = nullptr);
  static void LogException(const std::exception& exception, const zarn::engine::SceneObject* context = nullptr);
};

class ABDebug {
public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
};

}  // namespace ZarnAux
