/*
 * Fetches one resource into a partial file with libcurl, continuing at the length the file already
 * has, and renames it to the target once it is whole. Run opens the file, Probe asks for the
 * length, and Transfer requests the remaining bytes; both requests pass through Configure and then
 * Drive, which loops on the calling thread. The callbacks record stops, disk errors and unusable
 * replies in a Request on the caller's stack, and Transfer turns that record into an Outcome. One
 * easy handle serves both requests, so each must set again what the other changed.
 */
#include "update/RangedDownload.h"

#include "platform/io/HttpTransfer.h"

#include <curl/curl.h>
#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HttpDownloadManagement {
namespace {

using Clock = std::chrono::steady_clock;
using zarn::io::Error;
using zarn::io::Path;

constexpr std::size_t kChunkBytes = 8192;  // bytes per written and reported chunk
constexpr long kReadBytes = 64 * 1024;      // libcurl's receive buffer
// The longest sleep between two checks in Drive: a stop or a silent server is noticed after about
// this time even if nobody calls Wake.
constexpr int kPollMilliseconds = 100;

// Reads errno, so it has to be called right after the failed call, before another one can
// overwrite it.
std::string ErrnoText(std::string_view what, const Path& path) {
  return fmt::format("cannot {} \"{}\": {}", what, path.string(), std::strerror(errno));
}

// The start of a "Content-Range: bytes a-b/n" header line, if it is one.
std::optional<std::uint64_t> RangeStart(std::string_view line) {
  constexpr std::string_view kName = "content-range:";
  // The size is tested first because libcurl's header data is not NUL-terminated, and the
  // comparison must not run past its end.
  if (line.size() <= kName.size() || strncasecmp(line.data(), kName.data(), kName.size()) != 0) return std::nullopt;
  auto rest = line.substr(kName.size());
  auto unit = rest.find("bytes");
  if (unit == std::string_view::npos) return std::nullopt;
  std::uint64_t start = 0;
  bool digits = false;
  for (char c : rest.substr(unit + 5)) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') break;
    start = start * 10 + static_cast<std::uint64_t>(c - '0');
    digits = true;
  }
  return digits ? std::optional(start) : std::nullopt;
}

bool WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  // pwrite may take fewer bytes than it was given, so the rest is written in further rounds; an
  // interrupted call is repeated. The offset is explicit, so the descriptor's own position plays
  // no part.
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Closes the file on every early return of Run; -1 means that nothing is owned.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct RangedDownload::Handles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  ~Handles() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

// The state of one request, which libcurl's callbacks share.
struct RangedDownload::Request {
  const std::atomic<bool>* stop = nullptr;
  const Observer* observer = nullptr;  // set for the GET, which writes
  CURL* easy = nullptr;
  int fd = -1;
  Path partial;
  // Stays fixed during the request, while offset moves with each write and falls back to 0 when
  // the server sends the whole resource.
  std::uint64_t asked = 0;   // the offset the range asked for
  std::uint64_t offset = 0;  // where the next byte goes
  std::optional<std::uint64_t> rangeStart;
  bool bodyStarted = false;
  bool connected = false;
  bool stopped = false;
  bool timedOut = false;
  std::string fileError;   // the disk refused a write
  std::string replyError;  // the reply was not one the file can take
  Clock::time_point lastActivity = Clock::now();

  // Relaxed order is enough, since the flag only says stop and no other data is read on the
  // strength of it.
  [[nodiscard]] bool StopAsked() const { return stop && stop->load(std::memory_order_relaxed); }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<Request*>(self);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) r->rangeStart.reset();  // a new reply, after a redirect
    if (auto start = RangeStart(line)) r->rangeStart = start;
    r->lastActivity = Clock::now();
    return size * count;
  }

  // Called when the connection is made or reused: from here the silence counts.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto* r = static_cast<Request*>(self);
    r->connected = true;
    r->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
  }

  // Decides, before the first byte is written, whether the reply fits the file. It runs once per
  // GET: from OnBody, or from Transfer when the reply had no body.
  bool StartBody() {
    bodyStarted = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 206) {
      // A part is accepted only if it begins where the file ends: with 500 asked for, a reply from
      // 0 would be written at the wrong place. A missing start compares unequal as well.
      if (rangeStart != asked) {
        replyError = rangeStart ? fmt::format("the server sent the bytes from {} instead of {}", *rangeStart, asked)
                               : std::string("the server sent part of the file without saying which part");
        return false;
      }
      return true;
    }
    // The whole resource: start the file over.
    if (offset > 0 && ::ftruncate(fd, 0) != 0) {
      fileError = ErrnoText("truncate", partial);
      return false;
    }
    // No seek is needed, because WriteAt places the next byte by this offset.
    offset = 0;
    return true;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<Request*>(self);
    std::size_t n = size * count;
    // Returning less than was handed over makes libcurl end the transfer with a write error; the
    // flag lets Transfer tell this stop from a disk error.
    if (r->StopAsked()) {
      r->stopped = true;
      return 0;
    }
    // Must come before StartBody and the write: a probe has no file, and its fd is -1.
    if (!r->observer) return n;  // a probe's body, if a server sends one, is not kept
    if (!r->bodyStarted && !r->StartBody()) return 0;
    r->lastActivity = Clock::now();
    // libcurl hands over what one socket read brought: it is written at once
    // and reported in chunks of at most kChunkBytes; a stop ends the report.
    if (!WriteAt(r->fd, data, n, r->offset)) {
      r->fileError = ErrnoText("write", r->partial);
      return 0;
    }
    const std::uint64_t start = r->offset;
    r->offset += n;
    // The observer gets the file's length up to the end of the chunk, then the chunk's size. With
    // start 0 and 10000 bytes it is called with 8192 and 8192, then with 10000 and 1808.
    for (std::size_t at = 0; at < n; at += kChunkBytes) {
      // The first chunk is reported without another look at the flag, since the check at the top
      // has just passed. After a stop here the file may hold more than was reported.
      if (at > 0 && r->StopAsked()) {
        r->stopped = true;
        return 0;
      }
      const std::size_t chunk = std::min(kChunkBytes, n - at);
      if (r->observer->chunk) r->observer->chunk(start + at + chunk, chunk);
    }
    return n;
  }
};

RangedDownload::RangedDownload(const HttpDownloadSettings& settings)
    : settings_(settings), handles_(std::make_unique<Handles>()) {
  zarn::io::HttpTransfer::EnsureCurl();
  // Either handle may come back null. Probe checks for that, and Run calls Probe before Transfer,
  // so both requests are covered.
  handles_->multi = curl_multi_init();
  handles_->easy = curl_easy_init();
}

RangedDownload::~RangedDownload() = default;

// Meant for another thread: it ends the poll in Drive early so that the stop flag is read at once.
// It does not set the flag, so the caller has to do that first.
void RangedDownload::Wake() noexcept {
  if (handles_->multi) curl_multi_wakeup(handles_->multi);
}

// The easy handle keeps raw pointers to the request, so the request must live until Drive has
// returned; the next Configure replaces them.
void RangedDownload::Configure(const std::string& url, Request& request) {
  CURL* e = handles_->easy;
  request.easy = e;
  // libcurl fills the buffer only when it has something to say, so a text left by an earlier
  // request would be reported as this one's.
  handles_->errorText[0] = '\0';
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never downgrades an https request to plain http.
  bool secure = url.size() >= 6 && strncasecmp(url.c_str(), "https:", 6) == 0;
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // A status of 400 or above ends the request with an error, so the body of an error page does not
  // get into the partial file.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReadBytes);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, handles_->errorText);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &request);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Request::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Request::OnConnected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &request);
  if (!settings_.http.extraCaPem.empty()) (void)zarn::io::HttpTransfer::TrustExtraCertificates(e, settings_.http.extraCaPem);
}

// Runs the configured request to its end, a stop, or the GET's read time-out.
int RangedDownload::Drive(Request& request) {
  CURLM* multi = handles_->multi;
  CURL* easy = handles_->easy;
  // Zero switches the silence check off for the probe, which is bounded by its total time-out
  // instead.
  const auto silence = request.observer ? settings_.readTimeout : std::chrono::milliseconds(0);
  curl_multi_add_handle(multi, easy);
  // Remains the result when curl_multi_perform fails before the transfer has reported an end.
  CURLcode code = CURLE_FAILED_INIT;
  for (bool done = false; !done;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int left = 0;
    // Results are collected before the stop flag is read: a transfer that has just ended keeps its
    // own result even if a stop arrives at that moment.
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        code = message->data.result;
        done = true;
      }
    }
    if (done) break;
    if (request.StopAsked()) {
      request.stopped = true;
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Counts only once connected, because the wait for a connection has its own limit. Headers and
    // body data both restart the clock, so a slow but steady transfer is not cut off.
    if (silence.count() > 0 && request.connected && Clock::now() - request.lastActivity > silence) {
      request.timedOut = true;
      code = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
  // Has to happen on every way out of the loop: the same handle is added again by the next
  // request.
  curl_multi_remove_handle(multi, easy);
  return code;
}

zarn::io::Result<RangedDownload::ProbeReply> RangedDownload::Probe(const std::string& url,
                                                                    const std::atomic<bool>* stop) {
  if (!handles_->easy || !handles_->multi) return Error{"cannot start a transfer", {}};
  Request request;
  request.stop = stop;
  Configure(url, request);
  CURL* e = handles_->easy;
  // Asks for the headers alone. The range is cleared because an earlier Transfer leaves its own on
  // the shared handle, and the length would then be that of a part.
  curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(e, CURLOPT_RANGE, nullptr);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.probeTimeout.count()));
  auto code = static_cast<CURLcode>(Drive(request));
  ProbeReply reply;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) reply.length = length;
  if (request.stopped) return Error{fmt::format("download of {} cancelled", url), std::make_error_code(std::errc::operation_canceled)};
  // An error status is still a reply and is returned as such: a 404 comes back with status 404,
  // and Run turns it into a failure.
  if (code == CURLE_OK || (code == CURLE_HTTP_RETURNED_ERROR && reply.status > 0)) return reply;
  if (code == CURLE_OPERATION_TIMEDOUT)
    return Error{fmt::format("{} did not answer the length probe within {} ms", url, settings_.probeTimeout.count()), {}};
  const char* detail = handles_->errorText[0] ? handles_->errorText : curl_easy_strerror(code);
  return Error{fmt::format("{} failed: {}", url, detail), {}};
}

RangedDownload::Outcome RangedDownload::Run(const std::string& url, const Path& partial, const Path& target,
                                            const Observer& observer) {
  auto failed = [](std::string error, bool file = false) { return Outcome{DownloadResult::Failed, std::move(error), file}; };
  auto cancelled = [&] { return Outcome{DownloadResult::Cancelled, fmt::format("download of {} cancelled", url)}; };
  if (observer.stop && observer.stop->load()) return cancelled();

  // Opened without truncation, since the bytes already there decide where the transfer resumes: a
  // file of 3000 bytes makes Transfer ask for "3000-".
  Descriptor file{::open(partial.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
  if (file.fd < 0) return failed(ErrnoText("open", partial), true);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return failed(ErrnoText("read the length of", partial), true);
  std::uint64_t offset = static_cast<std::uint64_t>(info.st_size);

  auto probe = Probe(url, observer.stop);
  if (!probe) {
    // Probe reports a stop as an error too; only its code separates a cancel from a failure.
    if (probe.error().code == std::errc::operation_canceled) return cancelled();
    return failed(probe.error().message);
  }
  if (probe->status >= 400) return failed(fmt::format("{} answered the length probe with status {}", url, probe->status));
  const std::int64_t length = probe->length;
  if (observer.length) observer.length(length);

  // With 1200 bytes on disk and a reported length of 1000, the file is emptied and fetched from 0.
  if (length >= 0 && offset > static_cast<std::uint64_t>(length)) {
    // Longer than the resource: not an earlier part of it.
    if (::ftruncate(file.fd, 0) != 0) return failed(ErrnoText("truncate", partial), true);
    offset = 0;
  }
  // A file that already has the reported length, say 1000 of 1000, needs no GET and goes straight
  // to the rename. With an unknown length there is nothing to compare, so the GET is made.
  if (length < 0 || offset < static_cast<std::uint64_t>(length)) {
    auto transferred = Transfer(url, file.fd, partial, offset, length, observer);
    if (transferred.result != DownloadResult::Done) return transferred;
  }

  // Ownership leaves the Descriptor, so the file is not closed twice. The close is checked before
  // the rename because a write error can surface there, and the target must not appear after one.
  int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0) return failed(ErrnoText("close", partial), true);
  if (::rename(partial.c_str(), target.c_str()) != 0) return failed(ErrnoText("rename", partial), true);
  return {};
}

RangedDownload::Outcome RangedDownload::Transfer(const std::string& url, int fd, const Path& partial,
                                                 std::uint64_t offset, std::int64_t length, const Observer& observer) {
  Request request;
  request.partial = partial;
  request.stop = observer.stop;
  request.observer = &observer;
  request.fd = fd;
  request.asked = request.offset = offset;
  Configure(url, request);
  CURL* e = handles_->easy;
  // Also undoes the body-less mode that the probe left on the handle.
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // No limit on the total time, which would cut off large files; the silence check in Drive takes
  // its place.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
  const std::string range = fmt::format("{}-", offset);
  curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
  auto code = static_cast<CURLcode>(Drive(request));

  Outcome outcome{DownloadResult::Failed, {}, false};
  // OnBody did not run, so the checks on the status and range, and the truncation for a
  // whole-resource reply, are made up for here.
  if (code == CURLE_OK && !request.bodyStarted && !request.StartBody()) code = CURLE_WRITE_ERROR;  // an empty body
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t replyLength = -1;
  curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &replyLength);

  // The recorded causes come before libcurl's code, because a stop, a disk error and a refused
  // reply inside OnBody all reach this point as the same write error.
  if (request.stopped) {
    outcome = {DownloadResult::Cancelled, fmt::format("download of {} cancelled", url), false};
  } else if (!request.fileError.empty()) {
    outcome.error = request.fileError;
    outcome.fileError = true;
  } else if (!request.replyError.empty()) {
    outcome.error = fmt::format("{}: {}", url, request.replyError);
  } else if (request.timedOut) {
    outcome.error = fmt::format("nothing received for {} ms from {}", settings_.readTimeout.count(), url);
  } else if (code == CURLE_HTTP_RETURNED_ERROR) {
    outcome.error = fmt::format("{} answered with status {}", url, status);
  } else if (code == CURLE_PARTIAL_FILE) {
    outcome.error = fmt::format("the reply from {} ended after {} of its bytes", url, request.offset - offset);
  } else if (code != CURLE_OK) {
    const char* detail = handles_->errorText[0] ? handles_->errorText : curl_easy_strerror(code);
    outcome.error = fmt::format("{} failed: {}", url, detail);
  } else if (length >= 0 && request.offset != static_cast<std::uint64_t>(length)) {
    // The transfer ended normally but the sum is off: resumed at 400 with 500 bytes received, the
    // file has 900 where the probe reported 1000.
    outcome.error = fmt::format("the reply from {} brought the file to {} bytes, the server reported {}", url,
                                request.offset, length);
  } else if (length < 0 && request.offset == 0 && replyLength != 0) {
    // With no length from the probe, an empty file is accepted only if the GET itself announced a
    // length of 0.
    outcome.error = fmt::format("{} sent no data", url);
  } else {
    outcome = {};
  }
  return outcome;
}

}  // namespace HttpDownloadManagement
