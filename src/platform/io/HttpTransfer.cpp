/*
 * Carries one HTTP request from its setup to its result, with the body kept in memory or written
 * to a ".part" file. Prepare sets up the easy handle, then either Perform or an outside multi
 * handle drives it, and Finish turns the curl code into an HttpResult and moves or removes the
 * part. In between, libcurl calls OnHeader, OnBody and OnProgress on the driving thread, and they
 * leave what they learn in the object's fields for Finish to judge. libcurl holds pointers into
 * the object, so it must stay at its address until the handle is cleaned up.
 */
#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace zarn::io {
namespace {

constexpr std::size_t kMaxErrorBody = 64 * 1024;
// The shortest gap between two progress reports; the closing one from Finish ignores it.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Adds the settings' certificate authorities to the connection's trust store,
// on top of the system's.
CURLcode AddCertificates(CURL*, void* sslContext, void* pemText) {
  const auto& pem = *static_cast<const std::string*>(pemText);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  // A text from which the store accepts no certificate fails the connection, and FailureOf reports
  // that as Tls.
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    // The store took its own reference, so this one must be released.
    X509_free(cert);
  }
  BIO_free(bio);
  ERR_clear_error();  // the read that ends the loop leaves an "end of data" error
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

// Counts until the first read that fails, which is normally the end of the text. An empty text
// gives 0.
int CountPemCertificates(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return 0;
  int count = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    ++count;
    X509_free(cert);
  }
  BIO_free(bio);
  ERR_clear_error();
  return count;
}

namespace {

HttpResult Failed(HttpFailure failure, std::string error) {
  HttpResult result;
  result.failure = failure;
  result.error = std::move(error);
  return result;
}

// Sorts the codes that Finish has not already explained. A time-out that gets this far happened
// before the connection was ready, so it counts as Connect; CURLE_WRITE_ERROR means that OnBody or
// StartBody refused the data.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
      return HttpFailure::Tls;
    case CURLE_WRITE_ERROR:
      return HttpFailure::File;
    default:
      return HttpFailure::Transfer;
  }
}

}  // namespace

bool HttpTransfer::TrustExtraCertificates(CURL* easy, const std::string& pem) {
#if LIBCURL_VERSION_NUM >= 0x075700
  curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);  // the store is changed per connection
#endif
  // libcurl stores only this address, so pem must outlive the transfer; Prepare passes a member
  // for that reason.
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &pem);
  return curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddCertificates) == CURLE_OK;
}

// curl_global_init must run before other libcurl use and is kept to one call per process, however
// many clients and transfers ask for it.
void HttpTransfer::EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpTransfer::HttpTransfer(HttpRequest request, std::optional<Path> target, const HttpSettings& settings)
    : request_(std::move(request)), target_(std::move(target)), extraCaPem_(settings.extraCaPem) {
  // The suffix goes after the full name, so "a.bin" gets "a.bin.part" in the same folder, and the
  // final move stays within one file system.
  if (target_) part_ = Path(target_->string() + ".part");
}

HttpTransfer::~HttpTransfer() {
  CloseFile();
  // The easy handle goes first because it still refers to the header list.
  if (easy_) curl_easy_cleanup(easy_);
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

// Returns a result only when the transfer cannot start; nullopt means that the handle is ready to
// be driven.
std::optional<HttpResult> HttpTransfer::Prepare(ProgressSink progress) {
  EnsureCurl();
  progress_ = std::move(progress);
  easy_ = curl_easy_init();
  if (!easy_) return Failed(HttpFailure::Transfer, "cannot start a transfer");

  if (target_) {
    std::error_code ec;
    // A missing or empty part leaves resumeFrom_ alone, and the whole file is requested.
    auto size = std::filesystem::file_size(part_, ec);
    if (request_.resume && !ec && size > 0) resumeFrom_ = size;
  } else {
    resumeFrom_ = request_.rangeStart;
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request_.headers)
    headers = curl_slist_append(headers, fmt::format("{}: {}", name, value).c_str());
  headerList_ = headers;

  auto* e = easy_;
  curl_easy_setopt(e, CURLOPT_URL, request_.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never downgrades an https request to plain http.
  bool secure = request_.url.size() >= 6 && strncasecmp(request_.url.c_str(), "https:", 6) == 0;
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for time-outs, which would not work reliably with transfers
  // on several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.connectTimeout.count()));
  if (request_.totalTimeout.count() > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.totalTimeout.count()));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText_);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
  // libcurl calls OnProgress only with this set to 0; without it neither cancelling nor the read
  // time-out would work.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  if (request_.method == HttpMethod::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    // The body is not copied, so it has to stay in request_. The explicit size above lets it
    // contain zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request_.body.data());
  }
  // A part of 1000 bytes asks for "1000-", which is everything from the 1001st byte on.
  if (resumeFrom_ > 0) curl_easy_setopt(e, CURLOPT_RANGE, fmt::format("{}-", resumeFrom_).c_str());
  if (!extraCaPem_.empty() && !TrustExtraCertificates(e, extraCaPem_))
    return Failed(HttpFailure::Tls, "this libcurl cannot add certificate authorities");
  lastActivity_ = lastReport_ = Clock::now();
  return std::nullopt;
}

HttpResult HttpTransfer::Perform() {
  if (auto failed = Prepare(request_.onProgress)) return std::move(*failed);
  // Driven through a multi handle rather than curl_easy_perform, which calls
  // the progress callback only about once a second while nothing arrives; the
  // read time-out would be that much late.
  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, easy_);
  // Stays in place if the multi handle fails before a result arrives, so Finish then reports a
  // Transfer failure.
  CURLcode code = CURLE_FAILED_INIT;
  for (bool done = false; !done;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        code = message->data.result;
        done = true;
      }
    }
    if (!done) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  curl_multi_remove_handle(multi, easy_);
  curl_multi_cleanup(multi);
  return Finish(code);
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<HttpTransfer*>(self);
  std::string_view line(data, size * count);
  // A new response (after a redirect) starts with its status line.
  if (line.starts_with("HTTP/")) t->contentRangeStart_.reset();
  constexpr std::string_view kRange = "content-range:";
  if (line.size() > kRange.size() && strncasecmp(line.data(), kRange.data(), kRange.size()) == 0) {
    auto rest = line.substr(kRange.size());
    auto pos = rest.find("bytes");
    if (pos != std::string_view::npos) {
      std::uint64_t start = 0;
      bool digits = false;
      for (char c : rest.substr(pos + 5)) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') break;
        start = start * 10 + static_cast<std::uint64_t>(c - '0');
        digits = true;
      }
      if (digits) t->contentRangeStart_ = start;
    }
  }
  return size * count;
}

// Runs once, at the first body bytes or from Finish when there are none, because the final status
// is needed to choose where the body goes. False ends the transfer with the reason in fileError_.
bool HttpTransfer::StartBody() {
  bodyStarted_ = true;
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  errorStatus_ = status >= 400;
  // An error reply never opens the part, so its text cannot get into a file that a later call may
  // continue.
  if (errorStatus_) return true;
  bool partial = status == 206;
  // Appending a range that starts elsewhere would corrupt the part. A 206 without a readable start
  // is refused too, since an empty optional differs from any number.
  if (resumeFrom_ > 0 && partial && contentRangeStart_ != resumeFrom_) {
    fileError_ = fmt::format("the server sent a range other than the one asked for (from {})", resumeFrom_);
    return false;
  }
  if (!target_) return true;
  // A server that ignores the range sends the whole body: start the file again.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (resumeFrom_ > 0 && partial ? O_APPEND : O_TRUNC);
  fd_ = ::open(part_.c_str(), flags, 0644);
  if (fd_ < 0) {
    fileError_ = fmt::format("cannot write \"{}\": {}", part_.string(), std::strerror(errno));
    return false;
  }
  return true;
}

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<HttpTransfer*>(self);
  std::size_t n = size * count;
  // Any return other than n makes libcurl end the transfer with CURLE_WRITE_ERROR.
  if (!t->bodyStarted_ && !t->StartBody()) return 0;
  t->lastActivity_ = Clock::now();
  if (t->errorStatus_) {
    // Keeps only what still fits: with 65,000 bytes held and 1,000 arriving, 536 are kept. The
    // rest is dropped but still reported as taken, so the transfer ends normally and Finish can
    // report the status.
    std::size_t keep = std::min(n, kMaxErrorBody - std::min(kMaxErrorBody, t->body_.size()));
    t->body_.insert(t->body_.end(), data, data + keep);
    return n;
  }
  // No open file at this point means a reply kept in memory, because StartBody has already refused
  // a file it could not open.
  if (t->fd_ < 0) {
    t->body_.insert(t->body_.end(), data, data + n);
    return n;
  }
  std::size_t done = 0;
  // write may take only part of the data or be interrupted by a signal, so the loop goes on from
  // what was written.
  while (done < n) {
    ssize_t w = ::write(t->fd_, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      t->fileError_ = fmt::format("cannot write \"{}\": {}", t->part_.string(), std::strerror(errno));
      return 0;
    }
    done += static_cast<std::size_t>(w);
  }
  return n;
}

// A non-zero return makes libcurl abort the transfer; timedOut_ and cancelled_ tell Finish which
// of the two reasons it was.
int HttpTransfer::OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t, std::int64_t ulNow) {
  auto* t = static_cast<HttpTransfer*>(self);
  if (t->cancelled_) return 1;
  auto now = Clock::now();
  // The read time-out starts counting once the connection is up; until then the connect time-out
  // applies.
  if (!t->connected_) {
    curl_off_t connectTime = 0;
    if (curl_easy_getinfo(t->easy_, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
      t->connected_ = true;
      t->lastActivity_ = now;
    }
  }
  // Sent bytes count as activity as well, so a long upload is not ended while the server has
  // nothing to say yet.
  if (dlNow != t->lastDown_ || ulNow != t->lastUp_) {
    t->lastDown_ = dlNow;
    t->lastUp_ = ulNow;
    t->lastActivity_ = now;
  } else if (t->connected_ && now - t->lastActivity_ > t->request_.readTimeout) {
    t->timedOut_ = true;
    return 1;
  }
  if (t->progress_ && dlNow != t->reportedDown_ && now - t->lastReport_ >= kProgressInterval) {
    t->reportedDown_ = dlNow;
    t->lastReport_ = now;
    // libcurl counts only this transfer's bytes. With a 1000-byte part continued by a 206, 500 of
    // 4000 is reported as 1500 of 5000.
    auto offset = static_cast<std::int64_t>(t->resumeFrom_);
    t->progress_(static_cast<std::uint64_t>(dlNow + offset), dlTotal > 0 ? static_cast<std::uint64_t>(dlTotal + offset) : 0);
  }
  return 0;
}

bool HttpTransfer::ConnectionWasUp() const noexcept {
  // The pre-transfer time is set once the connection (and any TLS handshake)
  // is complete: a time-out after that is the total one, not the connect one.
  curl_off_t ready = 0;
  return curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &ready) == CURLE_OK && ready > 0;
}

void HttpTransfer::CloseFile() noexcept {
  if (fd_ >= 0) ::close(fd_);
  // Finish and the destructor both come here; the reset keeps the second call from closing a
  // descriptor number that is in use again.
  fd_ = -1;
}

HttpResult HttpTransfer::Finish(int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  HttpResult result;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &result.status);
  // An empty body never reaches OnBody, so the status check and the creation of the part happen
  // here; otherwise an empty download would have no file to move.
  if (code == CURLE_OK && !bodyStarted_ && !StartBody()) code = CURLE_WRITE_ERROR;  // an empty body

  if (code == CURLE_OK && result.status >= 200 && result.status < 300) {
    result.ok = true;
  } else if (timedOut_) {
    result.failure = HttpFailure::TimedOut;
    result.error = fmt::format("nothing received for {} ms from {}", request_.readTimeout.count(), request_.url);
  } else if (code == CURLE_OPERATION_TIMEDOUT && ConnectionWasUp()) {
    result.failure = HttpFailure::TimedOut;
    result.error = fmt::format("{} did not finish within {} ms", request_.url, request_.totalTimeout.count());
  } else if (cancelled_) {
    result.failure = HttpFailure::Cancelled;
    result.error = fmt::format("transfer of {} cancelled", request_.url);
  } else if (code == CURLE_OK) {
    // Covers any complete reply outside 200 to 299, so a 304 ends here as well as a 404.
    result.failure = HttpFailure::Status;
    result.error = fmt::format("{} answered with status {}", request_.url, result.status);
  } else {
    result.failure = FailureOf(code);
    // The most precise reason wins: a failed write has its own text with the path, while libcurl
    // would only say that writing failed.
    std::string detail = !fileError_.empty() ? fileError_ : errorText_[0] ? errorText_ : curl_easy_strerror(code);
    result.error = fmt::format("{} failed: {}", request_.url, detail);
  }

  if (target_) {
    // The data is flushed before the rename, or a crash could leave the target's name on a file
    // whose content never reached the disk.
    bool synced = fd_ < 0 || ::fsync(fd_) == 0;
    CloseFile();
    if (result.ok) {
      auto moved = synced ? Files::Move(part_, *target_)
                          : Status(Error{fmt::format("cannot flush \"{}\"", part_.string()), {}});
      // A part that cannot be moved is removed even for a resumable request. After a broken
      // transfer with resume set it stays, so that the next Prepare can continue from its size.
      if (!moved) {
        result.ok = false;
        result.failure = HttpFailure::File;
        result.error = moved.error().message;
        (void)Files::RemoveFile(part_);
      }
    } else if (result.status == 416 || !request_.resume) {
      // A range the server cannot serve, or a part nobody will continue.
      (void)Files::RemoveFile(part_);
    }
  }
  // A written file leaves the body empty; a failed download still hands over the error text that
  // was kept.
  if (!result.ok || !target_) result.body = std::move(body_);
  // The last bytes may have come within the gap between reports, so a closing report with equal
  // numbers is sent, ahead of the result itself.
  if (result.ok && progress_ && lastDown_ != reportedDown_) {
    auto received = static_cast<std::uint64_t>(std::max<std::int64_t>(lastDown_, 0)) + resumeFrom_;
    progress_(received, received);
  }
  return result;
}

}  // namespace zarn::io
