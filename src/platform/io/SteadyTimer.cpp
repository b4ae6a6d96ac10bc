/*
 * Arms an Asio timer on the service's thread, while a shared counter, raised at once by the
 * caller, decides whether a fire still counts. Start and Cancel both raise it, so a fire already
 * on its way to the executor finds another number there and does nothing.
 */
#include "platform/io/SteadyTimer.h"

#include "platform/io/NetServiceImpl.h"

namespace zarn::io {

struct SteadyTimer::Impl {
  explicit Impl(NetService::Impl& service) : service(service), timer(service.io) {}
  NetService::Impl& service;
  asio::steady_timer timer;  // I/O thread only
  // The start a delivered fire belongs to; a later Start or Cancel makes it stale.
  std::shared_ptr<std::atomic<unsigned>> generation = std::make_shared<std::atomic<unsigned>>(0);
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

SteadyTimer::SteadyTimer(NetService& service) : impl_(std::make_shared<Impl>(service.Internals())) {}

SteadyTimer::~SteadyTimer() {
  impl_->alive->store(false);
  Cancel();
}

void SteadyTimer::Start(std::chrono::milliseconds after, std::function<void()> fire) {
  // On a new timer the first Start gets 1; a Cancel then makes the counter 2, and the fire
  // carrying 1 is dropped.
  unsigned generation = impl_->generation->fetch_add(1) + 1;
  asio::post(impl_->service.io, [impl = impl_, after, generation, fire = std::move(fire)]() mutable {
    // Setting a new expiry cancels a wait still pending; its handler gets an error and returns.
    impl->timer.expires_after(after);
    impl->timer.async_wait([impl, generation, fire = std::move(fire)](const asio::error_code& error) mutable {
      if (error) return;
      impl->service.Deliver(impl->alive, [generations = impl->generation, generation, fire = std::move(fire)] {
        if (generations->load() == generation) fire();
      });
    });
  });
}

void SteadyTimer::Cancel() {
  impl_->generation->fetch_add(1);
  // The closure shares ownership of the Impl, so the Asio timer still exists when this runs after
  // the destructor.
  asio::post(impl_->service.io, [impl = impl_] { impl->timer.cancel(); });
}

}  // namespace zarn::io
