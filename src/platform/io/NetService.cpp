/*
 * Runs one Asio context on its own thread from construction until the destructor stops and joins
 * it.
 */
#include "platform/io/NetServiceImpl.h"

#include "platform/engine/Log.h"

namespace zarn::io {

NetService::NetService(Executor deliver) : impl_(std::make_unique<Impl>()) {
  impl_->deliver = std::move(deliver);
  // The guard keeps run() from returning while no socket or timer has work pending.
  impl_->work.emplace(impl_->io.get_executor());
  impl_->thread = std::thread([impl = impl_.get()] {
    for (;;) {
      // An exception thrown by a handler leaves run() without stopping the context, so calling it
      // again carries on with the remaining handlers.
      try {
        impl->io.run();
        return;
      } catch (const std::exception& e) {
        engine::Log::Error("network thread: {}", e.what());
      } catch (...) {
        engine::Log::Error("network thread: unknown exception");
      }
    }
  });
}

void NetService::Post(std::function<void()> action) {
  asio::post(impl_->io, [impl = impl_.get(), action = std::move(action)]() mutable { impl->deliver(std::move(action)); });
}

NetService::~NetService() {
  impl_->work.reset();
  impl_->io.stop();
  // The thread uses the Impl through a raw pointer, so it must have ended before impl_ is freed.
  impl_->thread.join();
}

}  // namespace zarn::io
