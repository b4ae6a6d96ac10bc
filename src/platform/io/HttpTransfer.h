#pragma once
// One libcurl transfer: sets up an easy handle for a request, collects the body
// (to bytes or to a ".part" file), watches the read time-out and turns the end
// of the transfer into an HttpResult. Used by HttpClient; not a public API,
// apart from the two statics below, which other libcurl users share.
#include "platform/io/HttpClient.h"

#include <chrono>
#include <optional>

typedef void CURL;

namespace zarn::io {

class HttpTransfer {
public:
  using ProgressSink = std::function<void(std::uint64_t, std::uint64_t)>;

  HttpTransfer(HttpRequest request, std::optional<Path> target, const HttpSettings& settings);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Configures the handle; a failure result when the request cannot be made.
  [[nodiscard]] std::optional<HttpResult> Prepare(ProgressSink progress);
  [[nodiscard]] CURL* Handle() const noexcept { return easy_; }
  [[nodiscard]] const HttpRequest& Request() const noexcept { return request_; }
  // Closes the file, renames it on success, and gives the result. curlCode is
  // the transfer's CURLcode.
  [[nodiscard]] HttpResult Finish(int curlCode);
  void Cancel() noexcept { cancelled_ = true; }

  // libcurl's process-wide set-up, once.
  static void EnsureCurl();
  // Makes easy trust the certificates of pem (which must outlive the handle's
  // transfers) besides the system's; false when this libcurl cannot.
  [[nodiscard]] static bool TrustExtraCertificates(CURL* easy, const std::string& pem);

  // Runs the transfer on the calling thread.
  [[nodiscard]] HttpResult Perform();

private:
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal, std::int64_t ulNow);
  bool StartBody();
  void CloseFile() noexcept;
  // Whether the connection was made before the transfer ended.
  [[nodiscard]] bool ConnectionWasUp() const noexcept;

  HttpRequest request_;
  std::optional<Path> target_;
  Path part_;
  std::string extraCaPem_;
  ProgressSink progress_;
  CURL* easy_ = nullptr;
  void* headerList_ = nullptr;
  char errorText_[256] = {};

  Bytes body_;
  int fd_ = -1;
  std::uint64_t resumeFrom_ = 0;       // bytes of an earlier ".part" asked to be skipped
  std::optional<std::uint64_t> contentRangeStart_;
  bool bodyStarted_ = false;
  bool errorStatus_ = false;
  std::string fileError_;

  using Clock = std::chrono::steady_clock;
  bool connected_ = false;
  bool timedOut_ = false;
  bool cancelled_ = false;
  Clock::time_point lastActivity_{};
  Clock::time_point lastReport_{};
  std::int64_t lastDown_ = -1, lastUp_ = -1, reportedDown_ = -1;
};

}  // namespace zarn::io
