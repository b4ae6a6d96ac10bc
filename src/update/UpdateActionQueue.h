#pragma once
// The update manager's hand-over to the main thread: background threads (the
// downloader, the extractor, the file work) post actions, and the main thread
// takes one action a frame. Progress is not queued: a progress post only
// replaces the latest value, which the next frame reports once, so a run that
// moves thousands of files never holds the action that ends it behind a tick
// per file. Every post, take and clear holds the queue's lock.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace ZarnAux {

class UpdateActionQueue {
public:
  using Action = std::function<void()>;

  // Any thread.
  void Post(Action action);
  void PostProgress(float value);
  // Main thread, once a frame: reports the latest progress posted since the
  // last frame (if any) through report, then runs the oldest action (if any),
  // both outside the lock.
  void RunOne(const std::function<void(float)>& report);
  // Drops the queued actions and the pending progress.
  void Clear();
  [[nodiscard]] std::size_t Count() const;

private:
  mutable std::mutex lock_;  // guards actions_ and progress_
  std::deque<Action> actions_;
  std::optional<float> progress_;
};

}  // namespace ZarnAux
