#pragma once
// Errors of the binding layer. Bound functions may throw any std::exception:
// the layer turns it into a script error carrying the message.
#include <stdexcept>
#include <string>

namespace zarn::script {

class ScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A script value that does not convert to the C++ type asked for. Index is the
// value's stack slot, so the message can name the argument the way Lua does.
class ArgumentError : public ScriptError {
public:
  ArgumentError(int index, const std::string& message) : ScriptError(message), index_(index) {}
  [[nodiscard]] int Index() const noexcept { return index_; }

private:
  int index_;
};

}  // namespace zarn::script
