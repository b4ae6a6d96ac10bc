#pragma once
// The engine log: three levels, switchable off at run time, written through
// spdlog to standard error. Tests attach a LogCapture to read what was logged.
#include <fmt/core.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

enum class LogLevel { Message, Warning, Error };

class Log {
public:
  static void Write(LogLevel level, std::string_view text);

  template <class... Args> static void Message(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled()) Write(LogLevel::Message, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args> static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled()) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args> static void Error(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled()) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  // The application's "log output" switch. Captures still see every line, so a
  // test can check what a quiet client would have logged.
  static void SetEnabled(bool on) noexcept;
  [[nodiscard]] static bool Enabled() noexcept;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Records every line written while it lives (any thread). Used by tests.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<LogLine> Lines() const;
  // True when some line of the level contains the text.
  [[nodiscard]] bool Contains(std::string_view text) const;
  [[nodiscard]] bool Contains(LogLevel level, std::string_view text) const;
  void Clear();

private:
  friend class Log;
  void Add(LogLevel level, std::string_view text);
  struct Impl;
  Impl* impl_;
};

}  // namespace zarn::engine
