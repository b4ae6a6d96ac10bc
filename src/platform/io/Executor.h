#pragma once
// Where an adaptor's background thread hands its results: the game passes its
// main-thread queue, tests pass a queue they drain themselves. The executor is
// called from the background thread and must be safe to call from any thread.
#include <functional>

namespace zarn::io {

using Executor = std::function<void(std::function<void()>)>;

}  // namespace zarn::io
