/*
 * Carries one line from Log::Write to up to three places: the spdlog logger when the level reaches
 * the threshold, the attached captures, and the message listeners. The text is redacted before any
 * of them sees it, and errors are counted on the way. Captures and the error record share one
 * mutex and listeners have another, while atomic counters show without a lock that nobody is
 * attached. Listeners come last, when the first mutex is free again, so a listener may itself log
 * or read the error count.
 */
#include "platform/engine/Log.h"

#include "platform/engine/LogMessageEvent.h"
#include "platform/engine/LogRedaction.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace zarn::engine {
namespace {

// While a level is not written, captures still see every line, so the lines
// are formatted only when someone listens.
std::atomic<bool> g_enabled{true};
constexpr int kNoOperatorLevel = -1;
std::atomic<int> g_operatorLevel{kNoOperatorLevel};
std::atomic<int> g_captures{0};
std::atomic<int> g_listenerCount{0};

// The log-message event's listeners. Calls run under the mutex so that a
// removed listener is never running once RemoveMessageListener returns; a
// listener's own lines are not handed back to the listeners (inListener).
struct Listeners {
  // Recursive because a listener may add or remove listeners while Write holds the mutex on the
  // same thread.
  std::recursive_mutex mutex;
  std::vector<std::pair<int, LogMessageEvent::Listener>> entries;
  int nextId = 1;
};

Listeners& GetListeners() {
  static Listeners listeners;
  return listeners;
}

thread_local bool inListener = false;

struct Sinks {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  std::size_t errors = 0;  // guarded by mutex, as is firstError
  std::string firstError;
  std::shared_ptr<spdlog::logger> logger;

  Sinks() {
    logger = spdlog::stderr_color_mt("engine");
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // A new spdlog logger starts at info and would drop debug lines; the filtering is left to
    // Threshold.
    logger->set_level(spdlog::level::debug);
  }
};

Sinks& GetSinks() {
  static Sinks sinks;
  return sinks;
}

}  // namespace

struct LogCapture::Impl {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

void Log::Write(LogLevel level, std::string_view raw) {
  // No secret reaches a sink or a capture.
  const std::string line = LogRedaction::Redact(raw);
  const std::string_view text = line;
  auto& sinks = GetSinks();
  if (level >= Log::Threshold()) {
    // The text goes in as an argument of "{}", so braces inside a logged line are not read as
    // format fields.
    switch (level) {
      case LogLevel::Debug: sinks.logger->debug("{}", text); break;
      case LogLevel::Message: sinks.logger->info("{}", text); break;
      case LogLevel::Warning: sinks.logger->warn("{}", text); break;
      case LogLevel::Error: sinks.logger->error("{}", text); break;
    }
  }
  if (level == LogLevel::Error) {
    std::lock_guard lock(sinks.mutex);
    if (sinks.errors++ == 0) sinks.firstError = text;
  }
  if (g_captures.load(std::memory_order_acquire) > 0) {
    std::lock_guard lock(sinks.mutex);
    for (auto* capture : sinks.captures) capture->Add(level, text);
  }
  // The flag is per thread: lines from other threads wait for the mutex and are then delivered,
  // while a listener's own line stops here, after the logger and the captures had it.
  if (level != LogLevel::Debug && !inListener && g_listenerCount.load(std::memory_order_acquire) > 0) {
    auto& listeners = GetListeners();
    std::lock_guard lock(listeners.mutex);
    inListener = true;
    const auto snapshot = listeners.entries;  // a listener may remove itself
    for (const auto& [id, listener] : snapshot) {
      try {
        listener(level, text);
      } catch (...) {
        // A listener's failure must not take the logging thread down.
      }
    }
    inListener = false;
  }
}

int LogMessageEvent::AddMessageListener(Listener listener) {
  auto& listeners = GetListeners();
  std::lock_guard lock(listeners.mutex);
  // Ids are not reused, so a stale id cannot remove a later listener.
  const int id = listeners.nextId++;
  listeners.entries.emplace_back(id, std::move(listener));
  g_listenerCount.fetch_add(1, std::memory_order_release);
  return id;
}

void LogMessageEvent::RemoveMessageListener(int id) {
  auto& listeners = GetListeners();
  std::lock_guard lock(listeners.mutex);
  const auto before = listeners.entries.size();
  std::erase_if(listeners.entries, [id](const auto& entry) { return entry.first == id; });
  // Counts down only when an entry went. With two listeners, removing one id twice would otherwise
  // bring the count to 0, and Write would skip the listener that is left.
  if (listeners.entries.size() != before) g_listenerCount.fetch_sub(1, std::memory_order_release);
}

std::size_t Log::ErrorCount() noexcept {
  auto& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  return sinks.errors;
}

std::string Log::FirstError() {
  auto& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  return sinks.firstError;
}

void Log::SetEnabled(bool on) noexcept { g_enabled.store(on, std::memory_order_relaxed); }

bool Log::Enabled() noexcept { return g_enabled.load(std::memory_order_relaxed); }

void Log::SetLevel(std::optional<LogLevel> lowest) noexcept {
  g_operatorLevel.store(lowest ? static_cast<int>(*lowest) : kNoOperatorLevel, std::memory_order_relaxed);
}

// Levels compare by enum order, Debug 0 to Error 3, so -1 is free to mean no choice. As no level
// lies above Error, error lines pass whatever is chosen.
LogLevel Log::Threshold() noexcept {
  if (const int chosen = g_operatorLevel.load(std::memory_order_relaxed); chosen != kNoOperatorLevel)
    return static_cast<LogLevel>(chosen);
  return g_enabled.load(std::memory_order_relaxed) ? LogLevel::Message : LogLevel::Warning;
}

bool Log::Wants(LogLevel level) noexcept {
  // With the switch off, no operator level and one listener, the threshold is Warning: a Message
  // line is wanted for the listener, a Debug line is not. One capture makes every level wanted.
  return level >= Threshold() || g_captures.load(std::memory_order_relaxed) > 0 ||
         (level != LogLevel::Debug && g_listenerCount.load(std::memory_order_relaxed) > 0);
}

std::optional<LogLevel> Log::ParseLevel(std::string_view name) noexcept {
  if (name == "debug") return LogLevel::Debug;
  if (name == "message" || name == "info") return LogLevel::Message;
  if (name == "warning") return LogLevel::Warning;
  if (name == "error") return LogLevel::Error;
  return std::nullopt;
}

// The Impl exists before the capture is listed, because Write on another thread may call Add as
// soon as the mutex is released.
LogCapture::LogCapture() : impl_(new Impl) {
  auto& sinks = GetSinks();
  std::lock_guard lock(sinks.mutex);
  sinks.captures.push_back(this);
  g_captures.fetch_add(1, std::memory_order_release);
}

LogCapture::~LogCapture() {
  auto& sinks = GetSinks();
  {
    // Write calls Add under this same mutex, so once the entry is erased no Add is running or can
    // start, and impl_ can be deleted after the block.
    std::lock_guard lock(sinks.mutex);
    std::erase(sinks.captures, this);
    g_captures.fetch_sub(1, std::memory_order_release);
  }
  delete impl_;
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  impl_->lines.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(impl_->mutex);
  return std::any_of(impl_->lines.begin(), impl_->lines.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(impl_->mutex);
  return std::any_of(impl_->lines.begin(), impl_->lines.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

void LogCapture::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->lines.clear();
}

}  // namespace zarn::engine
