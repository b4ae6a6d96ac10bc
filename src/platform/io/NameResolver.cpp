/*
 * Looks a host up with Asio's blocking resolver inside the function given to StartBackgroundWork.
 * That function returns a second one, which carries the filled ResolvedAddress to done, so the
 * look-up and the callback stay separate steps.
 */
#include "platform/io/NameResolver.h"

#include <asio.hpp>

namespace zarn::io {

WorkHandle ResolveFirstAddress(std::string host, Executor deliver, std::function<void(ResolvedAddress)> done,
                               bool ipv4Only) {
  return StartBackgroundWork(
      [host = std::move(host), done = std::move(done), ipv4Only]() mutable -> std::function<void()> {
        ResolvedAddress result;
        try {
          asio::io_context context;
          asio::ip::tcp::resolver resolver(context);
          // With ipv4Only the query itself is limited to IPv4, so the first result can be taken
          // without filtering.
          auto results = ipv4Only ? resolver.resolve(asio::ip::tcp::v4(), host, "") : resolver.resolve(host, "");
          if (results.empty()) result.error = "no address";
          else result.address = results.begin()->endpoint().address().to_string();
        } catch (const std::exception& e) {
          // A thrown failure ends up in error as text, so done is called for it as well.
          result.address.clear();
          result.error = e.what();
        }
        return [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); };
      },
      std::move(deliver));
}

}  // namespace zarn::io
