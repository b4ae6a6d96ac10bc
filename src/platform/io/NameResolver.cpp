#include "platform/io/NameResolver.h"

#include <asio.hpp>

#include <thread>

namespace zarn::io {

void ResolveFirstAddress(std::string host, Executor deliver, std::function<void(ResolvedAddress)> done) {
  std::thread([host = std::move(host), deliver = std::move(deliver), done = std::move(done)]() mutable {
    ResolvedAddress result;
    try {
      asio::io_context context;
      asio::ip::tcp::resolver resolver(context);
      auto results = resolver.resolve(host, "");
      if (results.empty()) result.error = "no address";
      else result.address = results.begin()->endpoint().address().to_string();
    } catch (const std::exception& e) {
      result.address.clear();
      result.error = e.what();
    }
    try {
      deliver([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    } catch (...) {
      // The executor is gone (shutting down): nothing can be handed back.
    }
  }).detach();
}

}  // namespace zarn::io
