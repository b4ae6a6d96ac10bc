#pragma once
// HTTP and HTTPS on libcurl.
//
// An HttpClient runs its transfers on one worker thread and hands every result
// (and progress report) to its executor, which the game points at its
// main-thread queue. The static Fetch calls run one transfer on the calling
// thread, for code that is already on a background thread or must block.
//
// Only http and https are spoken, redirects included. The server certificate is
// always verified against the system's trust store; settings can add further
// certificate authorities (tests add their own), nothing turns verification
// off. A status of 400 or above is a failure, and a download to a file never
// produces the file then: the body goes to target + ".part", which is renamed
// over the target only when the whole body has arrived. Every body is bounded
// (HttpRequest::maxBodyBytes): a reply that declares or sends more ends as
// TooLarge, so an endless body costs neither the memory nor the disk. A read
// time-out ends a
// transfer that receives nothing for that long (checked from the progress
// callback, since libcurl's own low-speed limit only samples once a second); a
// total time-out, when set, ends any transfer that has not finished by then.
#include "platform/io/Bytes.h"
#include "platform/io/Executor.h"
#include "platform/io/Files.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::io {

enum class HttpMethod { Get, Post };

// The default bound of a reply body. A download that expects a larger file
// (a content package) sets its own.
inline constexpr std::uint64_t kDefaultMaxBodyBytes = std::uint64_t{64} << 20;

enum class HttpFailure {
  None,
  Connect,     // no connection (refused, unreachable, name not found, connect time-out)
  Tls,         // the certificate or the TLS handshake was refused
  TimedOut,    // nothing received for the read time-out, or the total time-out passed
  Status,      // the server answered 400 or above
  Transfer,    // the connection broke or the response was malformed
  File,        // the downloaded file could not be written
  TooLarge,    // the body was larger than the request allows
  Cancelled,
};

struct HttpRequest {
  std::string url;
  HttpMethod method = HttpMethod::Get;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                      // sent with Post
  std::uint64_t rangeStart = 0;          // bytes requests: above 0, ask for the bytes from this offset on
  bool resume = false;                   // file downloads: continue an earlier ".part" file
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds readTimeout{30'000};
  std::chrono::milliseconds totalTimeout{0};   // the whole transfer, connect included; 0: no limit
  std::uint64_t maxBodyBytes = kDefaultMaxBodyBytes;  // of a 2xx body (a file continued from its part counts whole)
  // received and expected bytes (0 while unknown); on the executor for an
  // HttpClient, on the calling thread for Fetch.
  std::function<void(std::uint64_t received, std::uint64_t total)> onProgress;
};

struct HttpResult {
  bool ok = false;                        // completed with a 2xx status
  long status = 0;                        // the final status; 0 without a response
  Bytes body;                             // the body (for a failed status, its first 64 KiB)
  std::string error;                      // why it failed, for the log
  HttpFailure failure = HttpFailure::None;
};

struct HttpSettings {
  std::string extraCaPem;  // PEM certificates trusted in addition to the system's
};

// The number of certificates a PEM text holds that OpenSSL can read.
[[nodiscard]] int CountPemCertificates(std::string_view pem);

class HttpClient {
public:
  using Callback = std::function<void(HttpResult)>;

  explicit HttpClient(Executor deliver, HttpSettings settings = {});
  // Stops the worker and abandons the running transfers: their callbacks never
  // run once the client is gone.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Any thread. done gets the body as bytes.
  void Send(HttpRequest request, Callback done);
  // Any thread. done's result carries no body when the file was written.
  void Download(HttpRequest request, Path target, Callback done);

  [[nodiscard]] static HttpResult Fetch(const HttpRequest& request, const HttpSettings& settings = {});
  [[nodiscard]] static HttpResult FetchToFile(const HttpRequest& request, const Path& target,
                                              const HttpSettings& settings = {});

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::io
