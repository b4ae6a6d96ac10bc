/*
 * Chains background jobs: each new thread takes over the handle of the one before and joins it
 * before running its own job, so last_ alone stands for the whole chain.
 */
#include "update/RunThread.h"

#include "platform/engine/Log.h"

#include <exception>

namespace ZarnAux {

void RunThread::Start(std::function<void()> job) {
  std::lock_guard guard(lock_);
  last_ = std::thread([previous = std::move(last_), job = std::move(job)]() mutable {
    if (previous.joinable()) previous.join();
    try {
      job();
    } catch (const std::exception& e) {
      zarn::engine::Log::Error("background job stopped: {}", e.what());
    } catch (...) {
      zarn::engine::Log::Error("background job stopped by an unknown exception");
    }
  });
}

void RunThread::Join() {
  std::thread last;
  {
    std::lock_guard guard(lock_);
    // Moved out under the lock but joined after it, so a job that calls Start meanwhile is not
    // blocked.
    last = std::move(last_);
  }
  if (!last.joinable()) return;
  if (last.get_id() == std::this_thread::get_id()) {
    zarn::engine::Log::Warning("a background job's owner was destroyed on the job's own thread; the thread ends by itself");
    last.detach();
    return;
  }
  last.join();
}

}  // namespace ZarnAux
