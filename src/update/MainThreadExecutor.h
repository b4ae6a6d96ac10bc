#pragma once
// The executor through which the downloader and the extractor hand their
// completions over: the one their owner chose, else the main-thread queue.
#include "platform/io/Executor.h"
#include "shell/DoOnMainThread.h"

#include <utility>

namespace ZarnAux {

[[nodiscard]] inline zarn::io::Executor OrMainThread(zarn::io::Executor chosen) {
  if (chosen) return chosen;
  return [](std::function<void()> action) { ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action)); };
}

}  // namespace ZarnAux
