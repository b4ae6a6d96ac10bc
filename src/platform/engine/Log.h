#pragma once
// The engine log: four levels written through spdlog to standard error. Debug
// carries bulk detail (whole server replies, path listings); the application's
// output switch silences the debug and message lines only, so warnings and
// errors always reach standard error. An operator's level (SetLevel) replaces
// that rule: from then on exactly the lines at or above it are written,
// whatever the switch. Tests attach a LogCapture to read what was logged.
// Every line is first cleared of secrets (LogRedaction.h).
#include <fmt/core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

enum class LogLevel { Debug, Message, Warning, Error };

class Log {
public:
  static void Write(LogLevel level, std::string_view text);

  template <class... Args> static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    if (Wants(LogLevel::Debug)) Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args> static void Message(fmt::format_string<Args...> f, Args&&... args) {
    if (Wants(LogLevel::Message)) Write(LogLevel::Message, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args> static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    if (Wants(LogLevel::Warning)) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args> static void Error(fmt::format_string<Args...> f, Args&&... args) {
    if (Wants(LogLevel::Error)) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  // The application's "log output" switch (debug and message lines). Captures
  // still see every line, so a test can check what a quiet client would have
  // logged.
  static void SetEnabled(bool on) noexcept;
  [[nodiscard]] static bool Enabled() noexcept;
  // The operator's choice: the lowest level written from now on; nothing
  // returns to the switch's rule.
  static void SetLevel(std::optional<LogLevel> lowest) noexcept;
  // The lowest level written to standard error at this moment.
  [[nodiscard]] static LogLevel Threshold() noexcept;
  // Whether a line of the level is written or captured (worth formatting).
  [[nodiscard]] static bool Wants(LogLevel level) noexcept;
  // The errors written so far by the process, and the text of the first of
  // them ("" while there is none): what a run's summary names as its cause.
  [[nodiscard]] static std::size_t ErrorCount() noexcept;
  [[nodiscard]] static std::string FirstError();
  // "debug", "message" (or "info"), "warning", "error"; nothing for another text.
  [[nodiscard]] static std::optional<LogLevel> ParseLevel(std::string_view name) noexcept;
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
